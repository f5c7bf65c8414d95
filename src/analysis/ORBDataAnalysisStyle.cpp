/*
 * Sets the drawing objects of a chart series from an indicator's colour and chart type, converting
 * the colour to the opaque ARGB the plus pens and brushes take.
 */
#include "analysis/ORBDataAnalysisStyle.h"

#include <cstdio>

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

using namespace Quillon::UI;

namespace {
// Swaps the red and blue bytes and sets full alpha: 0x0000FF becomes 0xFFFF0000.
uint32_t ToARGB(COLORREF c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

void ApplySeriesStyle(IChartPainting* paint, const VirtaulIndexData& index) {
  if (!paint) return;
  uint32_t argb = ToARGB(index.colour);
  // Line series get a 2-pixel pen and a point brush, pie series get nothing here, and every other
  // type gets a bar brush.
  switch (index.chartType) {
    case kChartTypeLine:
      SetOwnedAttribute(paint, "LinePen", UIPlusPen::Create(argb, 2.0f));
      SetOwnedAttribute(paint, "PointBrush", UIPlusBrush::Create(argb));
      break;
    case kChartTypePie:
      break;
    default:
      SetOwnedAttribute(paint, "BarBrush", UIPlusBrush::Create(argb));
      break;
  }
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
