// Profile (INI) files: the configuration files read at start-up, written by the
// host or by hand, then read and written back.
#include <cstdint>

#include "FuzzSupport.h"
#include "host/Profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& home = verdan_fuzz::FuzzHome();
  if (!verdan_fuzz::WriteHomeFile("config/fuzz.ini", data, size)) return 0;
  const std::string path = home + "config/fuzz.ini";
  GetPrivateProfileString("Verdan", "LogonAPIUrl", "", path);
  GetPrivateProfileInt("Verdan", "LogonAPIPort", 80, path);
  GetPrivateProfileString("Domain", "Web", "", path);
  WritePrivateProfileString("Verdan", "group", "default", path);
  GetPrivateProfileString("Verdan", "group", "", path);
  return 0;
}
