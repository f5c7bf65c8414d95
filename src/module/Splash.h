// Module-internal view of the logon splash that ShowLogonSplash created.
#pragma once

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Null / empty when no splash exists.
HWND GetLogonSplashWindow();
utility::string_t GetLogonSplashStatusText();

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
