// Environment store, message-data cache, tab manager, tracking, keyboard, dictionary.
#include "host/HostServices.h"

#include "host/Environment.h"
#include "host/MessageData.h"

// Process-wide host services: a mutex-guarded store of named string variables and typed controls,
// with edition flags and an OEM resource path; a cache of message records keyed by integer ids; a
// file-static tab manager behind a global pointer; a singleton user tracker; a settable
// keyboard-shortcut provider; and index lookup into a dictionary. A sender takes an id from
// GetNewIdentify, fills the record AddMessageData returns and passes the id on, and the receiver
// peeks or pops it. The environment store and the cache lock their own mutex on each call;
// SysKit_keyvar and the provider pointer take no lock.
EnvirormentVariables g_ORBEnvirormentVariables;
int __orbOEMType__ = 0;
ORBMessageDataCache g_ORBMessageDataChace;
ORBDict* __orbDict__ = nullptr;

static TavTabManager g_tabManager;
// The only outside handle on the file-static manager, which exists from static initialisation on.
TavTabManager* _kwbMDITabmgr = &g_tabManager;

void EnvirormentVariables::AddVariables(const utility::string_t& name, const utility::string_t& value) {
  Quillon::MutexLock lock(mutex_);
  values_[name] = value;
}

void EnvirormentVariables::AddVariables(const utility::string_t& name, int value) {
  // Stored as decimal text, so 42 becomes "42" and replaces any earlier value under the same name.
  AddVariables(name, std::to_string(value));
}

utility::string_t EnvirormentVariables::GetVariable(const utility::string_t& name) const {
  Quillon::MutexLock lock(mutex_);
  auto it = values_.find(name);
  // A missing name gives an empty string, the same as a stored empty value; HasVariable tells the
  // two apart.
  return it == values_.end() ? utility::string_t() : it->second;
}

bool EnvirormentVariables::HasVariable(const utility::string_t& name) const {
  Quillon::MutexLock lock(mutex_);
  return values_.count(name) != 0;
}

void EnvirormentVariables::AddControl(const utility::string_t& name, int type, const utility::string_t& value) {
  Quillon::MutexLock lock(mutex_);
  controls_[name] = {type, value};
}

// On false, type and value are left as the caller passed them.
bool EnvirormentVariables::GetControl(const utility::string_t& name, int& type, utility::string_t& value) const {
  Quillon::MutexLock lock(mutex_);
  auto it = controls_.find(name);
  if (it == controls_.end()) return false;
  type = it->second.first;
  value = it->second.second;
  return true;
}

bool EnvirormentVariables::IsCommonVersion() const { return common_; }
bool EnvirormentVariables::IsResetVersion() const { return reset_; }
bool EnvirormentVariables::IsVerDanVersion() const { return verdan_; }
utility::string_t EnvirormentVariables::GetOEMResourcePath() const {
  Quillon::MutexLock lock(mutex_);
  return oemPath_;
}

// The three flags are set independently; nothing here stops more than one being true.
void EnvirormentVariables::SetEdition(bool common, bool reset, bool verdan) {
  common_ = common;
  reset_ = reset;
  verdan_ = verdan;
}

void EnvirormentVariables::SetOEMResourcePath(const utility::string_t& path) {
  Quillon::MutexLock lock(mutex_);
  oemPath_ = path;
}

// Only variables and controls are emptied; the edition flags and the OEM path stay.
void EnvirormentVariables::Clear() {
  Quillon::MutexLock lock(mutex_);
  values_.clear();
  controls_.clear();
}

void SysKit_keyvar::SetKey(const utility::string_t& section, const utility::string_t& key,
                           const utility::string_t& value) {
  // The section is created by its first key.
  sections_[section][key] = value;
}

utility::string_t SysKit_keyvar::GetKey(const utility::string_t& section, const utility::string_t& key,
                                        const utility::string_t& def) const {
  // def comes back when either the section or the key is missing.
  auto s = sections_.find(section);
  if (s == sections_.end()) return def;
  auto k = s->second.find(key);
  return k == s->second.end() ? def : k->second;
}

bool SysKit_keyvar::HasKey(const utility::string_t& section, const utility::string_t& key) const {
  auto s = sections_.find(section);
  return s != sections_.end() && s->second.count(key) != 0;
}

int ORBMessageDataCache::GetNewIdentify() {
  Quillon::MutexLock lock(mutex_);
  // Skips ids still held in records_ and non-positive values. Example: next_ is 5 and ids 5 and 6
  // are held, so the loop stops at 7, 7 is returned and next_ becomes 8. Because next_ always
  // advances, two calls without AddMessageData in between still give different ids.
  while (records_.count(next_) || next_ <= 0) {
    if (++next_ <= 0) next_ = 1;
  }
  return next_++;
}

// Any record already under id is replaced; the caller fills the returned record after it is in the
// cache.
std::shared_ptr<SysKit_keyvar> ORBMessageDataCache::AddMessageData(int id, const utility::string_t& name) {
  Quillon::MutexLock lock(mutex_);
  auto rec = std::make_shared<SysKit_keyvar>(name);
  records_[id] = rec;
  return rec;
}

// The record leaves the cache; a second pop of the same id returns null.
std::shared_ptr<SysKit_keyvar> ORBMessageDataCache::PopMessageData(int id) {
  Quillon::MutexLock lock(mutex_);
  auto it = records_.find(id);
  if (it == records_.end()) return nullptr;
  auto rec = it->second;
  records_.erase(it);
  return rec;
}

// Leaves the record in place, so a receiver can check its name before deciding to pop it.
std::shared_ptr<SysKit_keyvar> ORBMessageDataCache::PeekMessageData(int id) const {
  Quillon::MutexLock lock(mutex_);
  auto it = records_.find(id);
  return it == records_.end() ? nullptr : it->second;
}

size_t ORBMessageDataCache::Size() const {
  Quillon::MutexLock lock(mutex_);
  return records_.size();
}

void ORBMessageDataCache::Clear() {
  Quillon::MutexLock lock(mutex_);
  records_.clear();
}

ORBUserTrack* ORBUserTrack::GetInstance() {
  static ORBUserTrack track;
  return &track;
}

namespace Quillon {
namespace ORB {
namespace Base {
static IKeyboardShortcut* g_keyboardProvider = nullptr;
// The pointer is kept as given, not owned; null clears it.
void IKeyboardShortcut::SetKeyboardShortcut(IKeyboardShortcut* provider) { g_keyboardProvider = provider; }
IKeyboardShortcut* IKeyboardShortcut::GetKeyboardShortcut() { return g_keyboardProvider; }
}  // namespace Base
}  // namespace ORB
}  // namespace Quillon

const ORBDictEntry* ORBDict::GetEntry(int index) const {
  // Null for a negative index or one past the end; the entry stays owned by the dictionary.
  if (index < 0 || index >= (int)entries_.size()) return nullptr;
  return entries_[(size_t)index].get();
}
