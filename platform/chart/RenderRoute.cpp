// Route bars: series whose items carry their own X position among the frame's
// points (the capital-market route's 40 positions).
#ifdef VERDAN_HAVE_CAIRO
#include <cmath>
#include <cstring>

#include "chart/RenderParts.h"

namespace Quillon {
namespace UI {
namespace Render {

namespace {

// Position (0 based) of item i: the item's second double when the items hold one
// and it is at least 1, else the index itself.
int PositionOf(ChartData* data, int i) {
  if (!data || data->GetTypeSize() < 2 * sizeof(double)) return i;
  const unsigned char* item = static_cast<const unsigned char*>(data->GetIndexData(i));
  double pos = 0;
  std::memcpy(&pos, item + sizeof(double), sizeof pos);
  if (!std::isfinite(pos) || pos < 1) return i;
  return (int)pos - 1;
}

}  // namespace

void DrawRouteBars(Painter& p, IFramePainting* frame, const std::vector<IChartPainting*>& routes) {
  int n = frame->GetXPointCount();
  if (n <= 0 || routes.empty()) return;
  RECT r = frame->GetRect();
  double slot = (double)(r.right - r.left) / n;
  double group = slot * 0.8;
  double barW = std::max(group / routes.size(), 1.0);
  double high, low;
  frame->GetYRange(high, low);
  double base = std::round(frame->YPosition(std::min(std::max(0.0, low), high))) + 0.5;

  // The positions: a tick at each slot boundary on the zero line.
  for (int k = 0; k <= n; ++k) {
    double x = std::round(r.left + slot * k) + 0.5;
    p.Line(x, base, x, base + 4, 0xFFCCCCCC, 1);
  }
  p.Line(r.left, base, r.right, base, 0xFFCCCCCC, 1);

  for (size_t j = 0; j < routes.size(); ++j) {
    IChartPainting* c = routes[j];
    ChartData* data = c->GetChartData();
    if (!data) continue;
    const UIBrush* brush = c->GetBrush("BarBrush");
    uint32_t fill = brush ? brush->GetARGB() : 0xFF5B9BD5;
    const UIPen* border = c->GetPen("BarBorderPen");
    for (int i = 0; i < data->GetCount(); ++i) {
      double v;
      if (!c->GetValue(i, v) || c->IsInvalidValue(v) || !std::isfinite(v)) continue;
      int k = PositionOf(data, i);
      if (k < 0 || k >= n) continue;
      double x = frame->XPosition(k) - group / 2 + j * barW;
      double y = frame->YPosition(std::min(std::max(v, low), high));
      double top = std::min(y, base), h = std::max(std::fabs(y - base), 1.0);
      p.FillRect(x, top, barW, h, fill);
      if (border && border->GetStyle() != UIPEN_NULL && barW >= 3) {
        RECT br;
        br.left = (long)std::lround(x);
        br.top = (long)std::lround(top);
        br.right = (long)std::lround(x + barW);
        br.bottom = (long)std::lround(top + h);
        p.StrokePen(br, border);
      }
    }
  }
}

}  // namespace Render
}  // namespace UI
}  // namespace Quillon

#endif  // VERDAN_HAVE_CAIRO
