// Looks of the analysis series, set when a series is created for an indicator:
// pens and brushes from the indicator's colour, the invalid value that is not
// drawn, the item size of its value table, and the pie palette.
#pragma once

#include <cstdint>

#include "host/Chart.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

struct VirtaulIndexData;
class TooltipStringFormat;
class PieTooltipStringFormat;

// Value that line and bar series do not draw.
constexpr double kSeriesInvalidValue = -99999999.99999;
// Value that route bars do not draw.
constexpr double kRouteInvalidValue = 0.11111;

// Value-table item sizes per kind.
constexpr size_t kRouteItemSize = 24;
constexpr size_t kPieItemSize = 304;
constexpr size_t kQuadrantItemSize = 396;

// Slice colours 0 to 10 (ARGB).
extern const uint32_t kPiePalette[11];

// A COLORREF (0x00BBGGRR) as ARGB with the given alpha.
uint32_t ColorRefToARGB(COLORREF color, unsigned alpha);

// Styles a series of kind 5, 120, 149 or 17 for the indicator and gives it its
// tooltip formatter: own for every kind but pies, which take pie. Returns false
// for other kinds (nothing set).
bool ApplySeriesStyle(Quillon::UI::IChartPainting* chart, const VirtaulIndexData& index, TooltipStringFormat* own,
                      PieTooltipStringFormat* pie);

// Kind 10200 (quadrant) is drawn by an extend paint: its table takes items of 396
// bytes and the paint the item brush.
void ApplyQuadrantStyle(Quillon::UI::IExtendPainting* paint, Quillon::UI::ChartData* data);

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
