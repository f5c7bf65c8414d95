// Look of an indicator's series in the analysis frames: bars filled with the
// indicator's colour, lines drawn with it, pie slices from the pie palette.
#pragma once

#include "analysis/VirtualData.h"
#include "host/Chart.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

// Sets an attribute to a new drawing object, dropping its creation reference (the
// paint keeps its own).
template <class T>
void SetOwnedAttribute(Quillon::UI::IPainting* paint, const char* name, T* object) {
  if (!object) return;
  paint->SetAttribute(name, object);
  object->Release();
}

void ApplySeriesStyle(Quillon::UI::IChartPainting* paint, const VirtaulIndexData& index);

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
