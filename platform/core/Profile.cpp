// Profile files through SimpleIni, with the semantics of the Windows profile API.
#include "host/Profile.h"

#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "host/OutputFile.h"
#include "host/SysKit.h"

namespace {

// Outlives static destruction: module objects save their state from destructors.
// Guards the profile files: one read or read-change-write at a time.
std::mutex& ProfileMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

bool LoadIni(CSimpleIniA& ini, const std::string& path) {
  ini.SetUnicode(true);
  ini.SetMultiKey(false);
  std::string data;
  if (!Quillon::Path::ReadFile(Quillon::Path::Normalize(path), data)) return false;
  return ini.LoadData(data) >= 0;
}

// Profiles may hold remembered credentials: readable by their owner only.
bool SaveIni(CSimpleIniA& ini, const std::string& path) {
  std::string data;
  if (ini.Save(data) < 0) return false;
  std::string why;
  return Quillon::Path::WriteOutputFile(Quillon::Path::Normalize(path), data, why, 0600);
}

// The read-modify-write of a profile holds an exclusive lock across processes. The
// file itself is replaced by a rename on every write, so the lock is taken on its
// folder, which stays.
class FolderLock {
 public:
  explicit FolderLock(const std::string& file) {
    std::string dir = Quillon::Path::Parent(Quillon::Path::Normalize(file));
    if (dir.empty()) dir = ".";
    if (!Quillon::Path::IsDirectory(dir)) Quillon::Path::CreateDirectories(dir);
    fd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

utility::string_t GetPrivateProfileString(const utility::string_t& section, const utility::string_t& key,
                                          const utility::string_t& def, const utility::string_t& path) {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  CSimpleIniA ini;
  if (!LoadIni(ini, path)) return def;
  const char* v = ini.GetValue(section.c_str(), key.c_str(), nullptr);
  return v ? utility::string_t(v) : def;
}

int GetPrivateProfileInt(const utility::string_t& section, const utility::string_t& key, int def,
                         const utility::string_t& path) {
  std::string v = GetPrivateProfileString(section, key, "", path);
  v = Quillon::Text::Trim(v);
  if (v.empty()) return def;
  // Like the Windows call: leading digits count, anything else yields 0.
  return (int)strtol(v.c_str(), nullptr, 10);
}

BOOL WritePrivateProfileString(const utility::string_t& section, const utility::string_t& key,
                               const utility::string_t& value, const utility::string_t& path) {
  Quillon::Host::ProfileBatch batch(path);
  batch.Set(section, key, value);
  return batch.Commit() ? TRUE : FALSE;
}

namespace Quillon {
namespace Host {

ProfileBatch::ProfileBatch(const utility::string_t& path) : path_(path) {}

namespace {

// A profile entry is one line: a line break inside a section, key or value (say a
// name from a server reply) would start lines of its own in the file and so write
// other sections and keys. Line breaks become spaces.
utility::string_t OneLine(utility::string_t text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

void ProfileBatch::Set(const utility::string_t& section, const utility::string_t& key, const utility::string_t& value) {
  items_.push_back({OneLine(section), OneLine(key), OneLine(value)});
}

bool ProfileBatch::Commit() {
  std::lock_guard<std::mutex> lock(ProfileMutex());
  FolderLock writers(path_);  // another process's write lands whole before or after ours
  CSimpleIniA ini;
  LoadIni(ini, path_);
  for (const Item& it : items_) ini.SetValue(it.section.c_str(), it.key.c_str(), it.value.c_str());
  bool ok = SaveIni(ini, path_);
  items_.clear();
  return ok;
}

}  // namespace Host
}  // namespace Quillon
