// Module-internal view of the logon splash that ShowLogonSplash created.
#pragma once

#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Null / empty when no splash exists.
HWND GetLogonSplashWindow();
utility::string_t GetLogonSplashStatusText();
utility::string_t GetLogonSplashEditionCode();
// Renders the splash as it stands to a PNG file; false when there is no splash.
bool SaveLogonSplashSnapshot(const std::string& path);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
