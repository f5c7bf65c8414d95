// The desktop face of the host window tree, apart from any toolkit: where a
// window lies in the frame, which window and which part of it is under the
// pointer, what a press, a double click, the wheel, hover and typed keys become
// (the window messages the host controls send), and the frame drawn into a cairo
// context. A toolkit front-end (platform/gtk) feeds it pointer and key events and
// shows what it draws; tests drive it without a display.
//
// What the controls send, to the window that holds them (the container's parent
// for chart paints and for controls placed on a container, the parent for trees
// and other controls):
//   frame panel painters (types 10127, 10132, 10138, 10139), press on an entry:
//       33840 (painter type, entry index)
//   other extend paints, press on an item (menu list, label list, list row):
//       0x842F (paint, item)
//   pie slice, press:                                 0x842F (pie series, slice)
//   list with captions, press on the header:          0x8439 (display column, paint)
//   list, press on a row in column 1 (the name):      0x843B (row, paint)
//   list, press on a row:                             0x842D (row, paint)
//   list, double click on a row:                      0x8439 (paint, column)
//   list, wheel:   "CE_L_DataOffset" moves three rows, the window repaints
//   scroll bar, press beside the thumb:               0x846F (paint, new position)
//   tree control: a press on an item's button expands or collapses it; a press on
//       an item selects it; then WM_NOTIFY NM_CLICK (NM_DBLCLK for a double click,
//       which also opens or closes a folder); the wheel scrolls by rows
//   button:     WM_COMMAND (MAKEWPARAM(id, 10), button window)
//   edit:       a press focuses it (WM_COMMAND (MAKEWPARAM(id, EN_SETFOCUS))); typed
//       text is inserted at the end, Backspace
//       takes the last character; every change sends WM_COMMAND (MAKEWPARAM(id,
//       EN_CHANGE)), Enter sends WM_COMMAND (MAKEWPARAM(id, 13)) and
//       kMsgEditKeyDown (id, key)
// Hover over a series item shows its tooltip text (IChartPainting::GetTooltipText).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/Controls.h"
#include "host/Types.h"

class TavTreeCtrl;
class TavMDIFrameWnd;
class TavMDIChildWnd;
typedef struct _cairo cairo_t;

namespace Quillon {
namespace Host {
namespace Desktop {

enum : UINT {
  kMsgChartClick = 33840,
  kMsgExtendClick = 0x842F,
  kMsgListRowClick = 0x842D,
  kMsgListHeaderClick = 0x8439,
  kMsgListDoubleClick = 0x8439,
  kMsgListNameClick = 0x843B,
  kMsgScrollBar = 0x846F,
  kMsgEditKeyDown = 0x7F10,  // wParam: control id, lParam: key (13 Enter, 27 Escape)
};
constexpr int kButtonClickCode = 10;
constexpr int kEditChangeCode = 0x300;  // EN_CHANGE
constexpr int kEditFocusCode = 0x100;   // EN_SETFOCUS
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyBackspace = 8;
constexpr int kKeySelectAll = 1;  // Ctrl+A

// Frame painters: their clicks go out as 33840 with the painter's type.
bool IsFramePainter(int type);

// The rectangle of h in root's client coordinates; false when h is not below root.
bool RectInRoot(HWND h, HWND root, RECT& out);
// Whether h and every window up to root are shown.
bool IsShownIn(HWND h, HWND root);
// The deepest shown window below root that holds pt (root coordinates), later
// siblings above earlier ones; local receives pt in that window's coordinates.
// Null when pt lies outside every child (root itself holds it).
HWND WindowAt(HWND root, POINT pt, POINT* local);

// What lies under a point.
struct Target {
  enum class Kind { None, Paint, Tree, Control, Tab, Window };
  Kind kind = Kind::None;
  HWND window = nullptr;  // the window under the point
  POINT local{};          // the point in that window's (container's) coordinates
  UI::ChartContainer* chart = nullptr;
  UI::IPainting* paint = nullptr;  // the extend paint or pie series
  int item = -1;                   // item, row, slice or scroll position
  int column = -1;                 // list column
  bool header = false;             // on a list's header
  TavTreeCtrl* tree = nullptr;
  UI::Control::SingleControl* control = nullptr;
  int tab = -1;  // document tab index
};

// The document tabs drawn in the frame's tab strip: their titles, and what a
// press does (activate, close).
class TabStrip {
 public:
  static constexpr int kTabHeight = 30;
  static constexpr int kCloseWidth = 18;
  static constexpr int kMinWidth = 72;  // a narrowed tab: a few characters and its mark
  // Tab cells for the strip's width, one per title: each as wide as its title plus
  // room for the close mark, at least 90 pixels, at most 220. When they do not fit
  // they narrow to one common width (not below kMinWidth); when even that does
  // not fit, the strip shows the run of tabs that holds the active one and the
  // others get empty cells (left == right).
  static std::vector<RECT> Cells(const std::vector<std::string>& titles, int width, int active = -1);
};

// One window tree shown on a desktop: the frame window (root), its documents.
class DesktopView {
 public:
  explicit DesktopView(HWND root, TavMDIFrameWnd* frame = nullptr);

  HWND Root() const { return root_; }
  Target Locate(POINT pt) const;

  // Pointer input in root coordinates. button 1 left, 3 right; Press with clicks 2
  // is the second press of a double click (after its first press).
  void Press(POINT pt, int button, int clicks);
  void Motion(POINT pt);
  void Wheel(POINT pt, int rows);  // rows > 0 scrolls down
  // Keys for the focused edit: a key code (kKeyEnter, kKeyBackspace, kKeyEscape,
  // kKeySelectAll) or text (UTF-8, from the input method); true when an edit took
  // it. With the edit's text selected (Ctrl+A, a double click) typing replaces it
  // and Backspace clears it.
  bool Key(int key);
  bool Text(const std::string& utf8);
  UI::Control::SingleControl* Focus() const;
  // The tooltip of the series item under the pointer after the last Motion.
  const std::string& Tooltip() const { return tooltip_; }

  // What tab presses do (the host's activation and close paths).
  void OnTabActivate(std::function<void(TavMDIChildWnd*)> f) { activate_ = std::move(f); }
  void OnTabClose(std::function<void(TavMDIChildWnd*)> f) { close_ = std::move(f); }

  // Draws the part `clip` (root coordinates) of the frame.
  void Paint(cairo_t* cr, const RECT& clip) const;

 private:
  void PressPaint(const Target& t, int clicks);
  void PressTree(const Target& t, int clicks);
  void PressControl(const Target& t);
  void PaintWindow(cairo_t* cr, HWND h, long ox, long oy, const RECT& clip) const;
  void PaintTabs(cairo_t* cr, HWND strip, long ox, long oy) const;
  void FocusFrame(cairo_t* cr, const RECT& frame, long ox, long oy) const;
  std::vector<std::string> TabTitles() const;
  int ActiveTab() const;

  HWND root_;
  TavMDIFrameWnd* frame_;
  HWND focus_ = nullptr;    // the focused edit's window
  bool selectAll_ = false;  // the focused edit's whole text is selected
  std::string tooltip_;
  std::function<void(TavMDIChildWnd*)> activate_, close_;
};

}  // namespace Desktop
}  // namespace Host
}  // namespace Quillon
