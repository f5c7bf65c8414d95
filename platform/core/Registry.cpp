// File-backed registry: each hive is an INI-shaped file, one section per key path,
// values stored as "dword:<decimal>" or "sz:<text>".
#include "host/Registry.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

#include "host/SysKit.h"

namespace Quillon {
namespace Host {

namespace {

// Shared by every RegistryKey and the setters below; never deleted, so calls made while statics
// are being destroyed still find it.
struct RegistryState {
  std::mutex mutex;  // guards the members below and the hive files
  std::string dir;
  bool machineWritable = true;
  std::string exePath;
};

RegistryState& State() {
  static RegistryState* s = new RegistryState();
  return *s;
}

std::string HiveFile(Hive hive) {
  std::string dir = State().dir.empty() ? std::string("./registry") : State().dir;
  return Path::WithTrailingSeparator(dir) + (hive == Hive::CurrentUser ? "HKCU.reg" : "HKLM.reg");
}

// Key paths match without regard to ASCII case or slash direction: "Software/Foo\" becomes
// "software\foo".
std::string KeyName(const std::string& path) {
  std::string k = Text::ToLowerAscii(path);
  for (char& c : k)
    if (c == '/') c = '\\';
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return k;
}

// A missing or unreadable hive leaves ini empty, so every lookup then fails.
void Load(CSimpleIniA& ini, Hive hive) {
  ini.SetUnicode(true);
  std::string data;
  if (Path::ReadFile(HiveFile(hive), data)) ini.LoadData(data);
}

bool Save(CSimpleIniA& ini, Hive hive) {
  std::string data;
  if (ini.Save(data) < 0) return false;
  return Path::WriteFileAtomic(HiveFile(hive), data);
}

bool Writable(Hive hive) { return hive == Hive::CurrentUser || State().machineWritable; }

}  // namespace

RegistryKey::~RegistryKey() { Close(); }

// Each call rereads the whole hive, so keys made by other RegistryKey objects are seen; the key
// stays closed unless the section already exists.
bool RegistryKey::Open(Hive hive, const std::string& path, bool write) {
  Close();
  std::lock_guard<std::mutex> lock(State().mutex);
  if (write && !Writable(hive)) return false;
  CSimpleIniA ini;
  Load(ini, hive);
  if (ini.GetSectionSize(KeyName(path).c_str()) < 0) return false;
  open_ = true;
  write_ = write;
  hive_ = hive;
  path_ = KeyName(path);
  return true;
}

bool RegistryKey::Create(Hive hive, const std::string& path) {
  Close();
  std::lock_guard<std::mutex> lock(State().mutex);
  CSimpleIniA ini;
  Load(ini, hive);
  std::string key = KeyName(path);
  if (ini.GetSectionSize(key.c_str()) < 0) {
    if (!Writable(hive)) return false;
    // A null key adds only the section, which makes an empty key exist.
    ini.SetValue(key.c_str(), nullptr, nullptr);
    if (!Save(ini, hive)) return false;
  }
  open_ = true;
  // An existing key on a read-only machine hive still opens, but only for reading.
  write_ = Writable(hive);
  hive_ = hive;
  path_ = key;
  return true;
}

void RegistryKey::Close() {
  open_ = false;
  write_ = false;
}

bool RegistryKey::QueryString(const std::string& name, std::string& out) const {
  if (!open_) return false;
  std::lock_guard<std::mutex> lock(State().mutex);
  CSimpleIniA ini;
  Load(ini, hive_);
  const char* v = ini.GetValue(path_.c_str(), name.c_str(), nullptr);
  // Only "sz:" values count as strings, so a dword under that name is not returned; "sz:abc"
  // yields "abc".
  if (!v || std::string(v).compare(0, 3, "sz:") != 0) return false;
  out = std::string(v).substr(3);
  return true;
}

bool RegistryKey::QueryDWORD(const std::string& name, DWORD& out) const {
  if (!open_) return false;
  std::lock_guard<std::mutex> lock(State().mutex);
  CSimpleIniA ini;
  Load(ini, hive_);
  const char* v = ini.GetValue(path_.c_str(), name.c_str(), nullptr);
  if (!v || std::string(v).compare(0, 6, "dword:") != 0) return false;
  // strtoul reads leading decimal digits; anything else yields 0.
  out = (DWORD)strtoul(v + 6, nullptr, 10);
  return true;
}

bool RegistryKey::SetDWORD(const std::string& name, DWORD value) {
  if (!open_ || !write_) return false;
  std::lock_guard<std::mutex> lock(State().mutex);
  // Checked again under the lock, since SetMachineHiveWritable may have changed it after Open.
  if (!Writable(hive_)) return false;
  CSimpleIniA ini;
  Load(ini, hive_);
  // Each set loads and rewrites the whole hive file.
  ini.SetValue(path_.c_str(), name.c_str(), ("dword:" + std::to_string(value)).c_str());
  return Save(ini, hive_);
}

bool RegistryKey::SetString(const std::string& name, const std::string& value) {
  if (!open_ || !write_) return false;
  std::lock_guard<std::mutex> lock(State().mutex);
  if (!Writable(hive_)) return false;
  CSimpleIniA ini;
  Load(ini, hive_);
  ini.SetValue(path_.c_str(), name.c_str(), ("sz:" + value).c_str());
  return Save(ini, hive_);
}

void SetRegistryDirectory(const std::string& dir) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().dir = dir;
}

void SetMachineHiveWritable(bool writable) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().machineWritable = writable;
}

std::string GetHostExecutablePath() {
  std::lock_guard<std::mutex> lock(State().mutex);
  // A path given to SetHostExecutablePath wins; otherwise the /proc/self/exe link is read on every
  // call and not cached.
  if (!State().exePath.empty()) return State().exePath;
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminator, so only n bytes are used; a failure gives an empty string.
  return n > 0 ? std::string(buf, (size_t)n) : std::string();
}

void SetHostExecutablePath(const std::string& path) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().exePath = path;
}

}  // namespace Host
}  // namespace Quillon
