// The chart container: its window, paints, layout and splash.
#include <algorithm>

#include "host/Chart.h"
#include "host/ChartRender.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "chart/RenderWindow.h"

namespace Quillon {
namespace UI {

namespace {
// Asks a container's window for its container (front-ends draw and hit-test it).
constexpr UINT kMsgGetChartContainer = 0x7F01;
}  // namespace

// Finds the container by sending kMsgGetChartContainer to the window itself. A null window, or one
// whose class is not "TavChart9", gives nullptr.
ChartContainer* ChartFromWindow(HWND hwnd) {
  if (!hwnd || GetWindowClassName(hwnd) != "TavChart9") return nullptr;
  return reinterpret_cast<ChartContainer*>(SendMessage(hwnd, kMsgGetChartContainer, 0, 0));
}

// The splash paint exists from construction on, so there is always a splash to load and draw.
ChartContainer::ChartContainer() : splash_(new ISplashPainting(2, this)) {}

// hwnd_ is cleared and the window procedure is replaced by one that ignores every message before
// the window is destroyed. Messages sent during destruction, such as WM_SIZE or WM_DESTROY,
// therefore never reach the lambda that captured this object.
ChartContainer::~ChartContainer() {
  HWND h = hwnd_;
  hwnd_ = nullptr;
  if (h && IsWindow(h)) {
    Quillon::Host::SetWindowProc(h, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    DestroyWindow(h);
  }
}

// Fails when a window already exists. The window procedure captures this, so the container must be
// destroyed before its window; the destructor then detaches the procedure.
BOOL ChartContainer::Create(HWND parent, const RECT& rc, UINT id) {
  if (hwnd_) return FALSE;
  id_ = id;
  hwnd_ = Quillon::Host::CreateHostWindow(
      [this](HWND h, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        // Only messages for this container's own window are handled. The width and height come
        // from the low and high words of lParam.
        if (msg == WM_SIZE && h == hwnd_) SizeChange((int)(lp & 0xFFFF), (int)((lp >> 16) & 0xFFFF));
        if (msg == WM_DESTROY && h == hwnd_) hwnd_ = nullptr;
        // Answers ChartFromWindow's query with this container's address.
        if (msg == kMsgGetChartContainer) return reinterpret_cast<LRESULT>(this);
        return 0;
      },
      parent, "TavChart9", "");
  if (!hwnd_) return FALSE;
  // Moves the window without a repaint. SizeChange() then reads the new client area and lays out
  // the paints.
  MoveWindow(hwnd_, (int)rc.left, (int)rc.top, (int)(rc.right - rc.left), (int)(rc.bottom - rc.top), FALSE);
  SizeChange();
  return TRUE;
}

void ChartContainer::SetBorder(int left, int top, int right, int bottom) {
  border_.left = left;
  border_.top = top;
  border_.right = right;
  border_.bottom = bottom;
}

// The flag is set under the lock, and observers are told only after the lock is released. An
// observer may therefore call IsSplashEnabled or GetSplashTitle without blocking.
void ChartContainer::EnableSplash(BOOL enable) {
  {
    std::lock_guard<std::mutex> lock(splashMutex_);
    splashOn_ = enable != FALSE;
  }
  NotifySplash();
}

BOOL ChartContainer::IsSplashEnabled() const {
  std::lock_guard<std::mutex> lock(splashMutex_);
  return splashOn_ ? TRUE : FALSE;
}

void ChartContainer::SetSplashTitle(const std::string& title) {
  {
    std::lock_guard<std::mutex> lock(splashMutex_);
    splashTitle_ = title;
  }
  NotifySplash();
}

std::string ChartContainer::GetSplashTitle() const {
  std::lock_guard<std::mutex> lock(splashMutex_);
  return splashTitle_;
}

void ChartContainer::SetSplashObserver(SplashObserver observer) {
  std::lock_guard<std::mutex> lock(splashMutex_);
  splashObserver_ = std::move(observer);
}

namespace {
// Guards the listener Listener() holds.
std::mutex& ListenerMutex() {
  // Allocated once and never freed, so it stays usable however late a container is destroyed at
  // exit.
  static std::mutex* m = new std::mutex();
  return *m;
}
// One listener shared by every container. SetSplashListener replaces it, and NotifySplash calls it
// with the notifying container.
ChartContainer::SplashListener& Listener() {
  static ChartContainer::SplashListener* l = new ChartContainer::SplashListener();
  return *l;
}
}  // namespace

void ChartContainer::SetSplashListener(SplashListener listener) {
  std::lock_guard<std::mutex> lock(ListenerMutex());
  Listener() = std::move(listener);
}

// Copies the observer, the flag and the title under each lock and calls outside it. The
// container's own observer is called first, then the shared listener.
void ChartContainer::NotifySplash() {
  SplashObserver observer;
  bool on;
  std::string title;
  {
    std::lock_guard<std::mutex> lock(splashMutex_);
    observer = splashObserver_;
    on = splashOn_;
    title = splashTitle_;
  }
  if (observer) observer(on, title);
  SplashListener listener;
  {
    std::lock_guard<std::mutex> lock(ListenerMutex());
    listener = Listener();
  }
  if (listener) listener(this, on, title);
}

// Loading the splash right away gives it the resource's fonts and colours. Frames and extends get
// theirs when they are created.
void ChartContainer::SetPaintingResource(IPaintingResource* resource) {
  resource_ = resource;
  LoadPaint(splash_.get());
}

ChartTooltip* ChartContainer::CreateTooltip(DWORD style) {
  tooltip_.reset(new ChartTooltip(style));
  return tooltip_.get();
}

// Does nothing without a resource. The paint's class picks the loader and the type the paint is
// cast to.
void ChartContainer::LoadPaint(IPainting* paint) {
  if (!resource_ || !paint) return;
  switch (paint->GetPaintClass()) {
    case PaintClass::Splash:
      resource_->LoadSplashPaint(static_cast<ISplashPainting*>(paint));
      break;
    case PaintClass::Chart:
      resource_->LoadChartPaint(static_cast<IChartPainting*>(paint));
      break;
    case PaintClass::Extend:
      resource_->LoadExtendPaint(static_cast<IExtendPainting*>(paint));
      break;
    case PaintClass::Frame:
      resource_->LoadFramePaint(static_cast<IFramePainting*>(paint));
      break;
  }
}

// Needs a window and a positive kind. ownedFrames_ owns the frame and frames_ keeps the layout and
// drawing order; the returned pointer stays valid until RemovePaint or destruction. The layout is
// redone so the new frame gets its share of the plot.
IFramePainting* ChartContainer::CreateChartFramePaint(int kind, const std::string& name) {
  if (!hwnd_ || kind <= 0) return nullptr;
  std::unique_ptr<IFramePainting> frame(new IFramePainting(kind, name, this, nullptr));
  IFramePainting* p = frame.get();
  ownedFrames_.push_back(std::move(frame));
  frames_.push_back(p);
  LoadPaint(p);
  RecalcLayout();
  return p;
}

IExtendPainting* ChartContainer::CreateChartExtendPaint(int typeCode, const std::string& name, ChartData* data) {
  if (!hwnd_ || typeCode <= 0) return nullptr;
  std::unique_ptr<IExtendPainting> ext(new IExtendPainting(typeCode, name, this, data));
  IExtendPainting* p = ext.get();
  ownedExtends_.push_back(std::move(ext));
  extends_.push_back(p);
  LoadPaint(p);
  RecalcLayout();
  return p;
}

BOOL ChartContainer::RemovePaint(IPainting* paint) {
  // The paint is found by address before it is touched: a paint removed earlier
  // (a dangling pointer) is simply not found.
  if (!paint) return FALSE;
  for (auto o = ownedExtends_.begin(); o != ownedExtends_.end(); ++o)
    if (o->get() == paint) {
      // The raw pointer is erased before its owner, because erasing the owner destroys the paint.
      extends_.erase(std::find(extends_.begin(), extends_.end(), o->get()));
      ownedExtends_.erase(o);
      return TRUE;
    }
  for (auto o = ownedFrames_.begin(); o != ownedFrames_.end(); ++o) {
    IFramePainting* f = o->get();
    if (f == paint) {
      frames_.erase(std::find(frames_.begin(), frames_.end(), f));
      ownedFrames_.erase(o);
      RecalcLayout();
      return TRUE;
    }
    // Looks at the frame and then its sub-frame. A matching sub-frame is destroyed through its
    // parent's sub_, and a matching chart is removed by the frame that holds it.
    for (IFramePainting* owner : {f, f->sub_.get()}) {
      if (!owner) continue;
      if (owner == paint) {  // the sub-frame
        f->sub_.reset();
        return TRUE;
      }
      for (IChartPainting* c : owner->GetChartPaints())
        if (c == paint) return owner->RemoveChartPaint(c);
    }
  }
  return FALSE;
}

// Lists each frame, its charts, its sub-frame and the sub-frame's charts, then every extend.
// FindPaint returns the first name match in this order, so a repeated name resolves to the
// earliest.
std::vector<IPainting*> ChartContainer::GetPaints() const {
  std::vector<IPainting*> out;
  for (IFramePainting* f : frames_) {
    out.push_back(f);
    for (IChartPainting* c : f->GetChartPaints()) out.push_back(c);
    if (IFramePainting* s = f->GetSubFrame()) {
      out.push_back(s);
      for (IChartPainting* c : s->GetChartPaints()) out.push_back(c);
    }
  }
  for (IExtendPainting* e : extends_) out.push_back(e);
  return out;
}

IPainting* ChartContainer::FindPaint(const std::string& name) const {
  for (IPainting* p : GetPaints())
    if (p->GetName() == name) return p;
  return nullptr;
}

// Without a window, or when the client rect cannot be read, the layout is redone at the last known
// size.
void ChartContainer::SizeChange() {
  RECT rc;
  if (hwnd_ && GetClientRect(hwnd_, &rc))
    SizeChange((int)(rc.right - rc.left), (int)(rc.bottom - rc.top));
  else
    RecalcLayout();
}

void ChartContainer::SizeChange(int cx, int cy) {
  // Negative sizes are clamped to zero.
  width_ = std::max(cx, 0);
  height_ = std::max(cy, 0);
  RecalcLayout();
}

// The client area less the border. Right and bottom never fall below left and top, so a border
// larger than the window gives an empty rect, not an inverted one.
RECT ChartContainer::GetPlotRect() const {
  RECT r;
  r.left = border_.left;
  r.top = border_.top;
  r.right = std::max<long>(r.left, width_ - border_.right);
  r.bottom = std::max<long>(r.top, height_ - border_.bottom);
  return r;
}

// Visible frames share the plot height top to bottom in creation order, and each sub-frame and
// chart gets its frame's rect. Bounds use i and i + 1 over the count, so each bottom is the next
// top: a height of 100 over 3 frames gives 0-33, 33-66 and 66-100.
void ChartContainer::RecalcLayout() {
  RECT plot = GetPlotRect();
  std::vector<IFramePainting*> shown;
  for (IFramePainting* f : frames_)
    if (f->IsVisible()) shown.push_back(f);
  long h = plot.bottom - plot.top;
  for (size_t i = 0; i < shown.size(); ++i) {
    RECT r = plot;
    r.top = plot.top + (long)(h * (long)i / (long)shown.size());
    r.bottom = plot.top + (long)(h * (long)(i + 1) / (long)shown.size());
    shown[i]->rect_ = r;
    if (IFramePainting* s = shown[i]->GetSubFrame()) s->rect_ = r;
    for (IChartPainting* c : shown[i]->GetChartPaints()) c->rect_ = r;
    if (IFramePainting* s = shown[i]->GetSubFrame())
      for (IChartPainting* c : s->GetChartPaints()) c->rect_ = r;
  }
  // Extends place themselves against the whole container size, not the plot rect.
  for (IExtendPainting* e : extends_) e->rect_ = e->ResolveRect(width_, height_);
  // Splits run last, once every rect is final.
  for (IFramePainting* f : shown) f->RunSplit();
}

// Extends are tested first, newest first, so an extend over a frame wins. Hidden paints are
// skipped, and the right and bottom edges count as outside.
IPainting* ChartContainer::HitTest(POINT pt) const {
  auto inside = [&](const RECT& r) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; };
  for (auto it = extends_.rbegin(); it != extends_.rend(); ++it)
    if ((*it)->IsVisible() && inside((*it)->GetRect())) return *it;
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
    if ((*it)->IsVisible() && inside((*it)->GetRect())) return *it;
  return nullptr;
}

BOOL ChartContainer::SaveToFile(const std::string& path) {
  RecalcLayout();
  // A path ending in ".bmp", in any case, is written as a bitmap, and any other path as PNG. The
  // layout is redone first so the file matches the current size.
  const bool bmp = path.size() > 4 && Text::EqualsNoCase(path.substr(path.size() - 4), ".bmp");
  return (bmp ? RenderChartContainerToBmp(this, path) : RenderChartContainerToPng(this, path)) ? TRUE : FALSE;
}

}  // namespace UI
}  // namespace Quillon
