// Window messages that several frame windows share: posted by one, handled by the
// MDI client and relayed by it.
#pragma once

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

enum : UINT {
  kMsgOpenSecondMenu = 25843,             // the top menu opens menu wParam, row lParam
  kMsgOpenReportWorkspace = 26093,        // a report workspace record, relayed to the frame
  kMsgOpenDataAnalysisWorkspace = 26094,  // an analysis workspace record, relayed to the frame
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
