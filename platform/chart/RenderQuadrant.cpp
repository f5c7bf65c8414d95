// The quadrant extend paint: companies placed by two figures on a plane split into
// four quadrants.
#ifdef VERDAN_HAVE_CAIRO
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/RenderParts.h"

namespace Quillon {
namespace UI {
namespace Render {

namespace {

struct QuadrantPoint {
  std::string label;
  double x = 0, y = 0;
};

std::string FixedText(const unsigned char* item, size_t offset, size_t bytes) {
  const char* s = reinterpret_cast<const char*>(item + offset);
  return std::string(s, strnlen(s, bytes));
}

std::vector<QuadrantPoint> ReadPoints(ChartData* data) {
  std::vector<QuadrantPoint> points;
  if (!data || data->GetTypeSize() < kQuadrantItemSize) return points;
  for (int i = 0; i < data->GetCount(); ++i) {
    const unsigned char* item = static_cast<const unsigned char*>(data->GetIndexData(i));
    if (!item) continue;
    QuadrantPoint pt;
    std::memcpy(&pt.x, item + kQuadrantXOffset, sizeof(double));
    std::memcpy(&pt.y, item + kQuadrantYOffset, sizeof(double));
    if (!std::isfinite(pt.x) || !std::isfinite(pt.y)) continue;
    pt.label = FixedText(item, kQuadrantTextOffset, kQuadrantTextBytes);
    if (pt.label.empty()) pt.label = FixedText(item, kQuadrantNameOffset, kQuadrantNameBytes);
    if (pt.label.empty()) pt.label = FixedText(item, kQuadrantCodeOffset, kQuadrantCodeBytes);
    points.push_back(pt);
  }
  return points;
}

// Axis value text: whole numbers without decimals, others with two.
std::string AxisText(double v) {
  char buf[64];
  if (std::fabs(v - std::round(v)) < 1e-9)
    std::snprintf(buf, sizeof buf, "%.0f", v);
  else
    std::snprintf(buf, sizeof buf, "%.02f", v);
  return buf;
}

// The range set on the paint, else the points' own (widened when flat).
void Range(const IExtendPainting* e, const std::vector<QuadrantPoint>& points, const char* maxName, const char* minName,
           bool xAxis, double& lo, double& hi) {
  hi = e->GetNumber(maxName, 0);
  lo = e->GetNumber(minName, 0);
  if (e->HasAttribute(maxName) && e->HasAttribute(minName) && hi > lo) return;
  bool any = false;
  for (const QuadrantPoint& pt : points) {
    double v = xAxis ? pt.x : pt.y;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
  if (!any) lo = 0, hi = 1;
  if (hi <= lo) {
    lo -= 1;
    hi += 1;
  }
}

}  // namespace

void DrawQuadrant(Painter& p, IExtendPainting* e) {
  RECT r = e->GetRect();
  RECT plot;
  plot.left = r.left + kQuadrantMarginLeft;
  plot.top = r.top + kQuadrantMarginTop;
  plot.right = r.right - kQuadrantMarginRight;
  plot.bottom = r.bottom - kQuadrantMarginBottom;
  if (plot.right - plot.left < 20 || plot.bottom - plot.top < 20) return;
  std::vector<QuadrantPoint> points = ReadPoints(e->GetChartData());
  double xLo, xHi, yLo, yHi;
  Range(e, points, "CE_D_BUBBLE_X_MAX", "CE_D_BUBBLE_X_MIN", true, xLo, xHi);
  Range(e, points, "CE_D_BUBBLE_Y_MAX", "CE_D_BUBBLE_Y_MIN", false, yLo, yHi);
  const double w = plot.right - plot.left, h = plot.bottom - plot.top;
  auto px = [&](double x) { return plot.left + (x - xLo) / (xHi - xLo) * w; };
  auto py = [&](double y) { return plot.bottom - (y - yLo) / (yHi - yLo) * h; };

  // The plotting area is opaque: frames behind the quadrant do not show through.
  const UIBrush* plotBrush = e->GetBrush("Chart_Extend_Brush_BG");
  p.FillRect(plot, plotBrush ? plotBrush->GetARGB() : ColorRefToARGB(e->GetContainer()->GetBackgroundColor()));

  Painter::TextStyle label;
  label.font = e->GetFont("Chart_Extend_HFONT_Text");
  label.pixels = 12;
  label.color = e->GetColor("Chart_Extend_Text_Color", 0x666666);
  const uint32_t gridColor = 0xFFEDEDED, axisColor = 0xFF999999;

  // Nine Y lines (eight equal steps) with their values on the left.
  for (int i = 0; i <= 8; ++i) {
    double v = yLo + (yHi - yLo) * i / 8.0;
    double y = std::round(py(v)) + 0.5;
    if (i > 0) p.Line(plot.left, y, plot.right, y, gridColor, 1);
    label.align = ALIGN_RIGHT;
    p.Text(AxisText(v), r.left, y - 9, kQuadrantMarginLeft - 8, 18, label);
  }
  // X values under the axis at five places.
  label.align = ALIGN_CENTER;
  for (int i = 0; i <= 4; ++i) {
    double v = xLo + (xHi - xLo) * i / 4.0;
    double x = px(v);
    p.Text(AxisText(v), x - 40, plot.bottom + 6, 80, 18, label);
  }
  // Axes along the left and bottom edges.
  p.Line(plot.left + 0.5, plot.top, plot.left + 0.5, plot.bottom, axisColor, 1);
  p.Line(plot.left, plot.bottom - 0.5, plot.right, plot.bottom - 0.5, axisColor, 1);

  // Quadrant lines through the middle of both ranges.
  const UIPen* qpen = e->GetPen("Chart_Extend_Pen_Quadrant");
  uint32_t qcolor = qpen ? qpen->GetARGB() : 0xFF999999;
  double cx = std::round((plot.left + plot.right) / 2.0) + 0.5, cy = std::round((plot.top + plot.bottom) / 2.0) + 0.5;
  cairo_t* cr = p.cr();
  double dash[] = {6, 4};
  cairo_save(cr);
  cairo_set_dash(cr, dash, 2, 0);
  p.Line(cx, plot.top, cx, plot.bottom, qcolor, 1);
  p.Line(plot.left, cy, plot.right, cy, qcolor, 1);
  cairo_restore(cr);

  // Points with their texts; texts stay inside the paint.
  const UIBrush* itemBrush = e->GetBrush("Chart_Extend_Brush_Item");
  uint32_t dot = itemBrush ? itemBrush->GetARGB() : 0xFF666666;
  Painter::TextStyle name = label;
  name.align = ALIGN_LEFT;
  name.color = e->GetColor("Chart_Extend_Text_Color", 0x333333);
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr);
  for (const QuadrantPoint& pt : points) {
    double x = px(pt.x), y = py(pt.y);
    p.SetARGB(dot);
    cairo_arc(cr, x, y, 4.5, 0, 2 * M_PI);
    cairo_fill(cr);
    double tw = p.TextWidth(pt.label, name);
    double tx = x + 8 + tw > r.right ? x - 8 - tw : x + 8;
    p.Text(pt.label, tx, y - 9, tw + 2, 18, name);
  }
  cairo_restore(cr);
}

}  // namespace Render
}  // namespace UI
}  // namespace Quillon

#endif  // VERDAN_HAVE_CAIRO
