// The host's environment-variable store, shared by all modules.
#pragma once

#include <map>
#include <string>

#include "host/ThreadAnnotations.h"
#include "host/Types.h"

class EnvirormentVariables {
 public:
  // Sets a text or number value, creating or replacing it.
  void AddVariables(const utility::string_t& name, const utility::string_t& value);
  void AddVariables(const utility::string_t& name, int value);
  // The text value, or an empty text when the name is unknown.
  utility::string_t GetVariable(const utility::string_t& name) const;
  bool HasVariable(const utility::string_t& name) const;
  // Registers a typed control variable (dictionary imports).
  void AddControl(const utility::string_t& name, int type, const utility::string_t& value);
  bool GetControl(const utility::string_t& name, int& type, utility::string_t& value) const;

  // Questions about the host edition.
  bool IsCommonVersion() const;
  bool IsResetVersion() const;
  bool IsVerDanVersion() const;
  utility::string_t GetOEMResourcePath() const;

  // Edition set-up by the host program.
  void SetEdition(bool common, bool reset, bool verdan);
  void SetOEMResourcePath(const utility::string_t& path);

  void Clear();

 private:
  mutable Quillon::Mutex mutex_;
  std::map<utility::string_t, utility::string_t> values_ GUARDED_BY(mutex_);
  std::map<utility::string_t, std::pair<int, utility::string_t>> controls_ GUARDED_BY(mutex_);
  // Set once by the host program before modules load.
  bool common_ = false;
  bool reset_ = false;
  bool verdan_ = true;
  utility::string_t oemPath_ GUARDED_BY(mutex_);
};

extern EnvirormentVariables g_ORBEnvirormentVariables;
// Host OEM type (101 hides the bottom strip).
extern int __orbOEMType__;
