// Exported entry points: start-up, shut-down, browser-control registry settings,
// dictionary import and the splash hand-over.
#include "module/Exports.h"

#include <mutex>

#include "host/Environment.h"
#include "host/HostServices.h"
#include "host/Log.h"
#include "host/Registry.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "module/QuoteColours.h"
#include "module/Splash.h"
#include "module/StartupHooks.h"
#include "session/LogonSplash.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

int LOAD_LIBRARY = 0;

namespace {

// The splash pointer is shared with the hand-over task.
std::mutex& SplashMutex() {
  // Function-local statics give one mutex and one splash pointer for the process, built on first
  // use, so any export can reach them whatever order the host calls in.
  static std::mutex m;
  return m;
}
// Returns a reference so callers can replace or clear the shared pointer; every access in this
// file takes SplashMutex first.
CDialogLogonSplash*& Splash() {
  static CDialogLogonSplash* splash = nullptr;
  return splash;
}

// One log line per Initialize step, for example "[Initialize] step 8: quote colours".
void Step(int n, const char* what) { TavChartLog::LogNormal("[Initialize] step %d: %s", n, what); }

// 31 caps the executable name used as the registry value name; 3000 ms is how far past the current
// loop clock the hand-over task waits before it hides the splash.
constexpr size_t kMaxExeNameChars = 31;
constexpr int kInternetZone = 3;
constexpr int64_t kHandOverDelayMs = 3000;

const char* const kEmulationKey =
    "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION\\";
const char* const kIeKey = "SOFTWARE\\Microsoft\\Internet Explorer\\";
const char* const kSetCaptureKey =
    "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BLOCK_SETCAPTURE_XDOMAIN\\";
const char* const kRedirectKey =
    "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_CROSS_DOMAIN_REDIRECT_MITIGATION\\";
const char* const kZoneKeyFormat = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\%d\\";

// Reads svcVersion and falls back to Version, then returns the number before the first dot;
// "11.0.9600" gives 11. A missing key or value gives 0, and IERegisterSetting then writes no
// browser values.
int InstalledBrowserMajorVersion() {
  Quillon::Host::RegistryKey key;
  if (!key.Open(Quillon::Host::Hive::LocalMachine, kIeKey, false)) return 0;
  std::string version;
  if (!key.QueryString("svcVersion", version) && !key.QueryString("Version", version)) return 0;
  return atoi(version.substr(0, version.find('.')).c_str());
}

// Majors 8 to 15 each map to a fixed value; any other major gives 0, though the caller asks only
// inside that range.
DWORD EmulationValue(int major) {
  switch (major) {
    case 8:
      return 8888;
    case 9:
      return 9999;
    case 10:
      return 10001;
    case 11:
      return 10011;
    case 12:
      return 10021;
    case 13:
      return 10031;
    case 14:
      return 10041;
    case 15:
      return 10051;
    default:
      return 0;
  }
}

// Writes a 32-bit value only when it is missing or differs.
void EnsureDWORD(Quillon::Host::RegistryKey& key, const std::string& name, DWORD value) {
  // Reading first skips the write when the stored value already matches; a failed read or a
  // different value leads to SetDWORD.
  DWORD current = 0;
  if (key.QueryDWORD(name, current) && current == value) return;
  key.SetDWORD(name, value);
}

// When Create fails, the value is skipped and the caller goes on with the next step.
void EnsureMachineFeature(const char* path, const std::string& name, DWORD value) {
  Quillon::Host::RegistryKey key;
  if (!key.Create(Quillon::Host::Hive::LocalMachine, path)) return;  // no administrator rights
  EnsureDWORD(key, name, value);
}

}  // namespace

