// Profile (INI) files with Windows semantics: case-insensitive sections and keys,
// the default when a value is missing, the file created on first write. Writes
// replace the file atomically.
#pragma once

#include <string>
#include <vector>

#include "host/Types.h"

utility::string_t GetPrivateProfileString(const utility::string_t& section, const utility::string_t& key,
                                          const utility::string_t& def, const utility::string_t& path);
int GetPrivateProfileInt(const utility::string_t& section, const utility::string_t& key, int def,
                         const utility::string_t& path);
BOOL WritePrivateProfileString(const utility::string_t& section, const utility::string_t& key,
                               const utility::string_t& value, const utility::string_t& path);

namespace Quillon {
namespace Host {
// Writes several values in one atomic replace of the file.
struct ProfileBatch {
  explicit ProfileBatch(const utility::string_t& path);
  void Set(const utility::string_t& section, const utility::string_t& key, const utility::string_t& value);
  bool Commit();

 private:
  utility::string_t path_;
  struct Item {
    utility::string_t section, key, value;
  };
  std::vector<Item> items_;
};
}  // namespace Host
}  // namespace Quillon
