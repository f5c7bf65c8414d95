// The item table of the frame's bottom strip painter (type 10127): one index of
// the row, its texts (at most 31 characters each) as the strip shows them side by
// side: name, price, change and change ratio, the change's sign choosing the colour.
#pragma once

#include <cstdint>

struct tagStockIndex;

struct tagFrameBottomIndex {
  char code[32];
  int32_t market;
  const tagStockIndex* stock;  // looked up once in the quote tables
  char name[128];
  char price[128];
  char change[128];
  char ratio[128];
};

namespace Quillon {
namespace UI {
constexpr int CHART_EXTEND_FRAME_BOTTOM_TYPE = 10127;
}  // namespace UI
}  // namespace Quillon
