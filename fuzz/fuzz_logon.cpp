// Logon reply: the body of the blocking logon POST as GetJasonMessage reads it
// (code, message, userid, permission, group, northsea).
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "host/Types.h"
// The reply reader is a private member of the logon class.
#define private public
#include "session/Logon.h"
#undef private

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Quillon::ORB::VERDAN::ZEVUVLogon logon;
  utility::string_t error;
  logon.GetJasonMessage(verdan_fuzz::Text(data, size), error);
  return 0;
}
