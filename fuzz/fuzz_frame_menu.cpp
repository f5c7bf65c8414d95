// Menu document: the reply of the menu download as ParseMenu reads it, and the
// same text as the cached localmenu.json.
#include <cstdint>

#include "FuzzSupport.h"
#include "frame/FrameMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value document;
  if (verdan_fuzz::ParseJson(data, size, document)) {
    Quillon::ORB::VERDAN::FrameMenu menu;
    menu.ParseMenu(document);
  }
  return 0;
}
