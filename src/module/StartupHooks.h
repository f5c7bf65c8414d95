// Steps of the start-up sequence that belong to other parts of the module. Each
// part installs its step with a static StartupHookRegistrar in its own source file;
// a step that nothing installed logs that it is not available and is passed over.
#pragma once

#include <functional>

namespace Quillon {
namespace ORB {
namespace VERDAN {

enum class StartupHook {
  BuildQuoteContext,       // build the workspace quote context (step 1)
  LoadQuoteContext,        // fill it and publish it to the quote interface (step 2)
  LoadKeyboardData,        // keyboard jump and index files, register provider (step 3)
  InstallUserTracking,     // user-action tracker (step 4)
  LoadClassificationData,  // classification trees (step 6)
  LoadCompetitorData,      // competitor list (step 6)
  LoadHttpClientConfig,    // proxy rules of the shared HTTP client configuration (step 7)
  LoadStockHistory,        // stock history context (step 9)
  FrameMenuImageList,      // first image list of the frame menu paint resource (step 10)
  SettleCover,             // cover picture after the splash hand-over
  DownloadMyIndexPlans,    // the user's own indicator plans, after the frame is up
  Count
};

const char* StartupHookName(StartupHook hook);

// Installs (replaces) the function of a step.
void SetStartupHook(StartupHook hook, std::function<void()> fn);
// The image list of step 10 is returned, not just loaded.
void SetImageListHook(std::function<const void*()> fn);
// Runs the step; false (with a log line) when nothing is installed.
bool RunStartupHook(StartupHook hook);
bool HasStartupHook(StartupHook hook);
const void* RunImageListHook();

struct StartupHookRegistrar {
  StartupHookRegistrar(StartupHook hook, std::function<void()> fn) { SetStartupHook(hook, std::move(fn)); }
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
