/*
 * Keeps one installed function per start-up step, plus a separate function that returns the frame
 * menu's image list, in a process-wide table guarded by one mutex. Registrars in other files fill
 * the table in at load, and the start-up sequence later runs the steps by enum value. Each run
 * copies the function under the lock and calls it outside the lock, so a step can install or
 * replace hooks without deadlocking.
 */
#include "module/StartupHooks.h"

#include <mutex>

#include "host/Log.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
// fns is indexed by the enum's integer value, and Count sizes the array.
struct Hooks {
  std::mutex mutex;  // guards fns and imageList
  std::function<void()> fns[(int)StartupHook::Count];
  std::function<const void*()> imageList;
};
// Built on first use, so registrars in other translation units can install hooks during their own
// static initialisation, whatever order those files are initialised in.
Hooks& H() {
  static Hooks h;
  return h;
}
}  // namespace

// Count and any value outside the enum give "?".
const char* StartupHookName(StartupHook hook) {
  switch (hook) {
    case StartupHook::BuildQuoteContext:
      return "BuildQuoteContext";
    case StartupHook::LoadQuoteContext:
      return "LoadQuoteContext";
    case StartupHook::LoadKeyboardData:
      return "LoadKeyboardData";
    case StartupHook::InstallUserTracking:
      return "InstallUserTracking";
    case StartupHook::LoadClassificationData:
      return "LoadClassificationData";
    case StartupHook::LoadCompetitorData:
      return "LoadCompetitorData";
    case StartupHook::LoadHttpClientConfig:
      return "LoadHttpClientConfig";
    case StartupHook::LoadStockHistory:
      return "LoadStockHistory";
    case StartupHook::FrameMenuImageList:
      return "FrameMenuImageList";
    case StartupHook::SettleCover:
      return "SettleCover";
    case StartupHook::DownloadMyIndexPlans:
      return "DownloadMyIndexPlans";
    default:
      return "?";
  }
}

void SetStartupHook(StartupHook hook, std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().fns[(int)hook] = std::move(fn);
}

void SetImageListHook(std::function<const void*()> fn) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().imageList = std::move(fn);
}

bool HasStartupHook(StartupHook hook) {
  std::lock_guard<std::mutex> lock(H().mutex);
  return (bool)H().fns[(int)hook];
}

// A step that throws is logged and still returns true. Only a missing hook gives false.
bool RunStartupHook(StartupHook hook) {
  std::function<void()> fn;
  {
    std::lock_guard<std::mutex> lock(H().mutex);
    fn = H().fns[(int)hook];
  }
  if (!fn) {
    TavChartLog::LogWarning("[Initialize] %s is not available yet", StartupHookName(hook));
    return false;
  }
  try {
    fn();
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[Initialize] %s exception:%s", StartupHookName(hook), e.what());
  } catch (...) {
    TavChartLog::LogWarning("[Initialize] %s exception", StartupHookName(hook));
  }
  return true;
}

// Unlike RunStartupHook, this catches nothing, so an exception from the image-list function
// reaches the caller.
const void* RunImageListHook() {
  std::function<const void*()> fn;
  {
    std::lock_guard<std::mutex> lock(H().mutex);
    fn = H().imageList;
  }
  if (!fn) {
    TavChartLog::LogWarning("[Initialize] %s is not available yet", StartupHookName(StartupHook::FrameMenuImageList));
    return nullptr;
  }
  return fn();
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
