/*
 * Holds the operation analysis pages as constant tables, each built once on first use. The share
 * page has five indicators and the ability page has fourteen; a third, big-data page is copied
 * from the valuation pages when they hold one. AbilityLabelGroups splits the ability indicators
 * into label lists in page order, so its counts have to match that page.
 */
#include "analysis/CompanyPages.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

namespace {
// The share page reads only from kManagement; the ability page takes each indicator from one of
// the two paths.
constexpr const char* kManagement = "/ehr-interface/API/ManagementAnalysis";
constexpr const char* kPower = "/ehr-interface/api/getPowerEfficiency";

std::vector<AnalysisPageDef> BuildOperationPages() {
  std::vector<AnalysisPageDef> pages = {
      {kSharePageLabel,
       "行业营业收入规模份额图(深沪、新三板)",
       1,
       true,
       {{"营业收入", "营业收入", 1, kManagement, 0xD59B13, 17, 0},
        {"净利润", "净利润", 0, kManagement, 0x317DED, 17, 1},
        {"经营现金流净额", "经营现金流净额", 0, kManagement, 0x00C0E1, 17, 2},
        {"总资产", "总资产", 0, kManagement, 0xCAC82E, 17, 3},
        {"净资产", "净资产", 0, kManagement, 0xC47244, 17, 4}}},
      {kAbilityPageLabel,
       "行业净利润率(深沪、新三板)",
       0,
       false,
       {{"净利润率（%）", "净利润率", 1, kManagement, 0xD59B5B, 120, 0},
        {"净资产收益率（%）", "净资产收益率", 0, kManagement, 0x317DED, 120, 1},
        {"毛利率（%）", "毛利率", 1, kManagement, 0x00C0FF, 120, 2},
        {"总资产增长率（%）", "总资产增长率", 0, kPower, 0xCAC82E, 120, 3},
        {"净资产增长率（%）", "净资产增长率", 0, kPower, 0xC47244, 120, 4},
        {"营业收入增长率（%）", "营业收入增长率", 0, kPower, 0xBC889A, 120, 9},
        {"净利润增长率（%）", "净利润增长率", 0, kPower, 0x7471D0, 120, 10},
        {"营业利润增长率（%）", "营业利润增长率", 0, kPower, 0x579EE1, 120, 11},
        {"资产负债率（%）", "资产负债率", 0, kManagement, 0x319644, 120, 12},
        {"流动比率", "流动比率", 0, kPower, 0x7C6A27, 120, 13},
        {"速动比率", "速动比率", 0, kPower, 0xFFAE00, 120, 14},
        {"应收账款周转率", "应收账款周转率", 0, kPower, 0xB34922, 120, 15},
        {"存货周转率", "存货周转率", 0, kPower, 0x8E6F7A, 120, 16},
        {"总资产周转率", "总资产周转率", 0, kPower, 0x794EF5, 120, 17}}},
  };
  // A copy of the valuation entry; if ValuationPages has no page with this label, the operation
  // pages stay at two.
  if (const AnalysisPageDef* big = FindPage(ValuationPages(), kBigDataPageLabel)) pages.push_back(*big);
  return pages;
}
}  // namespace

const std::vector<AnalysisPageDef>& OperationPages() {
  // Built on the first call and kept for the program's lifetime, so callers may keep the returned
  // reference.
  static const std::vector<AnalysisPageDef> pages = BuildOperationPages();
  return pages;
}

const std::vector<utility::string_t>& OperationMenu() {
  static const std::vector<utility::string_t> menu = {kSharePageLabel, kAbilityPageLabel};
  return menu;
}

// The counts 3 + 5 + 3 + 3 add up to 14, one per ability indicator. The first three page entries
// fall in PROFIT_LABEL_LIST, the next five in GROWTH_LABEL_LIST, and so on, so adding or moving an
// indicator needs a matching change here.
const std::vector<AbilityLabelGroup>& AbilityLabelGroups() {
  // Profit margins and return; growth rates; debt and liquidity; turnovers.
  static const std::vector<AbilityLabelGroup> groups = {
      {"PROFIT_LABEL_LIST", "盈利能力", 3},
      {"GROWTH_LABEL_LIST", "成长能力", 5},
      {"PAY_LABEL_LIST", "偿债能力", 3},
      {"OPERATION_LABEL_LIST", "营运能力", 3},
  };
  return groups;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
