// Which parameter dialog an indicator needs, from the exact set of its parameter
// names (order and duplicates ignored).
#pragma once

#include <string>
#include <vector>

#include "report/ReportIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

enum ReportParamDialogKind : int {
  kParamDialogNone = 0,
  kParamDialogDateRange = 1,        // sdate, edate, state, rdate: ParamDataDialog
  kParamDialogReportDate = 2,       // rdate (+ type/Type, Source): ReportDataDialog
  kParamDialogMarketRange = 3,      // sdate, edate, market: ParamDataDialog
  kParamDialogYear = 4,             // year: YearDataDialog
  kParamDialogCapitalDate = 5,      // edate, state: CapitalDateDlg
  kParamDialogCurrencyType = 6,     // fyear, type, currency
  kParamDialogHKType = 7,           // fyear, type
  kParamDialogCurrencyRptType = 8,  // fyear, rpttype, currency
  kParamDialogHKRptType = 9,        // fyear, rpttype
  kParamDialogCurrencySeason = 10,  // fyear, rpttype, fseason, currency
  kParamDialogHKSeason = 11,        // fyear, rpttype, fseason
};

int GetParamDialogKind(const std::vector<utility::string_t>& paramnames);
int GetParamDialogKind(const ReportIndexData& index);

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
