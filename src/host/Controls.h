// Child controls of the chart library (static texts, buttons, edits) placed in
// pixels on a parent window. Each control is a child window of the parent.
//
// Placement: x, y, width and height are pixels in the parent's client area. A
// negative x (y) counts from the right (bottom) edge: x = client width + x. A width
// (height) of 0 or below counts from the right (bottom) edge too: the right edge
// is client width + width. The rectangle follows the parent's size on every
// RepositionControls and whenever it is asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/Types.h"

namespace Quillon {
namespace UI {
namespace Control {

// Text alignment of a control.
enum : int { CA_LEFT = 0, CA_RIGHT = 1, CA_CENTER = 2 };

enum class ControlKind { Static, Button, Edit };

class SingleControl {
 public:
  ~SingleControl();
  SingleControl(const SingleControl&) = delete;
  SingleControl& operator=(const SingleControl&) = delete;

  HWND GetSafeHwnd() const { return hwnd_; }
  HWND GetParentHwnd() const { return parent_; }
  ControlKind GetKind() const { return kind_; }
  const std::string& GetStyle() const { return style_; }
  UINT GetId() const { return id_; }

  void SetWindowTextW(const std::string& text);
  const std::string& GetWindowTextW() const { return text_; }

  // Takes a reference on the font.
  void SetFont(UIFont* font);
  UIFont* GetFont() const { return font_; }
  void SetTextColor(COLORREF color) { textColor_ = color; }
  COLORREF GetTextColor() const { return textColor_; }
  // Background; a control without one is transparent.
  void SetBackgroundColor(COLORREF color) {
    background_ = color;
    hasBackground_ = true;
  }
  bool GetBackgroundColor(COLORREF& color) const {
    color = background_;
    return hasBackground_;
  }
  void SetAlign(int align) { align_ = align; }
  int GetAlign() const { return align_; }

  void ShowWindow(BOOL show);
  BOOL IsWindowVisible() const { return visible_; }
  void EnableWindow(BOOL enable) { enabled_ = enable != FALSE; }
  BOOL IsWindowEnabled() const { return enabled_; }
  void SetPasswordMode(BOOL on) { password_ = on != FALSE; }
  BOOL IsPasswordMode() const { return password_; }

  // Changes the placement (the rule at the top of this file).
  void SetPlacement(int x, int y, int width, int height);
  // Current rectangle in the parent's client area.
  RECT GetRect() const;
  // Moves the control's window to GetRect().
  void Reposition();

 private:
  friend class ControlCreator;
  SingleControl(ControlKind kind, HWND parent, const std::string& style, UINT id);

  ControlKind kind_;
  HWND parent_;
  HWND hwnd_ = nullptr;
  std::string style_;
  UINT id_;
  std::string text_;
  UIFont* font_ = nullptr;
  COLORREF textColor_ = 0x333333;
  COLORREF background_ = 0xFFFFFF;
  bool hasBackground_ = false;
  int align_ = CA_LEFT;
  bool visible_ = true;
  bool enabled_ = true;
  bool password_ = false;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// Creates the controls of one parent window and owns them: they are destroyed with
// the creator.
class ControlCreator {
 public:
  explicit ControlCreator(HWND parent = nullptr) : parent_(parent) {}
  ~ControlCreator();
  ControlCreator(const ControlCreator&) = delete;
  ControlCreator& operator=(const ControlCreator&) = delete;

  void SetParent(HWND parent) { parent_ = parent; }
  HWND GetParent() const { return parent_; }

  // Null when the parent is not a window.
  SingleControl* CreateStatic(const std::string& style, const std::string& text, int x, int y, int width, int height,
                              int align = CA_LEFT, UIFont* font = nullptr, COLORREF color = 0x333333);
  SingleControl* CreateButton(const std::string& style, const std::string& text, UINT id, int x, int y, int width,
                              int height);
  SingleControl* CreateEdit(const std::string& style, const std::string& text, UINT id, int x, int y, int width,
                            int height, BOOL password = FALSE);
  BOOL DestroyControl(SingleControl* control);

  // Moves every control to its placement for the parent's current size.
  void RepositionControls();
  std::vector<SingleControl*> GetControls() const;
  SingleControl* FindControl(UINT id) const;

 private:
  SingleControl* Add(std::unique_ptr<SingleControl> c, int x, int y, int w, int h);
  HWND parent_;
  std::vector<std::unique_ptr<SingleControl>> controls_;
};

// Every live control whose parent is hwnd, in creation order (the renderer draws
// them).
std::vector<SingleControl*> GetChildControls(HWND parent);

}  // namespace Control
}  // namespace UI
}  // namespace Quillon
