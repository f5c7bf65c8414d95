// The host's message-data cache: numbered records of sections and keys that travel
// between windows as the first message parameter. A record is popped once. Any
// thread may add, pop and peek; a record itself is filled by the thread that added
// it before its number is posted, and read by the thread that popped it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/ThreadAnnotations.h"
#include "host/Types.h"

class SysKit_keyvar {
 public:
  explicit SysKit_keyvar(const utility::string_t& name = "") : name_(name) {}
  void SetKey(const utility::string_t& section, const utility::string_t& key, const utility::string_t& value);
  utility::string_t GetKey(const utility::string_t& section, const utility::string_t& key,
                           const utility::string_t& def = "") const;
  bool HasKey(const utility::string_t& section, const utility::string_t& key) const;
  const utility::string_t& GetName() const { return name_; }
  void SetName(const utility::string_t& n) { name_ = n; }

 private:
  utility::string_t name_;
  std::map<utility::string_t, std::map<utility::string_t, utility::string_t>> sections_;
};

class ORBMessageDataCache {
 public:
  // A number not used by any record in the cache.
  int GetNewIdentify();
  // Creates the record under that number (replacing an older one) and returns it.
  std::shared_ptr<SysKit_keyvar> AddMessageData(int id, const utility::string_t& name);
  // Removes and returns the record; null when there is none (a second pop finds none).
  std::shared_ptr<SysKit_keyvar> PopMessageData(int id);
  // The record under that number, left in the cache; null when there is none.
  std::shared_ptr<SysKit_keyvar> PeekMessageData(int id) const;
  size_t Size() const;
  void Clear();

 private:
  mutable Quillon::Mutex mutex_;
  int next_ GUARDED_BY(mutex_) = 1;
  std::map<int, std::shared_ptr<SysKit_keyvar>> records_ GUARDED_BY(mutex_);
};

extern ORBMessageDataCache g_ORBMessageDataChace;
