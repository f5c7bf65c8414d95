#include "module/QuoteColours.h"

#include "host/QuoteResource.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
constexpr int kLightStyle = 2;
constexpr COLORREF kLight[ORBHQResource::kColourCount] = {0xFFFFFF, 0x808080, 0xD2BD09, 0x000000, 0x000000,
                                                          0x009CFF, 0xFFFFFF, 0xFFFFFF, 0x000000};
// The ninth colour of the dark style stays as the host set it.
constexpr COLORREF kDark[ORBHQResource::kColourCount - 1] = {0x000000, 0x808080, 0xFFFF00, 0xCCCCCC,
                                                             0xCCCCCC, 0x009CFF, 0x000000, 0x000000};
}  // namespace

void ApplyQuoteColours(int styleNumber) {
  ORBHQResource* res = ORBHQResource::GetInstance();
  if (!res) return;
  if (styleNumber == kLightStyle) {
    for (int i = 0; i < ORBHQResource::kColourCount; ++i) res->m_colours[i] = kLight[i];
  } else {
    for (int i = 0; i < ORBHQResource::kColourCount - 1; ++i) res->m_colours[i] = kDark[i];
  }
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
