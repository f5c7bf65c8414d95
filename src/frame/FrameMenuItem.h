// One node of the user's frame menu. Items are always held through shared
// references; a folder owns its children, a child points back to its parent weakly.
#pragma once

#include <memory>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class FrameMenu;

class FrameMenuItem {
 public:
  // Item kinds ("type" of the menu document).
  enum Kind : int32_t {
    kFolder = 0,          // second-level menu: shows its children
    kLocalWorkspace = 1,  // workspace file downloaded into the user's workspace folder
    kWebPage = 2,         // web workspace on a URL
    kDataAnalysis = 3,    // named data-analysis workspace
    kReport = 4,          // named report workspace
  };

  // Takes the next id of the process-wide counter (incremented atomically).
  FrameMenuItem();
  virtual ~FrameMenuItem() = default;
  FrameMenuItem(const FrameMenuItem&) = delete;
  FrameMenuItem& operator=(const FrameMenuItem&) = delete;

  const utility::string_t& GetName() const { return name_; }
  int32_t GetType() const { return type_; }
  // Kind 1: URL of the workspace file; kind 2: web page URL; kinds 3 and 4: workspace name.
  const utility::string_t& GetTarget() const { return target_; }
  // Kind 1: checksum text sent by the server (compared as text only).
  const utility::string_t& GetMd5() const { return md5_; }
  // Local folder of the item; ends in exactly one '/'.
  const utility::string_t& GetDirectory() const { return directory_; }
  // Kind 1: where the downloaded file is stored.
  const utility::string_t& GetLocalPath() const { return localPath_; }
  int32_t GetId() const { return id_; }
  const std::vector<std::shared_ptr<FrameMenuItem>>& GetChildren() const { return children_; }
  std::shared_ptr<FrameMenuItem> GetParent() const { return parent_.lock(); }
  bool IsFolder() const { return type_ == kFolder; }

 private:
  friend class FrameMenu;

  utility::string_t name_;
  int32_t type_ = -1;
  utility::string_t target_;
  utility::string_t md5_;
  utility::string_t directory_;
  utility::string_t localPath_;
  int32_t id_ = 0;
  std::vector<std::shared_ptr<FrameMenuItem>> children_;
  std::weak_ptr<FrameMenuItem> parent_;
};

using FrameMenuItemPtr = std::shared_ptr<FrameMenuItem>;

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
