// Start-up steps of the quote context and the stock history context.
#include "host/Quotes.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "module/StartupHooks.h"
#include "quotes/GlobalHQData.h"
#include "quotes/GlobalStockHistoryData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace {

// Only touches the two singletons, so their instances are created at this hook.
StartupHookRegistrar g_build(StartupHook::BuildQuoteContext, [] {
  GlobalHQData::GetInstance();
  ORBHQResource::GetInstance();
});

StartupHookRegistrar g_load(StartupHook::LoadQuoteContext, [] {
  GlobalHQData* data = GlobalHQData::GetInstance();
  // The data is loaded before it is handed to HQInterface.
  data->LoadAll();
  HQInterface::GetInstance()->SetGlobalHQData(data);
});

StartupHookRegistrar g_history(StartupHook::LoadStockHistory, [] {
  GlobalStockHistoryData* history = GlobalStockHistoryData::GetInstance();
  // The result of LoadTemplate is ignored. A missing file leaves the template empty, and history
  // requests then return 0.
  history->LoadTemplate(Quillon::Path::Make(Config::kHistoryCapital, __main_home__.c_str()));
  HQInterface::GetInstance()->SetGlobalStockHistoryData(history);
});

}  // namespace
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
