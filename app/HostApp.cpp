#include "app/HostApp.h"

#include <cstdio>

#include "host/Environment.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/Profile.h"
#include "host/Registry.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Exports.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;

namespace {

std::string AbsoluteHome(const std::string& home) {
  std::string h = Quillon::Path::WithTrailingSeparator(home);
  if (!h.empty() && h[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) h = Quillon::Path::WithTrailingSeparator(std::string(cwd) + "/" + h);
  }
  return Quillon::Path::Normalize(h);
}

void SetUpHost(const Options& opt, const std::string& home) {
  __main_home__ = home;
  __logon_account__ = opt.user;
  TavChartLog::SetLogDirectory(home + "log");
  Quillon::Host::SetRegistryDirectory(home + "registry");
}

int Init(const Options& opt) {
  std::string home = AbsoluteHome(opt.home);
  if (!SeedHome(home)) {
    fprintf(stderr, "verdan: cannot seed %s\n", home.c_str());
    return 1;
  }
  printf("home %s ready\n", home.c_str());
  return 0;
}

int Run(const Options& opt) {
  std::string home = AbsoluteHome(opt.home);
  if (!SeedHome(home)) {
    fprintf(stderr, "verdan: cannot seed %s\n", home.c_str());
    return 1;
  }
  SetUpHost(opt, home);
  printf("[host] home %s, account %s\n", home.c_str(), opt.user.c_str());

  printf("[host] browser control settings\n");
  V::IERegisterSetting();
  printf("[host] dictionary import\n");
  V::LoadVDALEnvirormentVariables();

  RECT rc;
  rc.right = 640;
  rc.bottom = 400;
  V::ShowLogonSplash(rc, 0, "正在登录...");
  printf("[host] splash shown\n");

  TavChartLog::StartCapture();
  V::SetLogonSplashText("正在初始化...");
  int rcInit = V::Initialize();
  for (auto& l : TavChartLog::StopCapture()) {
    if (l.text.compare(0, 12, "[Initialize]") == 0) printf("%s\n", l.text.c_str());
  }
  printf("[host] Initialize returned %d\n", rcInit);

  HWND frame = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr,
                                               "TavMDIFrameWnd", "Verdan");
  Quillon::Host::SetMainFrame(frame);
  CWnd mainWnd(frame);
  V::RunMainFrame(&mainWnd);
  bool shown = Quillon::Host::MessageLoop::Instance().RunUntil([&] { return IsWindowVisible(frame) != 0; },
                                                               std::chrono::milliseconds(10000));
  printf("[host] main window %s\n", shown ? "shown" : "NOT shown");
  V::Uninitialize();
  Quillon::Host::TaskPool::WaitAll();
  return shown && rcInit == 1 ? 0 : 1;
}

}  // namespace

bool SeedHome(const std::string& home) {
  if (!Quillon::Path::CreateDirectories(home)) return false;
  for (const char* d : {"config", "log", "registry", "syswsp", "locache/config", "classificationdata"})
    if (!Quillon::Path::CreateDirectories(home + d)) return false;
  return true;
}

int RunCommand(const Options& opt) {
  if (opt.command == "init") return Init(opt);
  if (opt.command == "run") return Run(opt);
  fprintf(stderr, "verdan: unknown command %s\n", opt.command.c_str());
  return 2;
}

}  // namespace verdan_app
