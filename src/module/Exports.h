// Functions the module exports to the host.
#pragma once

#include "host/Types.h"
#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

VERDAN_API int Initialize();
VERDAN_API void Uninitialize();
VERDAN_API int IERegisterSetting();
VERDAN_API int LoadVDALEnvirormentVariables();
VERDAN_API void RunMainFrame(CWnd* mainWnd);
VERDAN_API void ShowLogonSplash(RECT& rc, int keepCover, const utility::string_t& text);
VERDAN_API void SetLogonSplashText(const utility::string_t& text);

// Never read or written by the module.
extern VERDAN_API int LOAD_LIBRARY;

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
