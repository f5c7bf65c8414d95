// The panel container of a report workspace (panel kind 48). The workspace name
// chooses the layout: "港股" Hong Kong, else "新三板" NEEQ, else "海外" overseas,
// else A-share. Each layout holds the data panel, the market's indicator tree,
// the market's my-plan panel and the navigation tree over the market's
// classifications; the data panel gets the layout's market word. A report entry of
// the menu whose target is the plan list ("@iRptMyPlan") opens the server plans'
// workspace instead: the plan editor on the right, its indicator navigator and the
// plan list on the left.
#pragma once

#include <string>
#include <vector>

#include "host/Module.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

struct ReportViewPane {
  std::string id;  // module type
  utility::string_t title;
  utility::string_t classification;  // the navigation tree's classification names
};

struct ReportViewLayout {
  utility::string_t market;           // "沪深", "港股", "新三板", "海外"
  std::vector<ReportViewPane> panes;  // data, indicator tree, my plans, navigation tree
                                      // (plans: editor, navigator, plan list)
};

class ORBReportViewPanel : public ORBPanelContainer {
 public:
  static constexpr int kKind = 48;
  static constexpr int kLeftWidth = 260;

  ORBReportViewPanel() : ORBPanelContainer(kKind) {}

  static ReportViewLayout LayoutFor(const utility::string_t& workspaceName);
  static ReportViewLayout PlanLayout();
  static bool IsPlanWorkspace(const utility::string_t& workspaceName);

  // Creates the panes of the layout chosen by the container's name (or the
  // "Name" attribute of the first parameter when the container has none).
  BOOL CreatePanelContent(const ORBModuleParams& params, int flag) override;
  LRESULT OnContainerMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  // Data pane on the right, the three others stacked on the left.
  void LayoutPanes();

  const ReportViewLayout& GetLayout() const { return layout_; }
  TavModule9* GetPane(size_t index) const { return index < panes_.size() ? panes_[index] : nullptr; }

 private:
  ReportViewLayout layout_;
  std::vector<TavModule9*> panes_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
