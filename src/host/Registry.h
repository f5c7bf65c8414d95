// File-backed registry with a current-user and a machine hive. The machine hive may
// be read-only (no administrator rights): writes to it then fail and say so.
#pragma once

#include <memory>
#include <string>

#include "host/Types.h"

namespace Quillon {
namespace Host {

enum class Hive { CurrentUser, LocalMachine };

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens an existing key; write asks for write access (fails on a read-only hive).
  bool Open(Hive hive, const std::string& path, bool write);
  // Opens the key, creating it when absent.
  bool Create(Hive hive, const std::string& path);
  void Close();
  bool IsOpen() const { return open_; }

  bool QueryString(const std::string& name, std::string& out) const;
  bool QueryDWORD(const std::string& name, DWORD& out) const;
  bool SetDWORD(const std::string& name, DWORD value);
  bool SetString(const std::string& name, const std::string& value);

 private:
  bool open_ = false;
  bool write_ = false;
  Hive hive_ = Hive::CurrentUser;
  std::string path_;
};

// Where the hives live ("<dir>/HKCU.reg", "<dir>/HKLM.reg") and whether the machine
// hive accepts writes.
void SetRegistryDirectory(const std::string& dir);
void SetMachineHiveWritable(bool writable);

// Full path of the running host executable.
std::string GetHostExecutablePath();
void SetHostExecutablePath(const std::string& path);

}  // namespace Host
}  // namespace Quillon
