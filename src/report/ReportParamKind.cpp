/*
 * Picks the parameter dialog kind by comparing an indicator's set of parameter names with each
 * table row in turn; the first row equal to the set wins, and if no row is equal the result is
 * kParamDialogNone. The ReportIndexData overload collects its parameter names and defers to the
 * name-list version.
 */
#include "report/ReportParamKind.h"

#include <set>

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

int GetParamDialogKind(const std::vector<utility::string_t>& paramnames) {
  typedef std::set<utility::string_t> Names;
  static const std::vector<std::pair<Names, int>> table = {
      {{"sdate", "edate", "state", "rdate"}, kParamDialogDateRange},
      {{"rdate", "type", "Source"}, kParamDialogReportDate},
      {{"rdate", "Type", "Source"}, kParamDialogReportDate},
      {{"rdate"}, kParamDialogReportDate},
      {{"sdate", "edate", "market"}, kParamDialogMarketRange},
      {{"year"}, kParamDialogYear},
      {{"edate", "state"}, kParamDialogCapitalDate},
      {{"fyear", "type", "currency"}, kParamDialogCurrencyType},
      {{"fyear", "type"}, kParamDialogHKType},
      {{"fyear", "rpttype", "currency"}, kParamDialogCurrencyRptType},
      {{"fyear", "rpttype"}, kParamDialogHKRptType},
      {{"fyear", "rpttype", "fseason", "currency"}, kParamDialogCurrencySeason},
      {{"fyear", "rpttype", "fseason"}, kParamDialogHKSeason},
  };
  // Equality is exact and case-sensitive: {"Source","Type","rdate"} matches its own row, but
  // {"rdate","scode"} matches none, because an extra name such as scode is not ignored.
  Names names(paramnames.begin(), paramnames.end());
  for (const auto& row : table)
    if (row.first == names) return row.second;
  return kParamDialogNone;
}

int GetParamDialogKind(const ReportIndexData& index) {
  std::vector<utility::string_t> names;
  for (const auto& p : index.parameters) names.push_back(p.paramname);
  return GetParamDialogKind(names);
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
