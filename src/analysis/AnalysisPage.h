// Pages of the company analysis: each menu entry names a page with a chart title,
// the label list that picks its indicators and the indicators themselves.
#pragma once

#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

struct AnalysisIndexDef {
  const char* caption;
  const char* name;
  int selected;
  const char* api;  // empty: derived by the store
  COLORREF colour;
  int chartType;
  int position;
};

struct AnalysisPageDef {
  const char* label;  // the menu entry
  const char* title;  // the chart title
  int labelListType;  // "CE_LabelList_Type": 0 multiple, 1 single choice
  bool showDate;      // the date line under the chart
  std::vector<AnalysisIndexDef> indexes;
};

// The valuation pages ("市值溢价分析", "市场倍数分析", "收益率分析") and "大数据指标".
const std::vector<AnalysisPageDef>& ValuationPages();
// The valuation menu, in order.
const std::vector<utility::string_t>& ValuationMenu();
// The page of a label; null when none.
const AnalysisPageDef* FindPage(const std::vector<AnalysisPageDef>& pages, const utility::string_t& label);

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
