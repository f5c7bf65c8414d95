// Panel containers of the top menu ("主菜单", container type 37) and of the left
// frame ("左导航", container type 38): each holds one module over its whole client
// area and hands it the creation argument.
#pragma once

#include "host/Module.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class ORBFramePanelContainer : public ORBPanelContainer {
 public:
  // kind: the panel kind the factory creates it under; type: the container type.
  ORBFramePanelContainer(int kind, int type, const char* caption, const char* moduleType);
  int GetContainerType() const { return type_; }
  BOOL CreatePanelContent(const ORBModuleParams& params, int flag) override;
  const utility::string_t& GetTitle() const { return title_; }
  const std::string& GetModuleType() const { return moduleType_; }

 private:
  int type_;
  utility::string_t title_;
  std::string moduleType_;
};

class ORBFrameMenuPanel : public ORBFramePanelContainer {
 public:
  ORBFrameMenuPanel();
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
