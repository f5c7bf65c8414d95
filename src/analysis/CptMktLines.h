// The capital-market lines module ("_@Tutu_VRN_CMLDataAnalysis_", "资本市场路线"):
// the same subject as the route module on the company analysis store.
//   "募资退出轨迹"  one X/Y point per company (funds raised against institutional
//                  exits, from "/ehr-interface/API/Route") drawn in a quadrant
//                  extend paint (kind 10200) over the ranges of all points;
//   "募资分红对比"  the funds-raised / dividends comparison with the ratio line.
#pragma once

#include <string>
#include <vector>

#include "analysis/ORBDataAnalysis.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysisCptMktLines {

#pragma pack(push, 4)
// Item of the quadrant table (396 bytes): the company's name first (the leading
// text of the item), its code, the text shown beside the point, then the point.
struct tagQuadrantItem {
  char name[128];
  char code[64];
  char text[188];
  double x;
  double y;
};
#pragma pack(pop)
static_assert(sizeof(tagQuadrantItem) == 396, "quadrant items are 396 bytes");

// Ranges of the quadrant: X and Y bounds and the 9 Y lines of 8 equal integer steps.
struct QuadrantRange {
  double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
  std::vector<double> yLines;
};

// Ranges over every point of the tables (items of tagQuadrantItem). X runs from the
// smallest to the largest X, widened to whole numbers; Y starts at the smallest Y
// rounded down and rises in 8 steps of (Y max - Y min) x 0.125 rounded up to a whole
// number (at least 1), so that all 9 lines fall on integers and the largest Y is
// inside. False when no table holds a point.
bool ComputeQuadrantRange(const std::vector<const Quillon::UI::ChartData*>& tables, QuadrantRange& range);

// The store of the module: the rules of the company analysis, except for the
// replies of "/ehr-interface/API/MarketRoute", whose "field" holds one object per
// company ("x" its 1-based position in the request's "symbol" array, "y" the value
// in 万元, "amount" the same in 元, "company", "count"); each company's cell takes
// the bar value in 元 (ComparisonBarValue). A reply that also carries a "symbol"
// array as long as "field" names the companies itself. A reply in the company
// analysis' shape (numbers in "field", 万元) is read by its rules, in 元.
class MarketLinesData : public DataAnalysis::VirtualData {
 public:
  bool FillReply(const Json::Value& reply, const DataAnalysis::ReqeustDataItem& request) override;
  bool FillReplyText(const std::string& text, const DataAnalysis::ReqeustDataItem& request) override;
};

class ORBDataAnalysis : public DataAnalysis::ORBDataAnalysis {
 public:
  static constexpr const char* kQuadrantMenu = "募资退出轨迹";
  static constexpr const char* kCompareMenu = "募资分红对比";
  static constexpr const char* kQuadrantName = "CHART_EXTEND_QUADRANT";

  ORBDataAnalysis();

  BOOL OnCreate() override;
  void OnMenuItemSelected(int index) override;
  void UpdateChart(bool resetScroll) override;

  bool IsQuadrantPage() const { return m_strCurrentMenu == kQuadrantMenu; }
  Quillon::UI::IExtendPainting* GetQuadrant() const { return m_pQuadrant; }
  const Quillon::UI::ChartData& GetQuadrantData() const { return m_quadrantData; }
  const QuadrantRange& GetQuadrantRange() const { return m_range; }

 protected:
  const std::vector<DataAnalysis::AnalysisPageDef>& Pages() const override;
  std::vector<utility::string_t> MenuLabels() const override;
  DataAnalysis::VirtualDataPtr CreateData() override { return std::make_shared<MarketLinesData>(); }

 private:
  void ApplyPageLook();
  void FillQuadrant();

  Quillon::UI::IExtendPainting* m_pQuadrant = nullptr;
  Quillon::UI::ChartDataArray<tagQuadrantItem> m_quadrantData;
  QuadrantRange m_range;
};

const std::vector<DataAnalysis::AnalysisPageDef>& CptMktLinesPages();

}  // namespace DataAnalysisCptMktLines
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
