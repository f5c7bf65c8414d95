// The panel container of an analysis workspace (panel kind 49): the block
// navigation side ("@Verdan_SelfComm_Navi", 240 pixels wide) beside one analysis
// module chosen by the workspace's menu name. The competition page adds the
// browser panel that shows its generated page.
#pragma once

#include <string>
#include <vector>

#include "host/Module.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// A module of the inner panel with its dock arguments (area, docking flag).
struct AnalysisPanelSlot {
  TavModule9* module = nullptr;
  std::string id;
  int dockArea = 0;  // 1 navigation (left), 3 centre, 4 right; 0: the module area
  int dockFlag = 0;
};

class ORBDataAnalysisPanel : public ORBPanelContainer {
 public:
  static constexpr int kKind = 49;
  static constexpr int kNaviWidth = 240;
  static constexpr int kTopDockHeight = 90;  // the competition page's report-type lists
  static constexpr const char* kNameAttribute = "_ORB_VERDA_PANEL_NAME_";
  static constexpr const char* kNaviId = "@Verdan_SelfComm_Navi";
  static constexpr const char* kNaviCaption = "板块导航";
  static constexpr const char* kBrowserId = "__@Tutu_ORB_Local_Chrome__";

  struct PageChoice {
    std::string id;  // module type
    utility::string_t caption;
    bool competition = false;
  };
  // The label of a panel name: a leading "(...)" prefix is dropped when a ")"
  // follows the "(".
  static utility::string_t PageLabel(const utility::string_t& panelName);
  // The page built for a panel name (labels compared ignoring ASCII case).
  static PageChoice ChoosePage(const utility::string_t& panelName);

  ORBDataAnalysisPanel() : ORBPanelContainer(kKind) {}
  ~ORBDataAnalysisPanel() override;

  // The panel name attribute; every other attribute goes to the container.
  void SetAttribute(const utility::string_t& name, const utility::string_t& value);
  const utility::string_t& GetPanelName() const { return m_strPanelName; }

  BOOL CreatePanelContent(const ORBModuleParams& params, int flag) override;
  LRESULT OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void LayoutSlots();

  const std::vector<AnalysisPanelSlot>& GetSlots() const { return m_slots; }
  TavModule9* GetNavigation() const;
  TavModule9* GetAnalysisModule() const { return m_pModule; }
  const PageChoice& GetPage() const { return m_page; }

 private:
  TavModule9* AddSlot(const std::string& id, const utility::string_t& caption, int dockArea, int dockFlag);
  void GiveClassification(TavModule9* navi, const utility::string_t& pair);

  utility::string_t m_strPanelName;
  PageChoice m_page;
  std::vector<AnalysisPanelSlot> m_slots;
  TavModule9* m_pModule = nullptr;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
