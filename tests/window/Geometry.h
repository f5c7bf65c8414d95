// Points and rectangles of the window tests, written as their coordinates.
#pragma once

#include "host/Types.h"

namespace window_test {

inline POINT P(long x, long y) {
  POINT p;
  p.x = x;
  p.y = y;
  return p;
}

inline RECT R(long l, long t, long r, long b) {
  RECT rc;
  rc.left = l;
  rc.top = t;
  rc.right = r;
  rc.bottom = b;
  return rc;
}

}  // namespace window_test
