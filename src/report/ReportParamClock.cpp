/*
 * Supplies the date the parameter dialogs treat as today: the local date from the system clock, or
 * a date fixed by SetToday that stays in force until Reset, kept in file-level state under one
 * mutex.
 */
#include "report/ReportParamClock.h"

#include <ctime>
#include <mutex>

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

namespace {
std::mutex g_mutex;  // guards g_fixed and g_today
bool g_fixed = false;
ReportParamDate g_today;
}  // namespace

ReportParamDate ReportParamClock::Today() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_fixed) return g_today;
  }
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  ReportParamDate d;
  // struct tm counts years from 1900 and months from 0, while tm_mday is already 1-based.
  d.year = local.tm_year + 1900;
  d.month = local.tm_mon + 1;
  d.day = local.tm_mday;
  return d;
}

void ReportParamClock::SetToday(int year, int month, int day) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_fixed = true;
  g_today.year = year;
  g_today.month = month;
  g_today.day = day;
}

void ReportParamClock::Reset() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // g_today keeps its last value, but Today ignores it while g_fixed is false.
  g_fixed = false;
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
