// Smaller host services: tab manager, user-action tracking, keyboard shortcut base,
// the host data dictionary.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

class TavTabManager {
 public:
  void SetTabManageImageFile(const void* imageList) { imageList_ = imageList; }
  const void* GetTabManageImageFile() const { return imageList_; }
  void SetHomePageName(const utility::string_t& name) { homePage_ = name; }
  const utility::string_t& GetHomePageName() const { return homePage_; }

 private:
  const void* imageList_ = nullptr;
  utility::string_t homePage_;
};
// The tab manager of the document area.
extern TavTabManager* _kwbMDITabmgr;

// User-action tracking: the host calls the installed operation object.
class IORBUserTrackOperation {
 public:
  virtual ~IORBUserTrackOperation() = default;
  virtual int Logon(const utility::string_t& user) = 0;
  virtual int CloseWorkspace(const utility::string_t& name) = 0;
  virtual int OpenWorkspace(const utility::string_t& name) = 0;
  virtual int CloseAllWorkspace() = 0;
};

class ORBUserTrackOperationDefault : public IORBUserTrackOperation {
 public:
  int Logon(const utility::string_t&) override { return 1; }
  int CloseWorkspace(const utility::string_t&) override { return 1; }
  int OpenWorkspace(const utility::string_t&) override { return 1; }
  int CloseAllWorkspace() override { return 1; }
};

class ORBUserTrack {
 public:
  static ORBUserTrack* GetInstance();
  void SetTraceOperation(IORBUserTrackOperation* op) { op_ = op; }
  IORBUserTrackOperation* GetTraceOperation() const { return op_; }

 private:
  IORBUserTrackOperation* op_ = nullptr;
};

namespace Quillon {
namespace ORB {
namespace Base {

// Keyboard shortcut provider. The host loads its own part of the keyboard data
// (securities) into the object and calls the installed provider on key input.
class IKeyboardShortcut {
 public:
  virtual ~IKeyboardShortcut() = default;
  // Marks the host part of the keyboard data as loaded into this provider.
  virtual void LoadKeyboardData() { loaded_ = true; }
  bool IsKeyboardDataLoaded() const { return loaded_; }

  static void SetKeyboardShortcut(IKeyboardShortcut* provider);
  static IKeyboardShortcut* GetKeyboardShortcut();

 protected:
  bool loaded_ = false;
};

}  // namespace Base
}  // namespace ORB
}  // namespace Quillon

// The host data dictionary (tree data); entries may be missing.
struct ORBDictEntry {
  unsigned char kind = 0;
  std::string name;  // 8-bit
  int type = 0;
  std::string value;  // 8-bit
};

class ORBDict {
 public:
  int GetCount() const { return (int)entries_.size(); }
  // Null for a missing entry or an index out of range.
  const ORBDictEntry* GetEntry(int index) const;
  void Add(const ORBDictEntry& e) { entries_.push_back(std::make_unique<ORBDictEntry>(e)); }
  void AddMissing() { entries_.push_back(nullptr); }

 private:
  std::vector<std::unique_ptr<ORBDictEntry>> entries_;
};
// Null when the host has no dictionary.
extern ORBDict* __orbDict__;
