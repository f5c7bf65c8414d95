// Menu-rights and menu-status files of the top menu.
#include <cstdint>

#include "FuzzSupport.h"
#include "frame/ORBFrameMenu.h"
#include "frame/ORBFrameMenuCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  using namespace Quillon::ORB::VERDAN;
  // The same bytes, as text, go to all three readers, so one input exercises the rights, status
  // and colour parsers together.
  const std::string text = verdan_fuzz::Text(data, size);
  ParseMenuRights(text);
  ORBFrameMenu::ParseMenuStatus(text);
  COLORREF colour = 0;
  ORBFrameMenu::ParseColorText(text, colour);
  return 0;
}
