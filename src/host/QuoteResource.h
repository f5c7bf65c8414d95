// Colours of the host quote resource. The nine fields are the host's, in their
// declared order; the module only sets them.
#pragma once

#include "host/Types.h"

class ORBHQResource {
 public:
  static ORBHQResource* GetInstance();
  static constexpr int kColourCount = 9;
  COLORREF m_colours[kColourCount] = {0x000000, 0x808080, 0xFFFF00, 0xCCCCCC, 0xCCCCCC,
                                      0x009CFF, 0x000000, 0x000000, 0x3C3C3C};
};
