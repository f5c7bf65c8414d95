// Drawing-object attributes of the analysis paints.
#pragma once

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

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
