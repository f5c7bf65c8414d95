// The desktop face of the host window tree: locating, routing input, drawing.
#include "window/Desktop.h"

#include <algorithm>

#include "chart/RenderWindow.h"
#include "chart/WidgetRegistry.h"
#include "core/LoopHooks.h"
#include "host/MDI.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"

#ifdef VERDAN_HAVE_CAIRO
#include <cairo.h>
#include <pango/pangocairo.h>
#endif

namespace Quillon {
namespace Host {
namespace Desktop {

namespace {

constexpr int kListWheelRows = 3;
// Colours here are 0xRRGGBB; Fill splits them into cairo's red, green and blue. Paint lays this
// one over the whole clip before any window is drawn.
constexpr uint32_t kFrameBackground = 0xF4F5F7;

// Half-open: the right and bottom edges are outside, so two adjacent cells never both hold a
// point. For r = {0, 0, 90, 30}, x = 90 is outside. An all-zero rectangle holds no point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Strict comparisons: rectangles that only touch at an edge do not intersect, so PaintWindow skips
// a window that starts exactly where the clip ends.
bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A chart container's window shows with its parent: the library never shows or
// hides it on its own.
bool Shown(HWND h) { return IsWindowVisible(h) || GetWindowClassName(h) == "TavChart9"; }

// Packs two 16-bit words, low word first. For example, control id 5 with kEditChangeCode 0x300
// gives 0x03000005.
WPARAM MakeWParam(UINT low, UINT high) { return (WPARAM)((low & 0xFFFF) | ((high & 0xFFFF) << 16)); }

// Searches every registered tree for one whose window is h; a null handle returns null at once.
TavTreeCtrl* TreeOf(HWND h) {
  if (!h) return nullptr;
  for (TavTreeCtrl* t : UI::Widgets::Trees())
    if (t->GetSafeHwnd() == h) return t;
  return nullptr;
}

// Where a control's notifications go: its parent, or for a control placed on a chart
// container, the container's owner (the container passes them on).
HWND NotifyTarget(const UI::Control::SingleControl* c) {
  HWND parent = c->GetParentHwnd();
  if (UI::ChartFromWindow(parent)) return GetParent(parent);
  return parent;
}

// Searches only the controls registered on h's parent, matching by the control's own window
// handle.
UI::Control::SingleControl* ControlOf(HWND h) {
  if (!h) return nullptr;
  for (UI::Control::SingleControl* c : UI::Control::GetChildControls(GetParent(h)))
    if (c->GetSafeHwnd() == h) return c;
  return nullptr;
}

// Controls of a window whose own window is not used: those the renderer places by
// their rectangle in the parent's client area. The deepest shown control at p.
UI::Control::SingleControl* ControlAt(HWND parent, POINT p) {
  // The last visible, enabled control whose rectangle holds p wins. Hidden or disabled ones are
  // passed over, so a press falls through to what lies beneath them.
  UI::Control::SingleControl* found = nullptr;
  for (UI::Control::SingleControl* c : UI::Control::GetChildControls(parent))
    if (c->IsWindowVisible() && c->IsWindowEnabled() && Inside(c->GetRect(), p)) found = c;
  return found;
}

#ifdef VERDAN_HAVE_CAIRO
void Fill(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// The layout is w wide, ellipsized at the end and centred across that width. It is centred
// vertically by its measured height: with h = 28 and th = 14 it starts at y + 7. The font and
// layout are freed on each call.
void Label(cairo_t* cr, const std::string& text, double x, double y, double w, double h, uint32_t rgb, bool bold) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string(bold ? "Noto Sans CJK SC,sans-serif Bold 10"
                                                                       : "Noto Sans CJK SC,sans-serif 10");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  pango_layout_set_width(layout, (int)(w * PANGO_SCALE));
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  int tw, th;
  pango_layout_get_pixel_size(layout, &tw, &th);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_move_to(cr, x, y + (h - th) / 2);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

double TitleWidth(const std::string& text) {
  // The 1x1 surface is made once and kept for all calls; only the context is made and destroyed
  // per call. The font matches Label's regular one, so measured widths fit drawn titles.
  static cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC,sans-serif 10");
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.c_str(), -1);
  int tw, th;
  pango_layout_get_pixel_size(layout, &tw, &th);
  pango_font_description_free(font);
  g_object_unref(layout);
  cairo_destroy(cr);
  return tw;
}
#else
// Without cairo each byte counts 8 pixels, so a three-byte UTF-8 character counts 24.
double TitleWidth(const std::string& text) { return 8.0 * (double)text.size(); }
#endif

}  // namespace

bool IsFramePainter(int type) { return type == 10127 || type == 10132 || type == 10138 || type == 10139; }

bool RectInRoot(HWND h, HWND root, RECT& out) {
  if (!GetWindowRect(h, &out)) return false;
  // For root itself the rectangle is moved to the origin, because root coordinates start at root's
  // own corner.
  if (h == root) {
    out.right -= out.left;
    out.bottom -= out.top;
    out.left = out.top = 0;
    return true;
  }
  // Each parent's rectangle is read as an offset inside its own parent, as DeepestAt reads them.
  // These offsets are added until root is met; root's own offset is never added. Running out of
  // parents without meeting root gives false.
  for (HWND p = GetParent(h); p; p = GetParent(p)) {
    if (p == root) return true;
    RECT pr{};
    if (!GetWindowRect(p, &pr)) return false;
    out.left += pr.left;
    out.right += pr.left;
    out.top += pr.top;
    out.bottom += pr.top;
  }
  return false;
}

bool IsShownIn(HWND h, HWND root) {
  // Climbs from h itself: the first hidden window gives false, and reaching the top without
  // meeting root also gives false.
  for (HWND w = h; w; w = GetParent(w)) {
    if (!Shown(w)) return false;
    if (w == root) return true;
  }
  return false;
}

namespace {
HWND DeepestAt(HWND parent, POINT p, POINT* local) {
  std::vector<HWND> children = ChildWindows(parent);
  // Reverse order: later siblings are drawn above earlier ones, so they are hit first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!Shown(*it)) continue;
    RECT r{};
    if (!GetWindowRect(*it, &r) || !Inside(r, p)) continue;
    POINT inner;
    inner.x = p.x - r.left;
    inner.y = p.y - r.top;
    // A chart container is one surface: what lies inside it is its own.
    const bool chart = UI::ChartFromWindow(*it) != nullptr;
    if (!chart) {
      // A child deeper down that holds the point wins over this window.
      if (HWND deeper = DeepestAt(*it, inner, local)) return deeper;
    }
    // A bare window that draws nothing (the client window laid over the document
    // area) lets the pointer through to what lies below it.
    if (!chart && ChildWindows(*it).empty() && !TreeOf(*it) && !ControlOf(*it) &&
        GetWindowClassName(*it) != "TavTabStrip" && GetWindowClassName(*it) != "TavGrid9" &&
        UI::Control::GetChildControls(*it).empty())
      continue;
    // Only the returned window writes local; a deeper recursive call has already written its own
    // point.
    if (local) *local = inner;
    return *it;
  }
  return nullptr;
}
}  // namespace

HWND WindowAt(HWND root, POINT pt, POINT* local) { return DeepestAt(root, pt, local); }

std::vector<RECT> TabStrip::Cells(const std::vector<std::string>& titles, int width, int active) {
  const long gap = 2;
  const long n = (long)titles.size();
  std::vector<long> widths;
  long total = 0;
  for (const std::string& t : titles) {
    // Title width plus 24 pixels of padding plus the close mark, clamped to 90..220. A 40-pixel
    // title gives 82, raised to 90.
    widths.push_back(std::min(220L, std::max(90L, (long)TitleWidth(t) + 24 + kCloseWidth)));
    total += widths.back() + gap;
  }
  long first = 0, count = n;
  if (n > 0 && total - gap > width) {
    // Example: 6 titles in a 300-pixel strip give common = (300 - 10) / 6 = 48. That is below 72,
    // so the common width becomes 72. Then count = 302 / 74 = 4, and with active 5, first = min(2,
    // 2) = 2, so tabs 2..5 are shown.
    long common = (width - gap * (n - 1)) / n;
    if (common < kMinWidth) {
      common = kMinWidth;
      count = std::max(1L, (width + gap) / (kMinWidth + gap));
      // Moves the run so the active tab is its last one. min keeps the run from passing the last
      // title.
      if (active >= count) first = std::min(active - count + 1, n - count);
    }
    for (long& w : widths) w = std::min(w, common);
  }
  // Tabs outside the run keep all-zero cells. PaintTabs skips them, and Inside never matches them.
  std::vector<RECT> cells(titles.size(), RECT{0, 0, 0, 0});
  long x = 0;
  for (long i = first; i < first + count && i < n; ++i) {
    RECT& r = cells[(size_t)i];
    r.left = x;
    r.top = 0;
    // Cut to the strip, so a lone tab wider than the strip ends at its edge.
    r.right = std::min<long>(x + widths[(size_t)i], width);
    r.bottom = kTabHeight;
    x += widths[(size_t)i] + gap;
  }
  return cells;
}

DesktopView::DesktopView(HWND root, TavMDIFrameWnd* frame) : root_(root), frame_(frame) {}

std::vector<std::string> DesktopView::TabTitles() const {
  std::vector<std::string> titles;
  if (frame_)
    for (const auto& d : frame_->Documents()) titles.push_back(d->m_strTitle);
  return titles;
}

int DesktopView::ActiveTab() const {
  if (!frame_) return -1;
  const auto& docs = frame_->Documents();
  for (size_t i = 0; i < docs.size(); ++i)
    if (docs[i].get() == frame_->GetActiveDocument()) return (int)i;
  return -1;
}

// Checked in order: tab strip, tree, control window, chart container, then a plain window holding
// rectangle-placed controls. A window matched by none keeps kind Window.
Target DesktopView::Locate(POINT pt) const {
  Target t;
  POINT local{};
  HWND h = WindowAt(root_, pt, &local);
  if (!h) return t;
  t.window = h;
  t.local = local;
  t.kind = Target::Kind::Window;
  if (frame_ && GetWindowClassName(h) == "TavTabStrip") {
    RECT r{};
    GetClientRect(h, &r);
    // Cells are recomputed from the current titles and width, so a hit matches what PaintTabs
    // drew.
    std::vector<RECT> cells = TabStrip::Cells(TabTitles(), (int)r.right, ActiveTab());
    for (size_t i = 0; i < cells.size(); ++i)
      if (Inside(cells[i], local)) {
        t.kind = Target::Kind::Tab;
        t.tab = (int)i;
        // header doubles as the close-mark flag. The 4-pixel margin matches where PaintTabs draws
        // the ×: for a cell ending at 200, x >= 178 closes.
        t.header = local.x >= cells[i].right - TabStrip::kCloseWidth - 4;  // on the close mark
      }
    return t;
  }
  if (TavTreeCtrl* tree = TreeOf(h)) {
    t.kind = Target::Kind::Tree;
    t.tree = tree;
    return t;
  }
  if (UI::Control::SingleControl* c = ControlOf(h)) {
    // A disabled control leaves kind Window, so a press on it does nothing.
    if (c->IsWindowEnabled()) {
      t.kind = Target::Kind::Control;
      t.control = c;
    }
    return t;
  }
  if (UI::ChartContainer* chart = UI::ChartFromWindow(h)) {
    t.chart = chart;
    // Controls placed on the chart or on its parent are drawn over the chart.
    if (UI::Control::SingleControl* c = ControlAt(h, local)) {
      t.kind = Target::Kind::Control;
      t.control = c;
      return t;
    }
    RECT cr{};
    GetWindowRect(h, &cr);
    POINT inParent;
    inParent.x = local.x + cr.left;
    inParent.y = local.y + cr.top;
    if (UI::Control::SingleControl* c = ControlAt(GetParent(h), inParent)) {
      t.kind = Target::Kind::Control;
      t.control = c;
      return t;
    }
    // Layout is recomputed before the hit test so that paint rectangles reflect the container's
    // current size.
    chart->RecalcLayout();
    UI::IPainting* paint = chart->HitTest(local);
    if (!paint) return t;
    if (paint->GetPaintClass() == UI::PaintClass::Extend) {
      auto* e = static_cast<UI::IExtendPainting*>(paint);
      UI::ExtendHit hit = UI::HitExtendItem(e, local);
      t.kind = Target::Kind::Paint;
      t.paint = e;
      t.item = hit.item;
      t.column = hit.column;
      t.header = hit.header;
    } else if (paint->GetPaintClass() == UI::PaintClass::Frame) {
      auto* f = static_cast<UI::IFramePainting*>(paint);
      for (UI::IChartPainting* s : f->GetChartPaints()) {
        // Every visible series of type 17 is tried; a later one that hits overrides an earlier
        // one.
        if (!s->IsVisible() || s->GetType() != 17) continue;
        int slice = UI::HitPieSlice(s, local);
        if (slice >= 0) {
          t.kind = Target::Kind::Paint;
          t.paint = s;
          t.item = slice;
        }
      }
    }
    return t;
  }
  // A window holding controls by their rectangles (a panel's search edit).
  if (UI::Control::SingleControl* c = ControlAt(h, local)) {
    t.kind = Target::Kind::Control;
    t.control = c;
  }
  return t;
}

void DesktopView::Press(POINT pt, int button, int clicks) {
  Target t = Locate(pt);
  // Locate runs even for other buttons, but only the left button acts.
  if (button != 1) return;
  // A press anywhere but on an edit takes the focus from the edit.
  if (t.kind != Target::Kind::Control || !t.control || t.control->GetKind() != UI::Control::ControlKind::Edit) {
    // Repaints the old edit's window so its focus frame disappears.
    if (focus_) InvalidateRect(focus_, nullptr, TRUE);
    focus_ = nullptr;
  }
  selectAll_ = false;
  switch (t.kind) {
    case Target::Kind::Paint:
      PressPaint(t, clicks);
      break;
    case Target::Kind::Tree:
      PressTree(t, clicks);
      break;
    case Target::Kind::Control:
      // PressControl runs on the first press only. The second press selects the text only when the
      // first press already focused this edit.
      if (clicks == 1) PressControl(t);
      // A double click in an edit selects its text, to be typed over.
      if (clicks == 2 && t.control->GetKind() == UI::Control::ControlKind::Edit && Focus() == t.control)
        Key(kKeySelectAll);
      break;
    case Target::Kind::Tab: {
      // Second presses, and indices past the current document list, are ignored.
      if (clicks != 1 || !frame_ || t.tab < 0 || t.tab >= (int)frame_->Documents().size()) break;
      TavMDIChildWnd* doc = frame_->Documents()[(size_t)t.tab].get();
      if (t.header) {
        if (close_) close_(doc);
      } else if (activate_) {
        activate_(doc);
      }
      InvalidateRect(t.window, nullptr, TRUE);
      break;
    }
    default:
      break;
  }
}

void DesktopView::PressPaint(const Target& t, int clicks) {
  // Every message goes to the container's parent. The paint pointer itself travels in WPARAM or
  // LPARAM.
  HWND owner = GetParent(t.chart->GetSafeHwnd());
  if (!owner) return;
  UI::IPainting* p = t.paint;
  const int type = p->GetType();
  WPARAM paint = reinterpret_cast<WPARAM>(p);
  // Chart-class paints here are the pie series Locate sets; they only send the extend click.
  if (p->GetPaintClass() == UI::PaintClass::Chart) {
    if (clicks == 1 && t.item >= 0) PostMessage(owner, kMsgExtendClick, paint, t.item);
    return;
  }
  // Past the Chart branch, Locate only sets extend paints, so this cast holds.
  auto* e = static_cast<UI::IExtendPainting*>(p);
  if (IsFramePainter(type)) {
    // Frame painters send their type, not the paint pointer.
    if (clicks == 1 && t.item >= 0) PostMessage(owner, kMsgChartClick, (WPARAM)type, t.item);
    return;
  }
  if (type == UI::CHART_EXTEND_SCROLLBAR_TYPE) {
    // Nothing is posted when the pressed position equals the current "Chart_Extend_Scrollbar_Pos".
    if (t.item >= 0 && t.item != e->GetInt("Chart_Extend_Scrollbar_Pos", 0))
      PostMessage(owner, kMsgScrollBar, paint, t.item);
    return;
  }
  if (e->IsList()) {
    if (t.header) {
      if (clicks == 1 && t.column >= 0) PostMessage(owner, kMsgListHeaderClick, (WPARAM)t.column, (LPARAM)paint);
      return;
    }
    if (t.item < 0) return;
    if (clicks == 2) {
      // The first press of the double click already posted the row messages, so only this one is
      // sent.
      PostMessage(owner, kMsgListDoubleClick, paint, t.column);
      return;
    }
    // A single row press posts the row click, the extend click and, in column 1, the name click,
    // in that order.
    PostMessage(owner, kMsgListRowClick, (WPARAM)t.item, (LPARAM)paint);
    PostMessage(owner, kMsgExtendClick, paint, t.item);
    if (t.column == 1) PostMessage(owner, kMsgListNameClick, (WPARAM)t.item, (LPARAM)paint);
    return;
  }
  if (clicks == 1 && t.item >= 0) PostMessage(owner, kMsgExtendClick, paint, t.item);
}

void DesktopView::PressTree(const Target& t, int clicks) {
  TavTreeCtrl* tree = t.tree;
  UINT flags = 0;
  HTREEITEM item = tree->HitTest(t.local, &flags);
  if (clicks == 2) {
    // Only a double click on an item with children toggles it. DoubleClick is told in every case,
    // even off any item.
    if (item && (flags & TVHT_ONITEM) && tree->ItemHasChildren(item)) tree->Expand(item, TVE_TOGGLE);
    tree->DoubleClick(t.local);
  } else {
    if (item && (flags & TVHT_ONITEMBUTTON))
      tree->Expand(item, TVE_TOGGLE);
    else if (item && (flags & TVHT_ONITEM))
      tree->SelectItem(item);
    // Click is called for every single press, even on empty tree space.
    tree->Click(t.local);
  }
  InvalidateRect(tree->GetSafeHwnd(), nullptr, TRUE);
}

void DesktopView::PressControl(const Target& t) {
  UI::Control::SingleControl* c = t.control;
  HWND parent = c->GetParentHwnd();
  switch (c->GetKind()) {
    case UI::Control::ControlKind::Button:
      PostMessage(NotifyTarget(c), WM_COMMAND, MakeWParam(c->GetId(), kButtonClickCode), (LPARAM)c->GetSafeHwnd());
      break;
    case UI::Control::ControlKind::Edit:
      // Pressing an already focused edit sends nothing again. Otherwise the old edit and the new
      // one's parent are repainted for the frame, and EN_SETFOCUS goes out.
      if (focus_ != c->GetSafeHwnd()) {
        if (focus_) InvalidateRect(focus_, nullptr, TRUE);
        focus_ = c->GetSafeHwnd();
        InvalidateRect(parent, nullptr, TRUE);
        PostMessage(NotifyTarget(c), WM_COMMAND, MakeWParam(c->GetId(), kEditFocusCode), (LPARAM)c->GetSafeHwnd());
      }
      break;
    case UI::Control::ControlKind::Static:
      break;
  }
}

void DesktopView::Motion(POINT pt) {
  std::string tip;
  POINT local{};
  HWND h = WindowAt(root_, pt, &local);
  if (UI::ChartContainer* chart = h ? UI::ChartFromWindow(h) : nullptr) {
    if (UI::IPainting* p = chart->HitTest(local)) {
      if (p->GetPaintClass() == UI::PaintClass::Frame) {
        auto* f = static_cast<UI::IFramePainting*>(p);
        int n = f->GetXPointCount();
        for (UI::IChartPainting* s : f->GetChartPaints()) {
          // Once one series gives a tip, the rest are passed over. With no hit the tooltip is
          // cleared.
          if (!s->IsVisible() || !tip.empty()) continue;
          int index = -1;
          if (s->GetType() == 17) {
            index = UI::HitPieSlice(s, local);
          } else if (n > 0) {
            RECT r = f->GetRect();
            // Non-pie series split the frame's width into n equal slots. With width 400, n = 50
            // and x 100 past the left edge, slot = 8 and index = 12; an index past the end gives
            // no tip.
            double slot = (double)(r.right - r.left) / n;
            if (slot > 0) index = (int)((local.x - r.left) / slot);
            if (index >= n) index = -1;
          }
          double v;
          // A value the series calls invalid shows no tip.
          if (index >= 0 && s->GetValue(index, v) && !s->IsInvalidValue(v)) tip = s->GetTooltipText(index);
        }
      }
    }
  }
  tooltip_ = tip;
}

void DesktopView::Wheel(POINT pt, int rows) {
  Target t = Locate(pt);
  if (t.kind == Target::Kind::Tree) {
    std::vector<HTREEITEM> vis = t.tree->GetVisibleItems();
    HTREEITEM first = t.tree->GetFirstVisibleItem();
    // at is the first visible item's place; when it is not found at equals vis.size() and the
    // wheel does nothing.
    size_t at = (size_t)(std::find(vis.begin(), vis.end(), first) - vis.begin());
    RECT rc = t.tree->GetRect();
    long shown = t.tree->GetItemHeight() > 0 ? std::max<long>(1, (rc.bottom - rc.top) / t.tree->GetItemHeight()) : 1;
    if (vis.empty() || at >= vis.size()) return;
    // Scrolling down makes sure the item rows past the last shown one is visible: with at 10, 8
    // rows shown and rows 3, that is item 20. Scrolling up targets at + rows, not below 0.
    long target = rows > 0 ? std::min<long>((long)at + shown - 1 + rows, (long)vis.size() - 1)
                           : std::max<long>((long)at + rows, 0);
    t.tree->EnsureVisible(vis[(size_t)target]);
    return;
  }
  if (t.kind != Target::Kind::Paint || !t.paint || t.paint->GetPaintClass() != UI::PaintClass::Extend) return;
  auto* e = static_cast<UI::IExtendPainting*>(t.paint);
  if (!e->IsList()) return;
  // "V_List_Count" wins over the chart data's count when set.
  int count = e->GetInt("V_List_Count", e->GetChartData() ? e->GetChartData()->GetCount() : 0);
  int first = 0, shown = 0;
  e->GetVisibleRows(first, shown);
  int offset = e->GetInt("CE_L_DataOffset", 0) + rows * kListWheelRows;
  // Clamped to [0, count - shown]: with count 100, shown 20, offset 79 and rows 1, 82 becomes 80.
  offset = std::max(0, std::min(offset, std::max(0, count - shown)));
  // An unchanged offset causes no repaint.
  if (offset == e->GetInt("CE_L_DataOffset", 0)) return;
  e->SetAttribute("CE_L_DataOffset", offset);
  InvalidateRect(t.chart->GetSafeHwnd(), nullptr, TRUE);
}

UI::Control::SingleControl* DesktopView::Focus() const {
  // IsWindow makes a destroyed edit give null instead of a stale control.
  return focus_ && IsWindow(focus_) ? ControlOf(focus_) : nullptr;
}

bool DesktopView::Key(int key) {
  UI::Control::SingleControl* c = Focus();
  if (!c) return false;
  HWND parent = c->GetParentHwnd();
  HWND target = NotifyTarget(c);
  if (key == kKeySelectAll) {
    // Selection is only marked when there is text to select.
    selectAll_ = !c->GetWindowTextW().empty();
    InvalidateRect(parent, nullptr, TRUE);
    return true;
  }
  if (key == kKeyBackspace) {
    std::string text = c->GetWindowTextW();
    if (text.empty()) return true;
    size_t cut = text.size() - 1;
    while (cut > 0 && ((unsigned char)text[cut] & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    if (selectAll_) cut = 0;
    selectAll_ = false;
    c->SetWindowTextW(text.substr(0, cut));
    InvalidateRect(parent, nullptr, TRUE);
    PostMessage(target, WM_COMMAND, MakeWParam(c->GetId(), kEditChangeCode), (LPARAM)c->GetSafeHwnd());
    return true;
  }
  if (key == kKeyEnter || key == kKeyEscape) {
    // Enter goes out twice: as WM_COMMAND with 13 as the code and as kMsgEditKeyDown. Escape sends
    // only the latter and drops the focus.
    if (key == kKeyEnter) PostMessage(target, WM_COMMAND, MakeWParam(c->GetId(), kKeyEnter), (LPARAM)c->GetSafeHwnd());
    PostMessage(target, kMsgEditKeyDown, c->GetId(), key);
    if (key == kKeyEscape) focus_ = nullptr;
    selectAll_ = false;
    InvalidateRect(parent, nullptr, TRUE);
    return true;
  }
  // Any other key is not taken, so the toolkit may handle it.
  return false;
}

bool DesktopView::Text(const std::string& utf8) {
  UI::Control::SingleControl* c = Focus();
  if (!c || utf8.empty()) return false;
  for (unsigned char ch : utf8)
    if (ch < 0x20) return false;  // control characters are keys, not text
  // Text is only ever appended at the end; a selection is replaced whole.
  c->SetWindowTextW(selectAll_ ? utf8 : c->GetWindowTextW() + utf8);
  selectAll_ = false;
  InvalidateRect(c->GetParentHwnd(), nullptr, TRUE);
  PostMessage(NotifyTarget(c), WM_COMMAND, MakeWParam(c->GetId(), kEditChangeCode), (LPARAM)c->GetSafeHwnd());
  return true;
}

// ---- drawing ----

#ifdef VERDAN_HAVE_CAIRO

// The focused edit's frame at (ox, oy) + its rectangle, with its text shown
// selected under a light band when it is.
void DesktopView::FocusFrame(cairo_t* cr, const RECT& fr, long ox, long oy) const {
  if (selectAll_) {
    cairo_set_source_rgba(cr, 0.15, 0.55, 0.88, 0.28);
    // The selection band sits 3 pixels inside the frame.
    cairo_rectangle(cr, ox + fr.left + 3, oy + fr.top + 3, fr.right - fr.left - 6, fr.bottom - fr.top - 6);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.15, 0.55, 0.88);
  cairo_set_line_width(cr, 1);
  // Half-pixel offsets put the 1-pixel stroke on whole pixels.
  cairo_rectangle(cr, ox + fr.left + 0.5, oy + fr.top + 0.5, fr.right - fr.left - 1, fr.bottom - fr.top - 1);
  cairo_stroke(cr);
}

void DesktopView::PaintTabs(cairo_t* cr, HWND strip, long ox, long oy) const {
  RECT r{};
  GetClientRect(strip, &r);
  Fill(cr, ox, oy, r.right, r.bottom, 0xE9ECF0);
  std::vector<std::string> titles = TabTitles();
  std::vector<RECT> cells = TabStrip::Cells(titles, (int)r.right, ActiveTab());
  const TavMDIChildWnd* active = frame_ ? frame_->GetActiveDocument() : nullptr;
  for (size_t i = 0; i < cells.size(); ++i) {
    const RECT& c = cells[i];
    if (c.right <= c.left) continue;  // scrolled out of the strip
    // Indexes documents by cell position, which holds because Cells returns one cell per title
    // from TabTitles.
    bool on = frame_ && frame_->Documents()[i].get() == active;
    // A cell is drawn no taller than the strip.
    double h = std::min<long>(c.bottom, r.bottom);
    Fill(cr, ox + c.left, oy + 2, c.right - c.left, h - 2, on ? 0xFFFFFF : 0xDCE0E6);
    if (on) Fill(cr, ox + c.left, oy + 2, c.right - c.left, 2, 0x258BE0);
    Label(cr, titles[i], ox + c.left + 6, oy + 2, c.right - c.left - 12 - TabStrip::kCloseWidth, h - 2,
          on ? 0x222222 : 0x555555, on);
    Label(cr, "×", ox + c.right - TabStrip::kCloseWidth - 4, oy + 2, TabStrip::kCloseWidth, h - 2, 0x888888, false);
  }
}

void DesktopView::PaintWindow(cairo_t* cr, HWND h, long ox, long oy, const RECT& clip) const {
  if (!Shown(h)) return;
  RECT r{};
  if (!GetWindowRect(h, &r)) return;
  RECT at = r;
  at.left += ox;
  at.right += ox;
  at.top += oy;
  at.bottom += oy;
  // Root is always drawn; any other window outside the clip is skipped together with its children.
  if (h != root_ && !Intersects(at, clip)) return;
  // Root draws at the origin. Every other window draws at its offset added to its parent's, and
  // that offset becomes its children's origin.
  long x = h == root_ ? 0 : at.left, y = h == root_ ? 0 : at.top;
  if (frame_ && GetWindowClassName(h) == "TavTabStrip") {
    PaintTabs(cr, h, x, y);
    // The tab strip's children are not drawn.
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, x, y);
  if (UI::ChartContainer* chart = UI::ChartFromWindow(h)) {
    // The container draws itself, the trees and controls inside it and its
    // parent's controls: nothing below it is drawn again.
    UI::DrawChartContainerInto(chart, cr);
    cairo_restore(cr);
    return;
  }
  std::vector<HWND> children = ChildWindows(h);
  // Its controls are drawn here too: a chart child draws those over its own area
  // again, but one outside every chart (a button under a list) only shows here.
  UI::DrawWindowWidgetsInto(h, cr, true);
  // The focused edit shows a caret after its text.
  if (UI::Control::SingleControl* f = Focus()) {
    if (f->GetParentHwnd() == h) {
      RECT fr = f->GetRect();
      FocusFrame(cr, fr, 0, 0);
    }
  }
  cairo_restore(cr);
  // Children are drawn after the restore, in list order, so later siblings land on top, matching
  // DeepestAt's hit order.
  for (HWND c : children) PaintWindow(cr, c, x, y, clip);
}

void DesktopView::Paint(cairo_t* cr, const RECT& clip) const {
  cairo_save(cr);
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  // The background is filled first so that areas no window covers show the frame colour.
  Fill(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, kFrameBackground);
  PaintWindow(cr, root_, 0, 0, clip);
  // The focused edit in a chart's parent: its frame over the chart.
  if (UI::Control::SingleControl* f = Focus()) {
    RECT pr{};
    // The focus frame is drawn again last, in root coordinates, so a chart drawn over the edit's
    // parent does not hide it.
    if (RectInRoot(f->GetParentHwnd(), root_, pr) && IsShownIn(f->GetParentHwnd(), root_)) {
      FocusFrame(cr, f->GetRect(), pr.left, pr.top);
    }
  }
  cairo_restore(cr);
}

#else
// Without cairo every drawing call does nothing.
void DesktopView::PaintTabs(cairo_t*, HWND, long, long) const {}
void DesktopView::FocusFrame(cairo_t*, const RECT&, long, long) const {}
void DesktopView::PaintWindow(cairo_t*, HWND, long, long, const RECT&) const {}
void DesktopView::Paint(cairo_t*, const RECT&) const {}
#endif

}  // namespace Desktop
}  // namespace Host
}  // namespace Quillon
