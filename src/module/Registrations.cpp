// Static registrations: every window-module type name and panel kind of the module.
#include "module/Registrations.h"

#include "analysis/CompetitionDataAnalysis.h"
#include "analysis/CapitalMarketRouteDataAnalysis.h"
#include "analysis/CptMktLines.h"
#include "analysis/ORBDataAnalysis.h"
#include "analysis/ORBDataAnalysisPanel.h"
#include "analysis/IPODataAnalysis.h"
#include "analysis/OperationDataAnalysis.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "frame/ORBFrameBottom.h"
#include "frame/ORBFrameLeft.h"
#include "frame/ORBFrameMenu.h"
#include "frame/ORBFrameMenuNew.h"
#include "frame/ORBFrameSearch.h"
#include "navigation/ORBNavMarket.h"
#include "navigation/ORBNaviTree.h"
#include "navigation/ORBSelfCommBlockNavi.h"
#include "report/ORBReportData.h"
#include "report/ORBReportMyIndex.h"
#include "report/ORBReportViewPanel.h"
#include "report/ORBRptVerdanPlanMgr.h"
#include "report/ORBVerdanRptNavigate.h"
#include "report/ORBVerdanRptNormal.h"
#include "report/TreeIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Logs a warning with the module's own name and the class name given at construction, shows the
// same message as the window text, and returns TRUE so creation counts as successful and the
// window opens showing that message.
BOOL UnavailableModule::OnCreate() {
  TavChartLog::LogWarning("[%s] %s is not available yet", m_strModuleName.c_str(), className_);
  ::SetWindowText(m_hWnd, Quillon::Text::Format("%s is not available yet", className_));
  return TRUE;
}

// Logs the panel kind and class name and returns FALSE, so the panel content is reported as not
// created; params and flag are not used.
BOOL UnavailablePanel::CreatePanelContent(const ORBModuleParams&, int) {
  TavChartLog::LogWarning("[ORBPanelCreateFactory] panel kind %d (%s) is not available yet", kind_, className_);
  return FALSE;
}

// Expands to two comma-separated function pointers, create then destroy, in the order of the
// create and destroy fields of a registration row. The unary plus turns each captureless lambda
// into a plain function pointer. The destroy function casts back to UnavailableModule, so the
// object is deleted as the type it was created as.
#define VERDAN_UNAVAILABLE_MODULE(cls)                         \
  +[]() -> TavModule9* { return new UnavailableModule(cls); }, \
      +[](TavModule9* m) { delete static_cast<UnavailableModule*>(m); }

// Same pair for panels. The kind is passed through to the constructor, so the panel carries the
// kind it was registered under.
#define VERDAN_UNAVAILABLE_PANEL(kind, cls)                                \
  +[]() -> ORBPanelContainer* { return new UnavailablePanel(kind, cls); }, \
      +[](ORBPanelContainer* p) { delete static_cast<UnavailablePanel*>(p); }

