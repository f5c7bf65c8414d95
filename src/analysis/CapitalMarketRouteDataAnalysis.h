// The capital-market route module ("_@Tutu_VRN_CMRDataAnalysis_", "资本市场路线").
// Two pages over the companies of the chosen block:
//   "幕资及机构退出轨迹"  how the industry raised funds and how large institutions
//                        left it: two route-bar series (kind 149) over 40 X
//                        positions given by the route services;
//   "幕资分红对比"        funds raised against dividends paid per company, with the
//                        dividend-to-funds ratio as a line on the second frame.
// The module keeps the company analysis module's layout, messages and chart cycle
// and only switches its look and filling by page.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ORBDataAnalysis.h"
#include "analysis/RouteVirtualData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace CapitalMarketRouteDataAnalysis {

// Tooltip of a route bar: "<series>：<value>\r\n金额：<amount>\r\n公司数：<n>\r\n次数：<n>",
// the value in 亿 / 万 steps; only the value line when the tooltip item is missing.
class RouteTooltipFormat : public Quillon::UI::IChangeStringFormat {
 public:
  RouteTooltipFormat(const std::string& series, Quillon::UI::ChartData* tooltips)
      : series_(series), tooltips_(tooltips) {}
  bool ChangeStringFormat(Quillon::UI::IChartPainting* chart, int index, double value, std::string& text) override;

 private:
  std::string series_;
  Quillon::UI::ChartData* tooltips_;
};

// Y split of the route page: the frame's info tables stay attached but empty.
class RouteFrameSplit : public Quillon::UI::IFrameSplitOperator {
 public:
  bool Split(Quillon::UI::IFramePainting* frame) override;
};

class ORBDataAnalysis : public DataAnalysis::ORBDataAnalysis {
 public:
  static constexpr const char* kRouteMenu = "幕资及机构退出轨迹";
  static constexpr const char* kCompareMenu = "幕资分红对比";
  static constexpr const char* kRouteExtendName = "CHART_EXTEND_CAPITAL_ROUTE";

  ORBDataAnalysis();

  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMenuItemSelected(int index) override;
  void UpdateChart(bool resetScroll) override;

  bool IsRoutePage() const { return m_strCurrentMenu == kRouteMenu; }
  // The route store (null before OnCreate).
  VirtualData* GetRouteData() const { return dynamic_cast<VirtualData*>(m_pData.get()); }
  // Tooltip table of a route series' column; null when there is none.
  Quillon::UI::ChartData* GetRouteTooltips(int column) const;
  Quillon::UI::IExtendPainting* GetRouteExtend() const { return m_pRouteExtend; }

 protected:
  DataAnalysis::VirtualDataPtr CreateData() override { return std::make_shared<VirtualData>(); }
  const std::vector<DataAnalysis::AnalysisPageDef>& Pages() const override;
  std::vector<utility::string_t> MenuLabels() const override;

 private:
  void ApplyPageLook();
  void StyleRouteSeries();
  void FillRoute();

  Quillon::UI::IExtendPainting* m_pRouteExtend = nullptr;
  RouteFrameSplit m_routeSplit;
  Quillon::UI::IFrameSplitOperator* m_pSavedXSplit = nullptr;
  struct RouteSeries {
    std::unique_ptr<Quillon::UI::ChartData> tooltips;
    std::unique_ptr<RouteTooltipFormat> format;
  };
  std::map<int, RouteSeries> m_routeSeries;
};

// The route page's two pages (both menus, in order).
const std::vector<DataAnalysis::AnalysisPageDef>& RoutePages();

}  // namespace CapitalMarketRouteDataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
