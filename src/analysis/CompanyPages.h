// Pages of the operation analysis ("经营分析"): the share page "规模份额指标", the
// ability page "能力效率指标" whose indicators are spread over four label lists,
// and the big-data page "大数据指标" shared with the valuation pages.
#pragma once

#include <string>
#include <vector>

#include "analysis/AnalysisPage.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

constexpr const char* kSharePageLabel = "规模份额指标";
constexpr const char* kAbilityPageLabel = "能力效率指标";
constexpr const char* kBigDataPageLabel = "大数据指标";

// The operation pages: "规模份额指标", "能力效率指标" and "大数据指标".
const std::vector<AnalysisPageDef>& OperationPages();
// The operation menu, in order ("大数据指标" joins it only when asked for by label).
const std::vector<utility::string_t>& OperationMenu();

// The four label lists of "能力效率指标" and how many of the page's indicators,
// in page order, each one holds.
struct AbilityLabelGroup {
  const char* listName;  // "PROFIT_LABEL_LIST", ...
  const char* caption;   // "盈利能力", ...
  int count;
};
const std::vector<AbilityLabelGroup>& AbilityLabelGroups();

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
