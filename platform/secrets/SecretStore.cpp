// File-backed secret store with owner-only permissions.
#include "host/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <json/json.h>

#include "host/JsonText.h"
#include "host/Log.h"
#include "host/OutputFile.h"
#include "host/SysKit.h"

namespace Quillon {
namespace Host {

namespace {

// Guards the store file: one read-change-write at a time.
std::mutex& StoreMutex() {
  // The mutex is a function-local static, built on first use, and serializes store access within
  // this process only.
  static std::mutex m;
  return m;
}

std::string StoreDir() { return Path::Make("%slocache/secrets", __main_home__.c_str()); }

// Creates the folder owner-only, or narrows an existing one.
bool PrepareDir(const std::string& dir) {
  if (!Path::IsDirectory(dir)) {
    if (!Path::CreateDirectories(Path::Parent(dir))) return false;
    // EEXIST is accepted in case the folder appeared between the check and mkdir.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // This also runs on an existing folder, narrowing it to 0700.
  return chmod(dir.c_str(), 0700) == 0;
}

bool Load(Json::Value& doc) {
  doc = Json::Value(Json::objectValue);
  std::string path = SecretStore::StorePath();
  struct stat st;
  // lstat does not follow a symbolic link, so a link fails the regular-file test below. Any lstat
  // failure counts as no store and yields an empty document.
  if (lstat(path.c_str(), &st) != 0) return true;  // no store yet
  // A false return makes Put and Remove fail instead of overwriting a file they refused to read.
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    TavChartLog::LogWarning("[SecretStore] %s is not a file of this user, not read", path.c_str());
    return false;
  }
  // Group or other bits are stripped before the read; the result of chmod is not checked.
  if ((st.st_mode & 077) != 0) chmod(path.c_str(), 0600);
  std::string text;
  if (!Path::ReadFile(path, text)) return false;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  Json::Value parsed;
  // A damaged or non-object file stops Put from replacing it.
  if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errs) || !parsed.isObject()) {
    TavChartLog::LogWarning("[SecretStore] %s is damaged", path.c_str());
    return false;
  }
  doc = parsed;
  return true;
}

bool Save(const Json::Value& doc) {
  std::string dir = StoreDir();
  if (!PrepareDir(dir)) return false;
  std::string text = Quillon::JsonText::Compact(doc);
  // Created 0600 from the start: the secret is never readable by others, not even
  // for the moment between writing and renaming.
  std::string why;
  return Path::WriteOutputFile(SecretStore::StorePath(), text, why, 0600);
}

}  // namespace

std::string SecretStore::StorePath() { return StoreDir() + "/verdan.secrets"; }

bool SecretStore::Put(const std::string& name, const std::string& secret) {
  std::lock_guard<std::mutex> lock(StoreMutex());
  Json::Value doc;
  if (!Load(doc)) return false;
  doc[name] = secret;
  return Save(doc);
}

bool SecretStore::Get(const std::string& name, std::string& secret) {
  std::lock_guard<std::mutex> lock(StoreMutex());
  Json::Value doc;
  // A value that is not a string is reported as absent.
  if (!Load(doc) || !doc.isMember(name) || !doc[name].isString()) return false;
  secret = doc[name].asString();
  return true;
}

bool SecretStore::Remove(const std::string& name) {
  std::lock_guard<std::mutex> lock(StoreMutex());
  Json::Value doc;
  if (!Load(doc)) return false;
  // Removing an absent name succeeds without rewriting the file.
  if (!doc.isMember(name)) return true;
  doc.removeMember(name);
  return Save(doc);
}

}  // namespace Host
}  // namespace Quillon
