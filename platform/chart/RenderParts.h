// Drawing of the paints and widgets that have their own source: the quadrant
// extend paint, route bars, tree controls and grids.
#pragma once

#ifdef VERDAN_HAVE_CAIRO
#include <vector>

#include "chart/RenderPainter.h"
#include "host/Chart.h"

class TavTreeCtrl;

namespace Quillon {
namespace UI {

class TavGrid9;

namespace Render {

// Extend paint of a quadrant chart: one point per item of its table.
constexpr int CHART_EXTEND_QUADRANT_TYPE = 10200;

// Layout of a quadrant item (396 bytes, 4-byte packing): the point's name as the
// item's leading text, its code, the text written beside the point, then X and Y.
constexpr size_t kQuadrantItemSize = 396;
constexpr size_t kQuadrantNameOffset = 0, kQuadrantNameBytes = 128;
constexpr size_t kQuadrantCodeOffset = 128, kQuadrantCodeBytes = 64;
constexpr size_t kQuadrantTextOffset = 192, kQuadrantTextBytes = 188;
constexpr size_t kQuadrantXOffset = 380, kQuadrantYOffset = 388;

// Margins of the quadrant's plotting area inside the paint.
constexpr int kQuadrantMarginLeft = 72, kQuadrantMarginTop = 48, kQuadrantMarginRight = 24, kQuadrantMarginBottom = 32;

// The quadrant: a plotting area over "CE_D_BUBBLE_X_MIN" .. "CE_D_BUBBLE_X_MAX" and
// "CE_D_BUBBLE_Y_MIN" .. "CE_D_BUBBLE_Y_MAX" (the points' own range when unset),
// nine Y lines, the two quadrant lines through the middle of both ranges, and each
// point as a dot of "Chart_Extend_Brush_Item" with its text beside it.
void DrawQuadrant(Painter& p, IExtendPainting* e);

// Route bars (kind 149): items of at least two doubles (value, X position 1 based)
// are drawn at their position among the frame's X points, the series of a position
// side by side; items without a position are drawn at their index.
void DrawRouteBars(Painter& p, IFramePainting* frame, const std::vector<IChartPainting*>& routes);

// A tree control's visible rows, or a grid's header and rows, with the widget's
// top-left corner at (x, y).
void DrawTreeCtrl(Painter& p, const TavTreeCtrl& tree, double x, double y, RenderStats* stats);
void DrawGrid(Painter& p, const TavGrid9& grid, double x, double y, RenderStats* stats);

// Draws every visible tree control and grid whose window lies inside root (at any
// depth), at its place in root's client area shifted by (-dx, -dy). Returns how
// many were drawn.
int DrawWidgetsInside(Painter& p, HWND root, long dx, long dy, RenderStats* stats);

}  // namespace Render
}  // namespace UI
}  // namespace Quillon

#endif  // VERDAN_HAVE_CAIRO
