/*
 * Backs the market search panel. Typed text goes through OnSearchText to
 * MarketEditSearchOper::Search, which scans the quote tables and keeps up to kMaxResults
 * symbol/display pairs in results_. ChooseResult later hands the symbol of a kept row to
 * GlobalHQData. Each Search clears the rows first, so an index is only meaningful against the
 * latest search.
 */
#include "navigation/ORBNavMarket.h"

#include "host/Log.h"
#include "host/SysKit.h"
#include "quotes/GlobalHQData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

utility::string_t MarketEditSearchOper::FormatEntry(const utility::string_t& code, const utility::string_t& name,
                                                    const utility::string_t& market) {
  // If any part is empty, the dashes and the market are dropped: an empty market gives the code
  // followed directly by the name, and an empty name gives just the code.
  if (code.empty() || name.empty() || market.empty()) return Quillon::Text::Format("%s%s", code.c_str(), name.c_str());
  return Quillon::Text::Format("%s-%s-%s", code.c_str(), name.c_str(), market.c_str());
}

bool MarketEditSearchOper::Search(const utility::string_t& text) {
  TavChartLog::LogNormal("Edit search start...");
  // The rows are cleared before the early return, so a failed search leaves no stale rows behind.
  results_.clear();
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  if (text.empty() || !quotes) return false;
  std::vector<const tagStockIndex*> byCode, byName;
  for (int m = 0; m < quotes->GetMarketCount(); ++m) {
    // A negative market_ such as -1 searches every table; otherwise only table market_ is scanned.
    if (market_ >= 0 && m != market_) continue;
    for (const tagStockIndex& s : quotes->GetMarketTable(m)) {
      // A code-prefix match, with case ignored, takes precedence over a name match, so each
      // security lands in at most one list. The name test is a case-sensitive substring search.
      if (Quillon::Text::StartsWithNoCase(s.Code(), text))
        byCode.push_back(&s);
      else if (s.Name().find(text) != utility::string_t::npos)
        byName.push_back(&s);
    }
  }
  // Code matches come first, in table order, then name matches. With text "60", a code starting
  // with 60 precedes a name that merely contains 60.
  byCode.insert(byCode.end(), byName.begin(), byName.end());
  for (const tagStockIndex* s : byCode) {
    // The cap applies after merging, so name matches only fill the rows that code matches leave
    // free.
    if ((int)results_.size() >= kMaxResults) break;
    results_.push_back(Result{s->Symbol(), FormatEntry(s->Code(), s->Name(), s->Suffix())});
  }
  return true;
}

BOOL ORBNavMarket::OnCreate() {
  m_controls.SetParent(m_hWnd);
  m_pEdit = m_controls.CreateEdit("CHART_EXTEND_EDIT", "", 0x2301, 0, 0, 0, 28);
  return TRUE;
}

void ORBNavMarket::OnSize(UINT, int, int) { m_controls.RepositionControls(); }

void ORBNavMarket::OnSearchText(const utility::string_t& text) {
  if (m_pEdit) m_pEdit->SetWindowTextW(text);
  m_search.Search(text);
}

bool ORBNavMarket::ChooseResult(int index) {
  const auto& results = m_search.GetResults();
  if (index < 0 || index >= (int)results.size()) return false;
  // The security is set under this module's name, and a nonzero return from SetStock counts as
  // success.
  return GlobalHQData::GetInstance()->SetStock("ORBNavMarket", m_strModuleName, results[(size_t)index].symbol) != 0;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
