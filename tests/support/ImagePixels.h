// Pixel counts over rendered pictures, for tests that check what a page drew.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/ChartRender.h"

namespace verdan_test {

// Pixels in [left, right) x [top, bottom) for which keep(argb) holds.
template <class Keep>
int CountPixels(const Quillon::UI::RenderedImage& image, int left, int top, int right, int bottom, Keep keep) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += keep(image.At(x, y)) ? 1 : 0;
  return n;
}

inline int Red(uint32_t argb) { return (argb >> 16) & 0xFF; }
inline int Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
inline int Blue(uint32_t argb) { return argb & 0xFF; }

inline bool NotWhite(uint32_t argb) { return (argb & 0xFFFFFF) != 0xFFFFFF; }
// Blue well above red and green, as the bars drawn in the blues of the pages.
inline bool BlueDominant(uint32_t argb) { return Blue(argb) > Red(argb) + 60 && Blue(argb) > Green(argb) + 20; }
// A clear colour rather than a grey (channels more than 60 apart).
inline bool Coloured(uint32_t argb) {
  const int r = Red(argb), g = Green(argb), b = Blue(argb);
  return std::max({r, g, b}) - std::min({r, g, b}) > 60;
}

}  // namespace verdan_test
