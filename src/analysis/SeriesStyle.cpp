/*
 * Sets a chart series' painting attributes from an indicator: the item size of its value table,
 * pens and brushes in the indicator's colours, the value the series skips, and the tooltip
 * formatter. ApplySeriesStyle chooses the set by the chart's kind. Pies take a fixed eleven-colour
 * palette instead of the indicator's colour, and quadrant paints are styled separately by
 * ApplyQuadrantStyle.
 */
#include "analysis/SeriesStyle.h"

#include <cstdio>

#include "analysis/TooltipFormat.h"
#include "analysis/VirtualData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

using Quillon::UI::IPainting;
using Quillon::UI::UIPlusBrush;
using Quillon::UI::UIPlusPen;

const uint32_t kPiePalette[11] = {0xFF5B9BD5, 0xFFED7D31, 0xFFFFC000, 0xFF2EC8CA, 0xFF4472C4, 0xFF9A88BC,
                                  0xFFD07174, 0xFFFF9E57, 0xFF276A7C, 0xFF00AEFF, 0xFF2249B3};

// Cells that FillChartData writes as kNotDrawnValue must equal the InvalidValue given to line and
// bar series, or missing values would be drawn.
static_assert(kSeriesInvalidValue == kNotDrawnValue, "the store's missing cells are the series' undrawn value");

namespace {

// The paint keeps its own reference to what it stores.
void SetBrush(IPainting* p, const char* name, uint32_t argb) {
  UIPlusBrush* b = UIPlusBrush::Create(argb);
  p->SetAttribute(name, b);
  b->Release();
}

void SetPen(IPainting* p, const char* name, uint32_t argb, float width) {
  UIPlusPen* pen = UIPlusPen::Create(argb, width);
  p->SetAttribute(name, pen);
  pen->Release();
}

void SetItemSize(Quillon::UI::ChartData* data, size_t size) {
  // SetTypeSize is called only when the size differs; a null table is ignored.
  if (data && data->GetTypeSize() != size) data->SetTypeSize(size);
}

}  // namespace

uint32_t ColorRefToARGB(COLORREF c, unsigned alpha) {
  // A COLORREF keeps red in the low byte, while ARGB wants red in bits 16 to 23. Example:
  // 0x00336699 with alpha 200 gives r = 0x99, g = 0x66, b = 0x33 and 0xC8996633. Alpha is masked
  // to 8 bits.
  uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return ((uint32_t)(alpha & 0xFF) << 24) | (r << 16) | (g << 8) | b;
}

bool ApplySeriesStyle(Quillon::UI::IChartPainting* chart, const VirtaulIndexData& index, TooltipStringFormat* own,
                      PieTooltipStringFormat* pie) {
  if (!chart) return false;
  const COLORREF c = index.colour;
  // Alpha by role: line and points at 200, the selected point lighter at 130, the wider background
  // line at 150. Route bars and their borders are opaque.
  switch (chart->GetType()) {
    case kChartTypeLine:
      SetItemSize(chart->GetChartData(), sizeof(double));
      SetPen(chart, "LinePen", ColorRefToARGB(c, 200), 2.0f);
      SetBrush(chart, "PointBrush", ColorRefToARGB(c, 200));
      SetBrush(chart, "PointSelBrush", ColorRefToARGB(c, 130));
      SetPen(chart, "LineBGPen", ColorRefToARGB(c, 150), 4.0f);
      chart->SetAttribute("InvalidValue", kSeriesInvalidValue);
      break;
    case kChartTypeBar:
      SetItemSize(chart->GetChartData(), sizeof(double));
      SetBrush(chart, "BarBrush", ColorRefToARGB(c, 200));
      chart->SetAttribute("InvalidValue", kSeriesInvalidValue);
      break;
    case kChartTypeRouteBar:
      // Route bars draw from 24-byte items (value, position, spare), the layout FillRouteData
      // writes.
      SetItemSize(chart->GetChartData(), kRouteItemSize);
      SetBrush(chart, "BarBrush", ColorRefToARGB(c, 255));
      SetBrush(chart, "BarSelBrush", ColorRefToARGB(index.selectedColour, 255));
      SetPen(chart, "BarBorderPen", ColorRefToARGB(index.borderColour, 255), 1.0f);
      SetPen(chart, "BarBorderSelPen", ColorRefToARGB(index.selectedBorderColour, 255), 1.0f);
      chart->SetAttribute("InvalidValue", kRouteInvalidValue);
      chart->SetAttribute("INVALID_HANDLE_STYLE", 0);
      chart->SetAttribute("EanbleMouvemove", 1);
      break;
    case kChartTypePie:
      SetItemSize(chart->GetChartData(), kPieItemSize);
      chart->SetAttribute("PieDrawInfo", 1);
      chart->SetAttribute("EnableSelect", 1);
      // Each of the eleven slice indexes gets the same palette colour for the slice and for its
      // shadow.
      for (int i = 0; i < 11; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "PieBG_%d", i);
        SetBrush(chart, name, kPiePalette[i]);
        std::snprintf(name, sizeof name, "PieBGShadow_%d", i);
        SetBrush(chart, name, kPiePalette[i]);
      }
      // Pies return here because they take the shared pie formatter, not the series' own one.
      chart->SetStringFormat(pie);
      return true;
    default:
      // Unknown kinds set nothing, not even the formatter.
      return false;
  }
  chart->SetStringFormat(own);
  return true;
}

void ApplyQuadrantStyle(Quillon::UI::IExtendPainting* paint, Quillon::UI::ChartData* data) {
  // The item size is set even without a paint, so the table has the quadrant layout before it is
  // filled.
  SetItemSize(data, kQuadrantItemSize);
  if (!paint) return;
  // A null table leaves the paint with whatever data it already had.
  if (data) paint->SetChartData(data);
  SetBrush(paint, "Chart_Extend_Brush_Item", 0xFF666666);
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
