// Keyboard wizard files: the go-to file and the index file.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "frame/KeyboardFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  using namespace Quillon::ORB::VERDAN;
  const std::string text = verdan_fuzz::Text(data, size);
  KeyboardGoToMap map;
  ParseKeyboardGoTo(text, map);
  std::vector<int> skipped;
  for (const tagKeyboardIndex& e : ParseKeyboardIndex(text, &skipped)) {
    e.Key();
    e.Name();
  }
  return 0;
}
