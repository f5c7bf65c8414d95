// Tree controls and grids drawn as plain rows of text.
#ifdef VERDAN_HAVE_CAIRO
#include <cmath>

#include "chart/RenderParts.h"
#include "chart/WidgetRegistry.h"
#include "host/Grid.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"

namespace Quillon {
namespace UI {
namespace Render {

namespace {

constexpr int kTreeIndent = 19;  // the tree control's indentation per level
constexpr int kGridRowHeight = 24;
constexpr uint32_t kSelectedRow = 0xFFCCE4F7;
constexpr uint32_t kCellLine = 0xFFDDDDDD;

// Counts ancestors: a root item has depth 0 and its child has depth 1. The depth sets the row's
// indent.
int Depth(const TavTreeCtrl& tree, HTREEITEM item) {
  int d = 0;
  for (HTREEITEM p = tree.GetParentItem(item); p; p = tree.GetParentItem(p)) ++d;
  return d;
}

// Offset of window h inside root (window rectangles are relative to the parent);
// false when h does not lie inside root or a window on the way is hidden.
bool OffsetInside(HWND h, HWND root, long& x, long& y) {
  x = y = 0;
  // Walks from h up through its parents, adding each window's rectangle origin, and stops at root.
  // The visibility of root itself is never checked.
  for (HWND w = h; w; w = GetParent(w)) {
    if (w == root) return true;
    // A hidden window anywhere on the chain, h included, excludes the widget.
    if (!IsWindowVisible(w)) return false;
    RECT r{};
    if (!GetWindowRect(w, &r)) return false;
    x += r.left;
    y += r.top;
  }
  // The walk reached the top of the chain without meeting root.
  return false;
}

}  // namespace

// The stats argument is unused here, unlike in DrawGrid.
void DrawTreeCtrl(Painter& p, const TavTreeCtrl& tree, double x, double y, RenderStats*) {
  RECT rc = tree.GetRect();
  double w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  cairo_t* cr = p.cr();
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  p.FillRect(x, y, w, h, ColorRefToARGB(tree.GetBkColor()));
  // The height is at least 1 so the row loop always advances.
  const int rowH = std::max(tree.GetItemHeight(), 1);
  std::vector<HTREEITEM> rows = tree.GetVisibleItems();
  HTREEITEM first = tree.GetFirstVisibleItem();
  // start is the index of the first visible item, which is the scroll position. It stays 0 when
  // that item is not in rows.
  size_t start = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == first) start = i;
  const bool buttons = (tree.GetStyle() & TVS_HASBUTTONS) != 0;
  HTREEITEM selected = tree.GetSelectedItem(), drop = tree.GetDropHilightItem();
  Painter::TextStyle st;
  st.pixels = 13;
  double top = y;
  // Rows stop once top passes the bottom of the box; the clip cuts the last partial row.
  for (size_t i = start; i < rows.size() && top < y + h; ++i, top += rowH) {
    HTREEITEM item = rows[i];
    int d = Depth(tree, item);
    if (item == selected || item == drop) p.FillRect(x, top, w, rowH, kSelectedRow);
    if (buttons && tree.ItemHasChildren(item)) {
      // A boxed plus or minus in the middle of the item's button cell.
      double bx = std::round(x + d * kTreeIndent + (kTreeIndent - 9) / 2.0) + 0.5;
      double by = std::round(top + (rowH - 9) / 2.0) + 0.5;
      p.SetARGB(0xFF888888);
      cairo_set_line_width(cr, 1);
      cairo_rectangle(cr, bx, by, 8, 8);
      cairo_move_to(cr, bx + 2, by + 4);
      cairo_line_to(cr, bx + 6, by + 4);
      // The horizontal bar alone is a minus; a collapsed item adds the vertical bar to make a
      // plus.
      if (!tree.IsExpanded(item)) {
        cairo_move_to(cr, bx + 4, by + 2);
        cairo_line_to(cr, bx + 4, by + 6);
      }
      cairo_stroke(cr);
    }
    st.color = tree.GetTextColor();
    // The label starts one indent past the item's depth, so a depth-0 label starts at x + 19.
    double lx = x + (d + 1) * kTreeIndent;
    p.Text(tree.GetItemText(item), lx, top, x + w - lx - 2, rowH, st);
  }
  cairo_restore(cr);
}

void DrawGrid(Painter& p, const TavGrid9& grid, double x, double y, RenderStats* stats) {
  HWND hwnd = grid.GetSafeHwnd();
  RECT rc{};
  // Size comes from the window rectangle, and a widget without a window is skipped.
  if (!hwnd || !GetWindowRect(hwnd, &rc)) return;
  double w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) return;
  cairo_t* cr = p.cr();
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  p.FillRect(x, y, w, h, 0xFFFFFFFF);
  const int cols = grid.GetColumnCount();
  Painter::TextStyle st;
  st.pixels = 13;
  st.color = 0x333333;
  // Header.
  p.FillRect(x, y, w, kGridRowHeight, 0xFFF2F2F2);
  st.bold = true;
  double cx = x;
  for (int c = 0; c < cols; ++c) {
    double cw = grid.GetColumnWidth(c);
    p.Text(grid.GetColumnCaption(c), cx + 5, y, cw - 10, kGridRowHeight, st);
    cx += cw;
  }
  st.bold = false;
  // right is the end of the columns or of the box, whichever is smaller, and it bounds row
  // highlights and the header line.
  double right = std::min(cx, x + w);
  // Cells; a merged run is one cell as high as its rows.
  double top = y + kGridRowHeight;
  const int rows = grid.GetRowCount();
  for (int row = 0; row < rows && top < y + h; ++row, top += kGridRowHeight) {
    if (row == grid.GetSelectedRow()) p.FillRect(x, top, right - x, kGridRowHeight, kSelectedRow);
    cx = x;
    for (int c = 0; c < cols; ++c) {
      double cw = grid.GetColumnWidth(c);
      // A positive span starts a merged run of that many rows. A span of 0 skips the cell, leaving
      // its place to the run above.
      int span = grid.GetMergeSpan(row, c);
      if (span > 0) {
        if (stats) stats->listCellsAsked++;
        double ch = span * (double)kGridRowHeight;
        // Fills the run's full height white, which also covers this row's selection tint inside
        // the cell.
        if (span > 1) p.FillRect(cx, top, cw, ch, 0xFFFFFFFF);
        p.Text(grid.GetItemText(row, c), cx + 5, top, cw - 10, ch, st);
        // The line sits at the run's bottom, so a merged cell has no inner row lines.
        p.Line(cx, std::round(top + ch) - 0.5, cx + cw, std::round(top + ch) - 0.5, kCellLine, 1);
      }
      cx += cw;
    }
  }
  // Column lines and the header line.
  double bottom = std::min(y + kGridRowHeight * (rows + 1.0), y + h);
  cx = x;
  for (int c = 0; c < cols; ++c) {
    cx += grid.GetColumnWidth(c);
    p.Line(std::round(cx) - 0.5, y, std::round(cx) - 0.5, bottom, kCellLine, 1);
  }
  p.Line(x, y + kGridRowHeight - 0.5, right, y + kGridRowHeight - 0.5, 0xFFBBBBBB, 1);
  // The clip is restored before the outline; StrokeRect insets the outline, so it stays inside the
  // box anyway.
  cairo_restore(cr);
  RECT box;
  box.left = (long)x;
  box.top = (long)y;
  box.right = (long)(x + w);
  box.bottom = (long)(y + h);
  p.StrokeRect(box, 0xFFCCCCCC, 1);
}

int DrawWidgetsInside(Painter& p, HWND root, long dx, long dy, RenderStats* stats) {
  if (!root) return 0;
  int drawn = 0;
  // These are reused for each widget; OffsetInside resets them on every call.
  long x = 0, y = 0;
  // Trees are drawn before grids, so a grid covers a tree where the two overlap.
  for (TavTreeCtrl* tree : Widgets::Trees()) {
    if (!tree->GetSafeHwnd() || !OffsetInside(tree->GetSafeHwnd(), root, x, y)) continue;
    DrawTreeCtrl(p, *tree, x - dx, y - dy, stats);
    ++drawn;
  }
  for (TavGrid9* grid : Widgets::Grids()) {
    if (!grid->GetSafeHwnd() || !OffsetInside(grid->GetSafeHwnd(), root, x, y)) continue;
    DrawGrid(p, *grid, x - dx, y - dy, stats);
    ++drawn;
  }
  return drawn;
}

}  // namespace Render
}  // namespace UI
}  // namespace Quillon

#endif  // VERDAN_HAVE_CAIRO
