// The market navigation panel: a search edit ("CHART_EXTEND_EDIT") whose
// operation, MarketEditSearchOper, looks securities of the quote tables up by
// code or name, optionally within one market table.
#pragma once

#include <string>
#include <vector>

#include "host/Controls.h"
#include "host/Module.h"
#include "host/Quotes.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class MarketEditSearchOper {
 public:
  static constexpr int kMaxResults = 20;
  struct Result {
    utility::string_t symbol;   // "600000.sh"
    utility::string_t display;  // "600000-浦发银行-sh", or "600000浦发银行" without a market
  };

  // The market table searched (-1: every table).
  void SetMarket(int table) { market_ = table; }
  int GetMarket() const { return market_; }
  // Securities whose code begins with text or whose name contains it (codes
  // first), at most kMaxResults; false for an empty text or no quote tables.
  bool Search(const utility::string_t& text);
  const std::vector<Result>& GetResults() const { return results_; }
  // Display text of a security: "%s-%s-%s" (code, name, market suffix), or
  // "%s%s" (code, name) when one of the parts is missing.
  static utility::string_t FormatEntry(const utility::string_t& code, const utility::string_t& name,
                                       const utility::string_t& market);

 private:
  int market_ = -1;
  std::vector<Result> results_;
};

class ORBNavMarket : public TavModule9 {
 public:
  BOOL OnCreate() override;
  void OnSize(UINT type, int cx, int cy) override;

  void OnSearchText(const utility::string_t& text);
  // The chosen result becomes the workspace's security; false out of range.
  bool ChooseResult(int index);
  MarketEditSearchOper& GetSearchOperation() { return m_search; }

 private:
  Quillon::UI::Control::ControlCreator m_controls;
  Quillon::UI::Control::SingleControl* m_pEdit = nullptr;
  MarketEditSearchOper m_search;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
