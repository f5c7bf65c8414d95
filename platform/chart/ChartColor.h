// Colour conversions shared by the chart library's sources.
#pragma once

#include <cstdint>

#include "host/Types.h"

namespace Quillon {
namespace UI {

// COLORREF (0x00BBGGRR) to opaque ARGB (0xFFRRGGBB).
inline uint32_t ColorRefToARGB(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// ARGB to COLORREF (alpha dropped).
inline COLORREF ARGBToColorRef(uint32_t argb) {
  return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

}  // namespace UI
}  // namespace Quillon
