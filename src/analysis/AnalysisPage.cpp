#include "analysis/AnalysisPage.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

namespace {
constexpr const char* kAnalysis = "/ehr-interface/API/Analysis";
constexpr const char* kValuation = "/ehr-interface/API/ValuationAnalysis";
constexpr const char* kManagement = "/ehr-interface/API/ManagementAnalysis";
}  // namespace

// What the valuation pages chart, as the valuation service computes it for each
// company on the latest close, with the latest published report:
//   市值 market value (price x total shares) and 账面权益 book equity, amounts in 元
//     that the list shows in the 亿元 of their captions; 溢价率 the premium of one
//     over the other, derived here in percent (VirtualData::ComputeDerivedIndexes);
//   市盈率 P/E on TTM net profit (none for a loss), 市净率 P/B on the report's equity,
//     市销率 P/S on TTM revenue, 市现率 P/CF on TTM operating cash flow, PEG the P/E
//     over the year-on-year growth of TTM net profit in percent, EV/EBITDA enterprise
//     value (market value + interest-bearing debt - cash) over TTM EBITDA: multiples,
//     plain numbers;
//   股息率 dividend yield (TTM dividends per share over the price) and the inverses of
//     the four multiples (earnings, book, sales and cash-flow yields): percent.
// TTM: the last four quarters to the report date, the sum of four single quarters.
const std::vector<AnalysisPageDef>& ValuationPages() {
  static const std::vector<AnalysisPageDef> pages = {
      {"市值溢价分析",
       "行业市值溢价分析(深沪、新三板)",
       0,
       false,
       {{"市值（亿元）", "市值", 1, kValuation, 0xD59B5A, 120, 0},
        {"账面权益（亿元）", "账面权益", 1, kValuation, 0x317DED, 120, 1},
        {"溢价率（%）", "溢价率", 1, "", 0x00C0FF, 5, 8}}},
      {"市场倍数分析",
       "行业市值倍数分析(深沪、新三板)",
       0,
       false,
       {{"市盈率", "市盈率", 1, kAnalysis, 0xD59B13, 5, 0},
        {"市净率", "市净率", 1, kAnalysis, 0x317DED, 5, 1},
        {"市销率", "市销率", 1, kAnalysis, 0x00C0E1, 5, 2},
        {"市现率", "市现率", 1, kAnalysis, 0xCAC82E, 5, 3},
        {"PEG", "PEG", 1, kAnalysis, 0xC47244, 5, 4},
        {"EV/EBITDA", "EV", 1, kAnalysis, 0xBC889A, 5, 9}}},
      {"收益率分析",
       "行业收益率分析(深沪、新三板)",
       1,
       false,
       {{"股息率（%）", "股息率", 1, kValuation, 0xD59B13, 120, 0},
        {"市盈率倒数（%）", "市盈率倒数", 0, kValuation, 0x317DED, 120, 1},
        {"市净率倒数（%）", "市净率倒数", 0, kValuation, 0x00C0E1, 120, 2},
        {"市销率倒数（%）", "市销率倒数", 0, kValuation, 0xCAC82E, 120, 3},
        {"市现率倒数（%）", "市现率倒数", 0, kValuation, 0xC47244, 120, 4}}},
      {"大数据指标",
       "行业（IPO前）股东数量(深沪、新三板)",
       0,
       false,
       {{"（IPO前）股东数量", "（IPO前）股东数量", 1, kManagement, 0xD59B13, 120, 0},
        {"专利数", "专利数", 1, kManagement, 0x317DED, 120, 1},
        {"招聘热度", "招聘热度", 1, kManagement, 0x00C0E1, 120, 2},
        {"诉讼量", "诉讼量", 1, kManagement, 0xCAC82E, 120, 3},
        {"舆情热度", "舆情热度", 1, kManagement, 0xC47244, 120, 4}}},
  };
  return pages;
}

const std::vector<utility::string_t>& ValuationMenu() {
  static const std::vector<utility::string_t> menu = {"市值溢价分析", "市场倍数分析", "收益率分析"};
  return menu;
}

const AnalysisPageDef* FindPage(const std::vector<AnalysisPageDef>& pages, const utility::string_t& label) {
  for (const AnalysisPageDef& p : pages)
    if (label == p.label) return &p;
  return nullptr;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
