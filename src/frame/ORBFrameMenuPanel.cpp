/*
 * Creates the frame panel containers. Each one names itself by its caption and, when content is
 * made, fills its whole client area with one module of its module type. Chart modules also receive
 * the creation parameters.
 */
#include "frame/ORBFrameMenuPanel.h"

#include "frame/ORBFrameMenuCommon.h"
#include "host/Log.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

ORBFramePanelContainer::ORBFramePanelContainer(int kind, int type, const char* caption, const char* moduleType)
    : ORBPanelContainer(kind), type_(type), title_(caption), moduleType_(moduleType) {
  SetName(caption);
  SetAttributeEx("Title", caption);
  SetAttributeEx("Caption", caption);
}

// Clear runs first, so every call starts from an empty container. The panel window is created only
// once. If creating the panel or the module fails, FALSE is returned and nothing is shown.
BOOL ORBFramePanelContainer::CreatePanelContent(const ORBModuleParams& params, int) {
  Clear();
  TavPanel9* panel = GetPanel();
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  if (!panel->GetSafeHwnd() && !panel->Create(m_hWnd, rc, this)) return FALSE;
  TavModule9* module = panel->AddModule(moduleType_);
  if (!module) {
    TavChartLog::LogWarning("[ORBFramePanelContainer::CreatePanelContent] cannot create %s", moduleType_.c_str());
    return FALSE;
  }
  if (auto* chart = dynamic_cast<ORBFrameChartModule*>(module)) chart->SetCreateParams(params);
  MoveWindow(panel->GetSafeHwnd(), 0, 0, (int)rc.right, (int)rc.bottom, TRUE);
  ShowWindow(panel->GetSafeHwnd(), SW_SHOW);
  return TRUE;
}

ORBFrameMenuPanel::ORBFrameMenuPanel() : ORBFramePanelContainer(45, 37, "主菜单", "_@Tutu_ORB_VRD_FMENU_NEW") {}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
