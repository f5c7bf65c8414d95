// Step 7 of the start-up: the proxy rules of the shared HTTP client configuration.
#include "module/StartupHooks.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace {
StartupHookRegistrar g_httpConfig(StartupHook::LoadHttpClientConfig, [] { LoadCpprestClientConfig(); });
}
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