// A function-local static is built once, on the first call; that first call comes from the
// load-time registrations below. The reference stays valid for the life of the program. Each row
// pairs a type name with the class it creates and with CreateModuleOf and DestroyModuleOf
// instantiated for that class, so every object is deleted through its own type. The type names are
// handed on exactly as written, and the rows mix the prefixes _@Tutu_ and _@TuTU_, so keep each
// string character for character.
const std::vector<ModuleTypeRegistration>& ModuleTypeRegistrations() {
  static const std::vector<ModuleTypeRegistration> table = {
      {"_@Tutu_VRN_CMRDataAnalysis_", "CapitalMarketRouteDataAnalysis::ORBDataAnalysis",
       &CreateModuleOf<CapitalMarketRouteDataAnalysis::ORBDataAnalysis>,
       &DestroyModuleOf<CapitalMarketRouteDataAnalysis::ORBDataAnalysis>},
      {"_@Tutu_VRN_CompDataAnalysis_", "CompetitionDataAnalysis::ORBDataAnalysis",
       &CreateModuleOf<CompetitionDataAnalysis::ORBDataAnalysis>,
       &DestroyModuleOf<CompetitionDataAnalysis::ORBDataAnalysis>},
      {"_@Tutu_VRN_DataAnalysis_", "DataAnalysis::ORBDataAnalysis", &CreateModuleOf<DataAnalysis::ORBDataAnalysis>,
       &DestroyModuleOf<DataAnalysis::ORBDataAnalysis>},
      {"_@Tutu_VRN_CMLDataAnalysis_", "DataAnalysisCptMktLines::ORBDataAnalysis",
       &CreateModuleOf<DataAnalysisCptMktLines::ORBDataAnalysis>,
       &DestroyModuleOf<DataAnalysisCptMktLines::ORBDataAnalysis>},
      {"_@Tutu_VRN_IPODataAnalysis_", "IPODataAnalysis::ORBDataAnalysis",
       &CreateModuleOf<IPODataAnalysis::ORBDataAnalysis>, &DestroyModuleOf<IPODataAnalysis::ORBDataAnalysis>},
      {"_@Tutu_VRN_OperDataAnalysis_", "OperationDataAnalysis::ORBDataAnalysis",
       &CreateModuleOf<OperationDataAnalysis::ORBDataAnalysis>,
       &DestroyModuleOf<OperationDataAnalysis::ORBDataAnalysis>},
      {"_@Tutu_ORB_VRD_FBOTTOM", "ORBFrameBottom", &CreateModuleOf<ORBFrameBottom>, &DestroyModuleOf<ORBFrameBottom>},
      {"_@Tutu_ORB_VRD_FLEFT", "ORBFrameLeft", &CreateModuleOf<ORBFrameLeft>, &DestroyModuleOf<ORBFrameLeft>},
      {"_@Tutu_ORB_VRD_FMENU", "ORBFrameMenu", &CreateModuleOf<ORBFrameMenu>, &DestroyModuleOf<ORBFrameMenu>},
      {"_@Tutu_ORB_VRD_FMENU_NEW", "ORBFrameMenuNew", &CreateModuleOf<ORBFrameMenuNew>,
       &DestroyModuleOf<ORBFrameMenuNew>},
      {"_@Tutu_ORB_VRD_FSEARCH", "ORBFrameSearch", &CreateModuleOf<ORBFrameSearch>, &DestroyModuleOf<ORBFrameSearch>},
      {"@Verdan_NaviTree", "ORBNaviTree", &CreateModuleOf<ORBNaviTree>, &DestroyModuleOf<ORBNaviTree>},
      {"@Verdan_MarketNav", "ORBNavMarket", &CreateModuleOf<ORBNavMarket>, &DestroyModuleOf<ORBNavMarket>},
      {"@Verdan_SelfComm_Navi", "ORBSelfCommBlockNavi", &CreateModuleOf<ORBSelfCommBlockNavi>,
       &DestroyModuleOf<ORBSelfCommBlockNavi>},
      {"_@TuTU_VRN_ReportData_", "ReportView::ORBReportData", &CreateModuleOf<ReportView::ORBReportData>,
       &DestroyModuleOf<ReportView::ORBReportData>},
      {"_@TuTU_VRN_ReportData2_", "ReportView::DateTime::ORBReportData",
       &CreateModuleOf<ReportView::DateTime::ORBReportData>, &DestroyModuleOf<ReportView::DateTime::ORBReportData>},
      {"_@TuTU_VRN_ReportMyIndex_", "ReportView::ReportMyIndex::ORBReportMyIndex",
       &CreateModuleOf<ReportView::ReportMyIndex::ORBReportMyIndex>,
       &DestroyModuleOf<ReportView::ReportMyIndex::ORBReportMyIndex>},
      {"_@TuTU_VRN_ReportMyHKIndex_", "ReportView::ReportMyIndex::ORBReportMyHKIndex",
       &CreateModuleOf<ReportView::ReportMyIndex::ORBReportMyHKIndex>,
       &DestroyModuleOf<ReportView::ReportMyIndex::ORBReportMyHKIndex>},
      {"_@TuTU_VRN_ReportMyNOTCBBIndex_", "ReportView::ReportMyIndex::ORBReportMyNEWOTCBBIndex",
       &CreateModuleOf<ReportView::ReportMyIndex::ORBReportMyNEWOTCBBIndex>,
       &DestroyModuleOf<ReportView::ReportMyIndex::ORBReportMyNEWOTCBBIndex>},
      {"_@TuTU_VRN_ReportMyGBIndex_", "ReportView::ReportMyIndex::ORBReportMyGlobalIndex",
       &CreateModuleOf<ReportView::ReportMyIndex::ORBReportMyGlobalIndex>,
       &DestroyModuleOf<ReportView::ReportMyIndex::ORBReportMyGlobalIndex>},
      {"_@TuTU_VRN_ReportIndexTree_", "ReportView::TreeIndexData::ORBTreeIndexData",
       &CreateModuleOf<ReportView::TreeIndexData::ORBTreeIndexData>,
       &DestroyModuleOf<ReportView::TreeIndexData::ORBTreeIndexData>},
      {"_@TuTU_VRN_ReportNOIndexTree_", "ReportView::TreeIndexData::ORBTreeIndexNEWOTCBBData",
       &CreateModuleOf<ReportView::TreeIndexData::ORBTreeIndexNEWOTCBBData>,
       &DestroyModuleOf<ReportView::TreeIndexData::ORBTreeIndexNEWOTCBBData>},
      {"_@TuTU_VRN_ReportHKIndexTree_", "ReportView::TreeIndexData::ORBTreeIndexHKData",
       &CreateModuleOf<ReportView::TreeIndexData::ORBTreeIndexHKData>,
       &DestroyModuleOf<ReportView::TreeIndexData::ORBTreeIndexHKData>},
      {"_@TuTU_VRN_ReportGBIndexTree_", "ReportView::TreeIndexData::ORBTreeIndexGlobalData",
       &CreateModuleOf<ReportView::TreeIndexData::ORBTreeIndexGlobalData>,
       &DestroyModuleOf<ReportView::TreeIndexData::ORBTreeIndexGlobalData>},
      {"@Verdan_ReportNav", "ORBVerdanRptNavigate", &CreateModuleOf<ORBVerdanRptNavigate>,
       &DestroyModuleOf<ORBVerdanRptNavigate>},
      {"@Verdan_ReportNormal", "ORBVerdanRptNormal", &CreateModuleOf<ORBVerdanRptNormal>,
       &DestroyModuleOf<ORBVerdanRptNormal>},
      {"@iRptMyPlan", "ORBRptVerdanPlanMgr", &CreateModuleOf<ORBRptVerdanPlanMgr>,
       &DestroyModuleOf<ORBRptVerdanPlanMgr>},
  };
  return table;
}