// Steps run in the logged order, each through a registered hook or a direct call. Whenever it
// returns, the result is 1. Step 10 touches the tab manager only when _kwbMDITabmgr is set.
int Initialize() {
  Step(1, "workspace quote context");
  RunStartupHook(StartupHook::BuildQuoteContext);

  Step(2, "load quote context");
  RunStartupHook(StartupHook::LoadQuoteContext);

  Step(3, "keyboard shortcut data");
  RunStartupHook(StartupHook::LoadKeyboardData);

  Step(4, "user action tracking");
  RunStartupHook(StartupHook::InstallUserTracking);

  Step(5, "navigation data flag");
  // The navigation-data variable is set to 0 before the data hooks of step 6 run.
  g_ORBEnvirormentVariables.AddVariables(Config::kEnvNaviData, 0);

  Step(6, "classification and competitor data");
  RunStartupHook(StartupHook::LoadClassificationData);
  RunStartupHook(StartupHook::LoadCompetitorData);

  Step(7, "http client configuration");
  RunStartupHook(StartupHook::LoadHttpClientConfig);

  Step(8, "quote colours");
  ApplyQuoteColours(ColorStyleNumber(g_ORBUIColorStyle));

  Step(9, "stock history context");
  RunStartupHook(StartupHook::LoadStockHistory);

  Step(10, "tab manager");
  // The image-list hook runs even when no tab manager exists. The home-page name depends on
  // whether the environment reports the common version.
  const void* imageList = RunImageListHook();
  if (_kwbMDITabmgr) {
    _kwbMDITabmgr->SetTabManageImageFile(imageList);
    _kwbMDITabmgr->SetHomePageName(g_ORBEnvirormentVariables.IsCommonVersion() ? Config::kHomePageCommon
                                                                               : Config::kHomePageOther);
  }
  return 1;
}

// Destroys the window only while it is still alive, then deletes the object and clears the
// pointer, so the hand-over task and the getters afterwards see no splash.
void Uninitialize() {
  std::lock_guard<std::mutex> lock(SplashMutex());
  CDialogLogonSplash*& splash = Splash();
  if (!splash) return;
  if (IsWindow(splash->m_hWnd)) DestroyWindow(splash->m_hWnd);
  delete splash;
  splash = nullptr;
}

// Returns 1 on every path, including when a registry call throws. When the per-user emulation key
// can neither be opened nor created, it returns at once and never touches the zone key.
int IERegisterSetting() {
  try {
    Quillon::Host::RegistryKey emulation;
    if (emulation.Open(Quillon::Host::Hive::CurrentUser, kEmulationKey, true) ||
        emulation.Create(Quillon::Host::Hive::CurrentUser, kEmulationKey)) {
      // The executable's file name: the text after the last separator (the host
      // writes Windows paths with backslashes; Linux paths use '/').
      std::string exe = Quillon::Host::GetHostExecutablePath();
      // A path with no separator writes no browser values. "C:\app\host.exe" gives "host.exe",
      // which then passes through CutChars with the 31-character limit.
      size_t sep = exe.find_last_of("\\/");
      if (sep != std::string::npos) {
        std::string name = Quillon::Text::CutChars(exe.substr(sep + 1), kMaxExeNameChars);
        int major = InstalledBrowserMajorVersion();
        if (major >= 8 && major <= 15) EnsureDWORD(emulation, name, EmulationValue(major));
        // Majors 8 and 9 also get two machine-wide feature values, 0 and 1, under the same name.
        if (major >= 8 && major < 10) {
          EnsureMachineFeature(kSetCaptureKey, name, 0);
          EnsureMachineFeature(kRedirectKey, name, 1);
        }
      }
      emulation.Close();
    } else {
      return 1;
    }
    Quillon::Host::RegistryKey zone;
    if (zone.Open(Quillon::Host::Hive::CurrentUser, Quillon::Text::Format(kZoneKeyFormat, kInternetZone), true)) {
      zone.SetDWORD("1406", 0);
      zone.Close();
    }
  } catch (...) {
    // registry failures are ignored
  }
  return 1;
}

