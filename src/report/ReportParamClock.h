// The calendar date the parameter dialogs take as "today" (local time). Tests and
// scripted runs set it; otherwise it follows the system clock.
#pragma once

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

struct ReportParamDate {
  int year = 0, month = 0, day = 0;
};

class ReportParamClock {
 public:
  static ReportParamDate Today();
  static int CurrentYear() { return Today().year; }
  // Fixes today's date until Reset.
  static void SetToday(int year, int month, int day);
  static void Reset();
};

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
