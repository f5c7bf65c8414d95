// The plan editor as a workspace holds it: alone in a panel container.
#pragma once

#include "host/Module.h"
#include "report/ORBVerdanRptNormal.h"

namespace verdan_test {

// Creates the editor in `container`; null when it could not be created.
inline Quillon::ORB::VERDAN::ORBVerdanRptNormal* OpenPlanEditor(ORBPanelContainer& container) {
  RECT rc{0, 0, 800, 600};
  container.CreateContainerWindow(rc, nullptr, 1);
  ORBModuleParams params(1);
  params[0].typeName = "@Verdan_ReportNormal";
  if (!container.CreatePanelContent(params, 0) || container.Modules().empty()) return nullptr;
  return dynamic_cast<Quillon::ORB::VERDAN::ORBVerdanRptNormal*>(container.Modules()[0]);
}

}  // namespace verdan_test