// Imports only entries of kind 0 whose name starts with "@G_" in any case and whose type is 1 or
// 2. A null entry ends the walk early, and the result is 1 even without a dictionary.
int LoadVDALEnvirormentVariables() {
  if (!__orbDict__) return 1;
  int imported = 0;
  for (int i = 0; i < __orbDict__->GetCount(); ++i) {
    const ORBDictEntry* e = __orbDict__->GetEntry(i);
    if (!e) break;
    if (e->kind != 0) continue;
    if (!Quillon::Text::StartsWithNoCase(e->name, "@G_")) continue;
    if (e->type != 1 && e->type != 2) continue;
    g_ORBEnvirormentVariables.AddControl(CONVERT_WIDE(e->name), e->type, CONVERT_WIDE(e->value));
    ++imported;
  }
  TavChartLog::LogNormal("[LoadVDALEnvirormentVariables] Load VDAL Count =%d", imported);
  return 1;
}

void RunMainFrame(CWnd* mainWnd) {
  HWND main = mainWnd ? mainWnd->m_hWnd : nullptr;
  // The due time is taken on the calling thread, as WaitUntilClock requires. On the virtual clock
  // the task goes on only once AdvanceClock reaches it.
  const int64_t due = Quillon::Host::MessageLoop::Instance().Now() + kHandOverDelayMs;
  Quillon::Host::TaskPool::Run([main, due]() {
    Quillon::Host::MessageLoop::Instance().WaitUntilClock(due);
    {
      // The lock is held while the splash is hidden and the cover hook runs, so ShowLogonSplash or
      // Uninitialize cannot delete it in between. The main window is shown after the lock is
      // released, and also when no splash exists.
      std::lock_guard<std::mutex> lock(SplashMutex());
      CDialogLogonSplash* splash = Splash();
      if (splash && IsWindow(splash->m_hWnd)) {
        ShowWindow(splash->m_hWnd, SW_HIDE);
        if (HasStartupHook(StartupHook::SettleCover)) RunStartupHook(StartupHook::SettleCover);
      }
    }
    if (main) ShowWindow(main, SW_SHOW);
  });
}

// Holding the lock for the whole build keeps the hand-over task from seeing a half-made splash. A
// non-empty text becomes the edition code; an empty one leaves it unset.
void ShowLogonSplash(RECT& rc, int keepCover, const utility::string_t& text) {
  std::lock_guard<std::mutex> lock(SplashMutex());
  CDialogLogonSplash*& splash = Splash();
  if (splash) {  // a second call replaces the earlier splash
    delete splash;
    splash = nullptr;
  }
  splash = new CDialogLogonSplash();
  splash->SetKeepCover(keepCover);
  if (!text.empty()) splash->SetEditionCode(text);
  splash->Create(GetDesktopWindow());  // the status line changes only through SetLogonSplashText
  // The rectangle becomes position and size: left 100 and right 740 give a width of 640.
  MoveWindow(splash->m_hWnd, (int)rc.left, (int)rc.top, (int)(rc.right - rc.left), (int)(rc.bottom - rc.top), TRUE);
  ShowWindow(splash->m_hWnd, SW_SHOW);
}

void SetLogonSplashText(const utility::string_t& text) {
  std::lock_guard<std::mutex> lock(SplashMutex());
  CDialogLogonSplash* splash = Splash();
  // Text sent before any splash exists is dropped. Each change is followed by a repaint.
  if (!splash) return;
  splash->SetStatusText(text);
  splash->Repaint(false);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Each getter reads under the lock and gives null, false or an empty string when no splash exists.
HWND GetLogonSplashWindow() {
  std::lock_guard<std::mutex> lock(SplashMutex());
  return Splash() ? Splash()->m_hWnd : nullptr;
}

bool SaveLogonSplashSnapshot(const std::string& path) {
  std::lock_guard<std::mutex> lock(SplashMutex());
  return Splash() && Splash()->SaveSnapshot(path);
}

utility::string_t GetLogonSplashStatusText() {
  std::lock_guard<std::mutex> lock(SplashMutex());
  return Splash() ? Splash()->GetStatusText() : utility::string_t();
}

utility::string_t GetLogonSplashEditionCode() {
  std::lock_guard<std::mutex> lock(SplashMutex());
  return Splash() ? Splash()->GetEditionCode() : utility::string_t();
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
