// Rights replies: the user rights reply and the menu rights reply.
#include <cstdint>

#include "FuzzSupport.h"
#include "session/MenuAuthority.h"
#include "session/UserAuthority.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value root;
  if (!verdan_fuzz::ParseJson(data, size, root)) return 0;
  using namespace Quillon::ORB::VERDAN;
  UserAuthorityManage::GetInstance().Parse(root);
  MenuAuthorityManage::GetInstance().Parse(root);
  return 0;
}
