// Child controls placed in pixels on a parent window.
#include "host/Controls.h"

#include <algorithm>

#include "host/Window.h"

namespace Quillon {
namespace UI {
namespace Control {
namespace {

// Live controls in creation order (user-interface thread only).
std::vector<SingleControl*>& Registry() {
  // The vector is allocated with new and never deleted, so it outlives static destruction and
  // control destructors that run late at exit can still remove themselves from it.
  static std::vector<SingleControl*>* r = new std::vector<SingleControl*>();
  return *r;
}

// Maps the kind to the window class name passed to the host; any value outside the three cases
// falls back to "Static".
const char* ClassName(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
      return "Static";
    case ControlKind::Button:
      return "Button";
    case ControlKind::Edit:
      return "Edit";
  }
  return "Static";
}

}  // namespace

SingleControl::SingleControl(ControlKind kind, HWND parent, const std::string& style, UINT id)
    : kind_(kind), parent_(parent), style_(style), id_(id) {
  // The window procedure returns 0 for every message, and the window is shown as soon as it is
  // created.
  hwnd_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, parent,
                                          ClassName(kind), "");
  ::ShowWindow(hwnd_, SW_SHOW);
  // Registration is what lets GetChildControls find this control by its parent handle.
  Registry().push_back(this);
}

SingleControl::~SingleControl() {
  auto& r = Registry();
  // Erase-remove drops every entry equal to this, so the registry never keeps a dangling pointer.
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  if (font_) font_->Release();
  // The IsWindow check skips a handle that has already been destroyed, for example with its
  // parent.
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

void SingleControl::SetWindowTextW(const std::string& text) {
  text_ = text;
  if (hwnd_) ::SetWindowText(hwnd_, text);
  if (hwnd_) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

// AddRef comes before Release so that passing the current font again cannot drop its count to zero
// before it is stored; null clears the font.
void SingleControl::SetFont(UIFont* font) {
  if (font) font->AddRef();
  if (font_) font_->Release();
  font_ = font;
}

void SingleControl::ShowWindow(BOOL show) {
  visible_ = show != FALSE;
  if (hwnd_) ::ShowWindow(hwnd_, visible_ ? SW_SHOW : SW_HIDE);
}

void SingleControl::SetPlacement(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  w_ = width;
  h_ = height;
  Reposition();
}

// Negative x or y counts from the right or bottom edge, and a width or height of zero or less ends
// that far from the far edge. With a 400x300 client area, x=-100, y=10, w=0, h=-20 gives left 300,
// top 10, right 400, bottom 280. Without a valid parent the size is taken as 0x0.
RECT SingleControl::GetRect() const {
  RECT pc;
  long pw = 0, ph = 0;
  if (parent_ && GetClientRect(parent_, &pc)) {
    pw = pc.right - pc.left;
    ph = pc.bottom - pc.top;
  }
  RECT r;
  r.left = x_ < 0 ? pw + x_ : x_;
  r.top = y_ < 0 ? ph + y_ : y_;
  r.right = w_ > 0 ? r.left + w_ : pw + w_;
  r.bottom = h_ > 0 ? r.top + h_ : ph + h_;
  // Clamping keeps the width and height from going negative when the parent is too small.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void SingleControl::Reposition() {
  if (!hwnd_) return;
  RECT r = GetRect();
  // The final FALSE moves the window without forcing a repaint.
  MoveWindow(hwnd_, (int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top), FALSE);
}

// ---------------------------------------------------------------------------

ControlCreator::~ControlCreator() = default;

// The placement is applied only after ownership moves into controls_; the returned pointer stays
// valid until DestroyControl or the creator's destruction.
SingleControl* ControlCreator::Add(std::unique_ptr<SingleControl> c, int x, int y, int w, int h) {
  SingleControl* p = c.get();
  controls_.push_back(std::move(c));
  p->SetPlacement(x, y, w, h);
  return p;
}

SingleControl* ControlCreator::CreateStatic(const std::string& style, const std::string& text, int x, int y, int width,
                                            int height, int align, UIFont* font, COLORREF color) {
  // Returns nullptr when there is no live parent window.
  if (!parent_ || !IsWindow(parent_)) return nullptr;
  std::unique_ptr<SingleControl> c(new SingleControl(ControlKind::Static, parent_, style, 0));
  c->SetWindowTextW(text);
  c->SetAlign(align);
  c->SetFont(font);
  c->SetTextColor(color);
  return Add(std::move(c), x, y, width, height);
}

SingleControl* ControlCreator::CreateButton(const std::string& style, const std::string& text, UINT id, int x, int y,
                                            int width, int height) {
  if (!parent_ || !IsWindow(parent_)) return nullptr;
  std::unique_ptr<SingleControl> c(new SingleControl(ControlKind::Button, parent_, style, id));
  c->SetWindowTextW(text);
  c->SetAlign(CA_CENTER);
  return Add(std::move(c), x, y, width, height);
}

SingleControl* ControlCreator::CreateEdit(const std::string& style, const std::string& text, UINT id, int x, int y,
                                          int width, int height, BOOL password) {
  if (!parent_ || !IsWindow(parent_)) return nullptr;
  std::unique_ptr<SingleControl> c(new SingleControl(ControlKind::Edit, parent_, style, id));
  c->SetWindowTextW(text);
  c->SetPasswordMode(password);
  return Add(std::move(c), x, y, width, height);
}

// Erasing the unique_ptr destroys the control, which unregisters it and destroys its window, so
// the caller's pointer dangles after TRUE; FALSE means this creator does not own it.
BOOL ControlCreator::DestroyControl(SingleControl* control) {
  for (auto it = controls_.begin(); it != controls_.end(); ++it)
    if (it->get() == control) {
      controls_.erase(it);
      return TRUE;
    }
  return FALSE;
}

// Call this after the parent resizes so that edge-relative placements follow the new client size.
void ControlCreator::RepositionControls() {
  for (auto& c : controls_) c->Reposition();
}

std::vector<SingleControl*> ControlCreator::GetControls() const {
  std::vector<SingleControl*> out;
  for (auto& c : controls_) out.push_back(c.get());
  return out;
}

// Returns the earliest match when ids repeat, as they do for statics, which are all created with
// id 0.
SingleControl* ControlCreator::FindControl(UINT id) const {
  for (auto& c : controls_)
    if (c->GetId() == id) return c.get();
  return nullptr;
}

// Searches the global registry rather than one creator, so it finds controls from every creator,
// in creation order.
std::vector<SingleControl*> GetChildControls(HWND parent) {
  std::vector<SingleControl*> out;
  for (SingleControl* c : Registry())
    if (c->GetParentHwnd() == parent) out.push_back(c);
  return out;
}

}  // namespace Control
}  // namespace UI
}  // namespace Quillon