// Panel kinds 45 to 50 each appear once. The rows are not in kind order, and each kind is handed
// to the panel factory as listed.
const std::vector<PanelKindRegistration>& PanelKindRegistrations() {
  static const std::vector<PanelKindRegistration> table = {
      {49, "ORBDataAnalysisPanel", &CreatePanelOf<ORBDataAnalysisPanel>, &DestroyPanelOf<ORBDataAnalysisPanel>},
      {47, "ORBFrameBottomPanel", &CreatePanelOf<ORBFrameBottomPanel>, &DestroyPanelOf<ORBFrameBottomPanel>},
      {46, "ORBFrameLeftPanel", &CreatePanelOf<ORBFrameLeftPanel>, &DestroyPanelOf<ORBFrameLeftPanel>},
      {45, "ORBFrameMenuPanel", &CreatePanelOf<ORBFrameMenuPanel>, &DestroyPanelOf<ORBFrameMenuPanel>},
      {50, "ORBFrameSearchPanel", &CreatePanelOf<ORBFrameSearchPanel>, &DestroyPanelOf<ORBFrameSearchPanel>},
      {48, "ORBReportViewPanel", &CreatePanelOf<ORBReportViewPanel>, &DestroyPanelOf<ORBReportViewPanel>},
  };
  return table;
}

namespace {

// The same type name also appears in the module-type table. Here it is additionally entered with
// the class manager and the panel container.
constexpr const char* kSelfCommNavi = "@Verdan_SelfComm_Navi";

// Construction runs while the library's globals are initialised, that is, when it loads. Both
// tables are function-local statics built on their first call here, so they do not depend on the
// order of static initialisation.
struct LibraryLoadRegistrations {
  LibraryLoadRegistrations() {
    // Every module type goes to uwpMyRegister with its create and destroy pair; the two trailing
    // arguments are passed as zero.
    for (const ModuleTypeRegistration& r : ModuleTypeRegistrations())
      uwpMyRegister(r.typeName, r.create, r.destroy, 0, 0);
    // Every panel kind goes to the factory with its create and destroy pair.
    for (const PanelKindRegistration& r : PanelKindRegistrations())
      ORBPanelCreateFactory::Register(r.kind, r.create, r.destroy);
    // This runs after the module-type loop, so the self-comm navigation type has already been
    // given to uwpMyRegister when it is entered with the class manager, together with a display
    // text, an image file name and 2.
    g_ORBModuleClassManager.Register(kSelfCommNavi, "自定义通用板块导航", "HQReportQuote.jpg", 2);
    // The same type name is entered with the panel container, with 1.
    ORBPanelContainer::Register(kSelfCommNavi, 1);
  }
};

// Constructing this object at namespace scope is what performs all the registrations above. The
// unnamed namespace keeps it private to this file.
LibraryLoadRegistrations g_registrations;

}  // namespace

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
