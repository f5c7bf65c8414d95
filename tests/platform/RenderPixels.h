// Pixel checks shared by the renderer tests.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "host/ChartRender.h"

namespace render_test {

// Each of R, G and B within tol of want's.
inline bool Near(uint32_t argb, uint32_t want, int tol = 24) {
  for (int s = 0; s < 24; s += 8) {
    int a = (argb >> s) & 0xFF, b = (want >> s) & 0xFF;
    if (std::abs(a - b) > tol) return false;
  }
  return true;
}

// Pixels in [l, r) x [t, b) that differ clearly from the background.
inline int Ink(const Quillon::UI::RenderedImage& img, int l, int t, int r, int b, uint32_t background) {
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
      if (!Near(img.At(x, y), background, 40)) ++n;
  return n;
}

// Pixels in the rectangle near the colour.
inline int CountNear(const Quillon::UI::RenderedImage& img, int l, int t, int r, int b, uint32_t color, int tol = 24) {
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
      if (Near(img.At(x, y), color, tol)) ++n;
  return n;
}

}  // namespace render_test
