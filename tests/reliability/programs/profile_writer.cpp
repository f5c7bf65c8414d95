// Writes COUNT keys "<PREFIX><n>" into section "Keys" of FILE, one profile write
// (a read-modify-write of the file) per key; the two-writer test runs two at once.
//
//   profile_writer FILE PREFIX COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/Profile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: profile_writer FILE PREFIX COUNT\n");
    return 2;
  }
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    const std::string key = std::string(argv[2]) + std::to_string(i);
    if (!WritePrivateProfileString("Keys", key, std::to_string(i), argv[1])) return 3;
  }
  return 0;
}
