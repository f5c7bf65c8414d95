// Entry points of the module: browser-control registry settings, dictionary import,
// start-up order, splash calls and static registrations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "host/Environment.h"
#include "host/HostServices.h"
#include "host/Module.h"
#include "host/QuoteResource.h"
#include "host/Registry.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Exports.h"
#include "module/Registrations.h"
#include "module/Splash.h"
#include "module/StartupHooks.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Host::Hive;
using Quillon::Host::RegistryKey;

namespace {

const char* kEmulation = "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION\\";
const char* kIe = "SOFTWARE\\Microsoft\\Internet Explorer\\";
const char* kSetCapture =
    "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BLOCK_SETCAPTURE_XDOMAIN\\";
const char* kRedirect =
    "SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_CROSS_DOMAIN_REDIRECT_MITIGATION\\";
const char* kZone3 = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\3\\";

// Returns true only when the key opens and the value can be read as a DWORD. Callers seed out with
// a value such as 12345 or 7 and compare it only when the read is expected to succeed.
bool ReadDword(Hive hive, const char* path, const std::string& name, DWORD& out) {
  RegistryKey k;
  return k.Open(hive, path, false) && k.QueryDWORD(name, out);
}

class RegistrySettingTest : public verdan_test::HostFixture {
 protected:
  // Each test starts with a known host executable path. Creating the zone 3 key under the current
  // user means the later read of "1406" only needs the value to be present.
  void SetUp() override {
    HostFixture::SetUp();
    Quillon::Host::SetHostExecutablePath("C:\\Program Files\\Quillon\\QuillonTerminal.exe");
    RegistryKey zone;
    ASSERT_TRUE(zone.Create(Hive::CurrentUser, kZone3));
  }
  // Clearing the executable path keeps later fixtures from inheriting this test's executable name.
  void TearDown() override {
    Quillon::Host::SetHostExecutablePath("");
    HostFixture::TearDown();
  }
  // Writes a browser version string under the machine hive. Tests pass "Version" or "svcVersion"
  // as the value name, or skip the call to simulate no browser.
  void SetBrowserVersion(const char* valueName, const char* version) {
    RegistryKey k;
    ASSERT_TRUE(k.Create(Hive::LocalMachine, kIe));
    ASSERT_TRUE(k.SetString(valueName, version));
  }
};

// One row of the version table. expectEmulation and emulation describe the per-user value.
// expectMachineFeatures says whether the two machine-hive feature values appear.
struct VersionCase {
  const char* valueName;  // nullptr: no browser installed
  const char* version;
  bool expectEmulation;
  DWORD emulation;
  bool expectMachineFeatures;
};

TEST_F(RegistrySettingTest, EmulationValueFollowsInstalledVersion) {
  // Rows as traced: no browser, "7.0.6000", "16.0.1" and "garbage" write no emulation value.
  // "8.0.7601" gives 8888 and "9.11.9600" gives 9999, both with machine features. Versions 10, 11
  // and 15 give 10001, 10011 and 10051 without machine features, which fits 10000 + 10 × (major −
  // 10) + 1; for 15 that is 10000 + 50 + 1.
  const VersionCase cases[] = {
      {nullptr, nullptr, false, 0, false},
      {"svcVersion", "7.0.6000", false, 0, false},
      {"svcVersion", "16.0.1", false, 0, false},
      {"Version", "8.0.7601", true, 8888, true},
      {"Version", "9.11.9600", true, 9999, true},
      {"svcVersion", "10.0.9200", true, 10001, false},
      {"svcVersion", "11.0.9600", true, 10011, false},
      {"svcVersion", "15.1", true, 10051, false},
      {"svcVersion", "garbage", false, 0, false},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.version ? c.version : "(none)");
    // TEST_F runs SetUp and TearDown once around the whole loop. Calling them here gives every row
    // fresh fixture state, so values from an earlier row cannot satisfy a later one.
    TearDown();
    SetUp();
    if (c.valueName) SetBrowserVersion(c.valueName, c.version);
    // IERegisterSetting returns 1 in every row, including rows where it writes no emulation value.
    EXPECT_EQ(1, V::IERegisterSetting());
    DWORD v = 12345;
    EXPECT_EQ(c.expectEmulation, ReadDword(Hive::CurrentUser, kEmulation, "QuillonTerminal.exe", v));
    if (c.expectEmulation) {
      EXPECT_EQ(c.emulation, v);
    }
    DWORD a = 7, b = 7;
    EXPECT_EQ(c.expectMachineFeatures, ReadDword(Hive::LocalMachine, kSetCapture, "QuillonTerminal.exe", a));
    EXPECT_EQ(c.expectMachineFeatures, ReadDword(Hive::LocalMachine, kRedirect, "QuillonTerminal.exe", b));
    if (c.expectMachineFeatures) {
      EXPECT_EQ(0u, a);
      EXPECT_EQ(1u, b);
    }
    DWORD zone = 99;
    // The zone 3 value "1406" is set to 0 in every row, whatever the version.
    ASSERT_TRUE(ReadDword(Hive::CurrentUser, kZone3, "1406", zone));
    EXPECT_EQ(0u, zone);
  }
}

// When both value names exist, svcVersion decides. "11.0" gives 10011, not the 9999 that "9.0"
// under Version would give.
TEST_F(RegistrySettingTest, SvcVersionWinsOverVersion) {
  SetBrowserVersion("Version", "9.0");
  SetBrowserVersion("svcVersion", "11.0");
  V::IERegisterSetting();
  DWORD v = 0;
  ASSERT_TRUE(ReadDword(Hive::CurrentUser, kEmulation, "QuillonTerminal.exe", v));
  EXPECT_EQ(10011u, v);
}

// A stored 11001 differs from the computed 10011 and is overwritten. The second call finds the
// value already right, and the saved HKCU hive file must stay byte for byte the same.
TEST_F(RegistrySettingTest, ExistingEmulationValueIsCorrectedOnlyWhenItDiffers) {
  SetBrowserVersion("svcVersion", "11.0.9600");
  RegistryKey k;
  ASSERT_TRUE(k.Create(Hive::CurrentUser, kEmulation));
  ASSERT_TRUE(k.SetDWORD("QuillonTerminal.exe", 11001));
  V::IERegisterSetting();
  DWORD v = 0;
  ASSERT_TRUE(ReadDword(Hive::CurrentUser, kEmulation, "QuillonTerminal.exe", v));
  EXPECT_EQ(10011u, v);

  // Already right: the hive file is not rewritten.
  std::string before = ReadHomeFile("registry/HKCU.reg");
  V::IERegisterSetting();
  EXPECT_EQ(before, ReadHomeFile("registry/HKCU.reg"));
}

// With the machine hive read-only the call still returns 1 and still writes the per-user value
// 9999. Only the machine feature values are missing.
TEST_F(RegistrySettingTest, ReadOnlyMachineHiveIsIgnored) {
  SetBrowserVersion("Version", "9.0");
  Quillon::Host::SetMachineHiveWritable(false);
  EXPECT_EQ(1, V::IERegisterSetting());
  DWORD v = 0;
  ASSERT_TRUE(ReadDword(Hive::CurrentUser, kEmulation, "QuillonTerminal.exe", v));
  EXPECT_EQ(9999u, v);
  EXPECT_FALSE(ReadDword(Hive::LocalMachine, kSetCapture, "QuillonTerminal.exe", v));
}

// The value name is the file name after the last separator, cut to 31 characters.
// "AVeryLongTerminalExecutableName_v2026.bin" keeps its first 31,
// "AVeryLongTerminalExecutableName". The path also shows a forward slash counts as a separator.
TEST_F(RegistrySettingTest, ExecutableNameIsCutTo31Characters) {
  Quillon::Host::SetHostExecutablePath("/opt/quillon/AVeryLongTerminalExecutableName_v2026.bin");
  SetBrowserVersion("svcVersion", "11.0");
  V::IERegisterSetting();
  DWORD v = 0;
  EXPECT_TRUE(ReadDword(Hive::CurrentUser, kEmulation, "AVeryLongTerminalExecutableName", v));
  EXPECT_EQ(10011u, v);
}

// A path with no separator yields no emulation value, yet zone 3 is still written. The zone step
// does not depend on finding a file name.
TEST_F(RegistrySettingTest, PathWithoutSeparatorSkipsEmulationButSetsZone) {
  Quillon::Host::SetHostExecutablePath("QuillonTerminal.exe");
  SetBrowserVersion("svcVersion", "11.0");
  V::IERegisterSetting();
  DWORD v = 0;
  EXPECT_FALSE(ReadDword(Hive::CurrentUser, kEmulation, "QuillonTerminal.exe", v));
  ASSERT_TRUE(ReadDword(Hive::CurrentUser, kZone3, "1406", v));
  EXPECT_EQ(0u, v);
}

// ---- dictionary import ----

class DictionaryImportTest : public verdan_test::HostFixture {
 protected:
  // __orbDict__ is a global read by the import. It is reset here because it points at this
  // fixture's dict_, which is destroyed with the fixture.
  void TearDown() override {
    __orbDict__ = nullptr;
    HostFixture::TearDown();
  }
  ORBDict dict_;
};

// Three rows pass: kind 0, type 1 or 2, and a name starting "@G_" or "@g_". An empty value is
// still imported. A bare "@G", a name without "@", kind 1 and type 3 are all dropped.
TEST_F(DictionaryImportTest, ImportsOnlyGlobalEntriesOfTextOrNumberType) {
  struct Entry {
    unsigned char kind;
    const char* name;
    int type;
    const char* value;
    bool imported;
  } entries[] = {
      {0, "@G_Server", 1, "10.0.0.1", true}, {0, "@g_lowercase", 2, "42", true}, {0, "@G_Type3", 3, "x", false},
      {1, "@G_Kind1", 1, "x", false},        {0, "G_NoAt", 1, "x", false},       {0, "@G", 1, "short", false},
      {0, "@G_Empty", 1, "", true},
  };
  for (auto& e : entries) dict_.Add({e.kind, e.name, e.type, e.value});
  __orbDict__ = &dict_;
  // The import returns 1 and logs how many entries it took, which here is "Count =3".
  EXPECT_EQ(1, V::LoadVDALEnvirormentVariables());
  for (auto& e : entries) {
    SCOPED_TRACE(e.name);
    int type = -1;
    std::string value;
    EXPECT_EQ(e.imported, g_ORBEnvirormentVariables.GetControl(e.name, type, value));
    if (e.imported) {
      EXPECT_EQ(e.type, type);
      EXPECT_EQ(e.value, value);
    }
  }
  EXPECT_TRUE(HasLine("[LoadVDALEnvirormentVariables] Load VDAL Count =3"));
}

// AddMissing leaves a gap in the dictionary, and the import stops at it. The entry after the gap
// is never read, and the logged count is 1.
TEST_F(DictionaryImportTest, StopsAtTheFirstMissingEntry) {
  dict_.Add({0, "@G_First", 1, "1"});
  dict_.AddMissing();
  dict_.Add({0, "@G_AfterGap", 1, "2"});
  __orbDict__ = &dict_;
  V::LoadVDALEnvirormentVariables();
  int type;
  std::string value;
  EXPECT_TRUE(g_ORBEnvirormentVariables.GetControl("@G_First", type, value));
  EXPECT_FALSE(g_ORBEnvirormentVariables.GetControl("@G_AfterGap", type, value));
  EXPECT_TRUE(HasLine("[LoadVDALEnvirormentVariables] Load VDAL Count =1"));
}

// With no dictionary the import still returns 1 but logs no count line.
TEST_F(DictionaryImportTest, NoDictionaryDoesNothing) {
  __orbDict__ = nullptr;
  EXPECT_EQ(1, V::LoadVDALEnvirormentVariables());
  EXPECT_FALSE(HasLineContaining("Load VDAL Count"));
}

// ---- start-up ----

class StartupTest : public verdan_test::HostFixture {};

// Eight step hooks are replaced by recorders, and the image-list hook returns &marker. The test
// checks the call order and that the returned pointer reaches the tab manager. The log must
// separately show ten numbered steps, 1 to 10, in order.
TEST_F(StartupTest, RunsTheTenStepsInOrder) {
  std::vector<std::string> order;
  const V::StartupHook hooks[] = {V::StartupHook::BuildQuoteContext,      V::StartupHook::LoadQuoteContext,
                                  V::StartupHook::LoadKeyboardData,       V::StartupHook::InstallUserTracking,
                                  V::StartupHook::LoadClassificationData, V::StartupHook::LoadCompetitorData,
                                  V::StartupHook::LoadHttpClientConfig,   V::StartupHook::LoadStockHistory};
  std::vector<std::function<void()>> previous;
  for (auto h : hooks) {
    V::SetStartupHook(h, [&order, h]() {
      std::string s = V::StartupHookName(h);
      // "(flag=0)" in the expected order shows that @@VerdanNaviData reads "0" when the
      // classification step runs.
      if (h == V::StartupHook::LoadClassificationData)
        s += g_ORBEnvirormentVariables.GetVariable("@@VerdanNaviData") == "0" ? "(flag=0)" : "(flag?)";
      order.push_back(s);
    });
  }
  int marker = 0;
  V::SetImageListHook([&]() -> const void* {
    order.push_back("FrameMenuImageList");
    return &marker;
  });
  EXPECT_EQ(1, V::Initialize());
  std::vector<std::string> expected = {"BuildQuoteContext",
                                       "LoadQuoteContext",
                                       "LoadKeyboardData",
                                       "InstallUserTracking",
                                       "LoadClassificationData(flag=0)",
                                       "LoadCompetitorData",
                                       "LoadHttpClientConfig",
                                       "LoadStockHistory",
                                       "FrameMenuImageList"};
  EXPECT_EQ(expected, order);
  EXPECT_EQ(&marker, _kwbMDITabmgr->GetTabManageImageFile());
  std::vector<std::string> steps;
  // Only lines that begin with "[Initialize] step " are collected. Each must start with its own
  // step number followed by a colon.
  for (auto& l : Lines())
    if (l.text.rfind("[Initialize] step ", 0) == 0) steps.push_back(l.text);
  ASSERT_EQ(10u, steps.size());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(0u, steps[i].find("[Initialize] step " + std::to_string(i + 1) + ":"));
  // The hooks are global and capture this test's locals. Clearing them stops later tests from
  // calling into a dead stack frame.
  for (auto h : hooks) V::SetStartupHook(h, nullptr);
  V::SetImageListHook(nullptr);
}

// A null hook is logged as not available, and a throwing hook has its message logged. Initialize
// still returns 1 and reaches step 10.
TEST_F(StartupTest, MissingStepsAreLoggedAndTheSequenceGoesOn) {
  V::SetStartupHook(V::StartupHook::LoadCompetitorData, nullptr);
  V::SetStartupHook(V::StartupHook::LoadStockHistory, []() { throw std::runtime_error("disk gone"); });
  EXPECT_EQ(1, V::Initialize());
  EXPECT_TRUE(HasLine("[Initialize] LoadCompetitorData is not available yet"));
  EXPECT_TRUE(HasLine("[Initialize] LoadStockHistory exception:disk gone"));
  EXPECT_TRUE(HasLineContaining("[Initialize] step 10:"));
  V::SetStartupHook(V::StartupHook::LoadStockHistory, nullptr);
}

// The edition flags choose the home page name. The colour style is the high word of
// g_ORBUIColorStyle. With (2 << 16) | 7 the light table overwrites all nine colours. With style 1
// the low word 2 is ignored, and the dark table leaves colour 8 at the 0x123456 set before the
// call.
TEST_F(StartupTest, HomePageNameAndColoursFollowEditionAndStyle) {
  g_ORBEnvirormentVariables.SetEdition(true, false, true);
  g_ORBUIColorStyle = (2u << 16) | 7u;
  V::Initialize();
  EXPECT_EQ("行情概览", _kwbMDITabmgr->GetHomePageName());
  const COLORREF light[] = {0xFFFFFF, 0x808080, 0xD2BD09, 0x000000, 0x000000, 0x009CFF, 0xFFFFFF, 0xFFFFFF, 0x000000};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(light[i], ORBHQResource::GetInstance()->m_colours[i]) << i;

  g_ORBEnvirormentVariables.SetEdition(false, false, true);
  g_ORBUIColorStyle = (1u << 16) | 2u;  // style 1: the low word does not count
  ORBHQResource::GetInstance()->m_colours[8] = 0x123456;
  V::Initialize();
  EXPECT_EQ("首页", _kwbMDITabmgr->GetHomePageName());
  const COLORREF dark[] = {0x000000, 0x808080, 0xFFFF00, 0xCCCCCC, 0xCCCCCC, 0x009CFF, 0x000000, 0x000000, 0x123456};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(dark[i], ORBHQResource::GetInstance()->m_colours[i]) << i;
  // The style is a global and is reset so later tests start from 0.
  g_ORBUIColorStyle = 0;
}

// ---- splash ----

class SplashTest : public verdan_test::HostFixture {
 protected:
  // Uninitialize destroys any splash window a test left behind before the host fixture is torn
  // down.
  void TearDown() override {
    V::Uninitialize();
    HostFixture::TearDown();
  }
};

// Text set before ShowLogonSplash creates no window. Showing places the window at the given
// rectangle (left 10, bottom 420) with an empty status. Uninitialize destroys the window, and text
// set afterwards creates nothing.
TEST_F(SplashTest, TextBeforeShowAndAfterUninitializeDoesNothing) {
  V::SetLogonSplashText("too early");
  EXPECT_EQ(nullptr, V::GetLogonSplashWindow());
  RECT rc;
  rc.left = 10;
  rc.top = 20;
  rc.right = 610;
  rc.bottom = 420;
  V::ShowLogonSplash(rc, 1, "");
  HWND splash = V::GetLogonSplashWindow();
  ASSERT_TRUE(IsWindow(splash));
  EXPECT_TRUE(IsWindowVisible(splash));
  RECT got;
  GetWindowRect(splash, &got);
  EXPECT_EQ(10, got.left);
  EXPECT_EQ(420, got.bottom);
  EXPECT_EQ("", V::GetLogonSplashStatusText());

  // The paint count must rise, which shows SetLogonSplashText repaints the window rather than only
  // storing the string.
  int paints = GetWindowPaintCount(splash);
  V::SetLogonSplashText("正在下载菜单");
  EXPECT_EQ("正在下载菜单", V::GetLogonSplashStatusText());
  EXPECT_GT(GetWindowPaintCount(splash), paints);

  V::Uninitialize();
  EXPECT_FALSE(IsWindow(splash));
  V::SetLogonSplashText("too late");
  EXPECT_EQ(nullptr, V::GetLogonSplashWindow());
  V::Uninitialize();  // second call does nothing
  EXPECT_EQ(nullptr, V::GetLogonSplashWindow());
}

// The third argument is the edition code (kept to 63 characters, never split inside
// a character); the status line changes only through SetLogonSplashText.
TEST_F(SplashTest, ThirdArgumentIsTheEditionCodeNotTheStatusLine) {
  RECT rc;
  std::string longText;
  // Each "登" is three UTF-8 bytes, so seventy of them are 210 bytes. They are cut to 63
  // characters, 189 bytes, at a character boundary.
  for (int i = 0; i < 70; ++i) longText += "登";
  V::ShowLogonSplash(rc, 0, longText);
  std::string got = V::GetLogonSplashEditionCode();
  EXPECT_EQ(63u, Quillon::Text::CharCount(got));
  EXPECT_EQ(63u * 3, got.size());
  EXPECT_EQ("", V::GetLogonSplashStatusText());

  V::ShowLogonSplash(rc, 0, "ZUV");
  EXPECT_EQ("ZUV", V::GetLogonSplashEditionCode());
  EXPECT_EQ("", V::GetLogonSplashStatusText());
  V::SetLogonSplashText("正在登录...");
  EXPECT_EQ("正在登录...", V::GetLogonSplashStatusText());
  EXPECT_EQ("ZUV", V::GetLogonSplashEditionCode());
}

// The hand-over follows the host clock. At 2999 ms the frame is still hidden and the splash
// visible, and one more millisecond shows the frame. Once the pool's tasks finish, the splash is
// hidden but its window still exists.
TEST_F(SplashTest, HandOverShowsMainWindowAfter3000ms) {
  RECT rc;
  V::ShowLogonSplash(rc, 0, "x");
  HWND splash = V::GetLogonSplashWindow();
  HWND frame = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  CWnd main(frame);
  V::RunMainFrame(&main);
  auto& loop = Quillon::Host::MessageLoop::Instance();
  loop.AdvanceClock(2999);
  EXPECT_FALSE(loop.RunUntil([&] { return IsWindowVisible(frame) != 0; }, std::chrono::milliseconds(50)));
  EXPECT_TRUE(IsWindowVisible(splash));
  loop.AdvanceClock(1);
  EXPECT_TRUE(loop.RunUntil([&] { return IsWindowVisible(frame) != 0; }, std::chrono::seconds(5)));
  Quillon::Host::TaskPool::WaitAll();
  EXPECT_FALSE(IsWindowVisible(splash));
  EXPECT_TRUE(IsWindow(splash));  // the object stays until Uninitialize
  DestroyWindow(frame);
}

// With no splash shown, RunMainFrame still shows the frame once 3000 ms have passed.
TEST_F(SplashTest, HandOverWithoutSplashStillShowsMainWindow) {
  HWND frame = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  CWnd main(frame);
  V::RunMainFrame(&main);
  Quillon::Host::MessageLoop::Instance().AdvanceClock(3000);
  Quillon::Host::TaskPool::WaitAll();
  EXPECT_TRUE(IsWindowVisible(frame));
  DestroyWindow(frame);
}

// ---- registrations ----

TEST(Registrations, EveryTypeNameAndPanelKindIsKnownToTheHost) {
  const char* names[] = {"_@Tutu_VRN_CMRDataAnalysis_",
                         "_@Tutu_VRN_CompDataAnalysis_",
                         "_@Tutu_VRN_DataAnalysis_",
                         "_@Tutu_VRN_CMLDataAnalysis_",
                         "_@Tutu_VRN_IPODataAnalysis_",
                         "_@Tutu_VRN_OperDataAnalysis_",
                         "_@Tutu_ORB_VRD_FBOTTOM",
                         "_@Tutu_ORB_VRD_FLEFT",
                         "_@Tutu_ORB_VRD_FMENU",
                         "_@Tutu_ORB_VRD_FMENU_NEW",
                         "_@Tutu_ORB_VRD_FSEARCH",
                         "@Verdan_NaviTree",
                         "@Verdan_MarketNav",
                         "@Verdan_SelfComm_Navi",
                         "_@TuTU_VRN_ReportData_",
                         "_@TuTU_VRN_ReportData2_",
                         "_@TuTU_VRN_ReportMyIndex_",
                         "_@TuTU_VRN_ReportMyHKIndex_",
                         "_@TuTU_VRN_ReportMyNOTCBBIndex_",
                         "_@TuTU_VRN_ReportMyGBIndex_",
                         "_@TuTU_VRN_ReportIndexTree_",
                         "_@TuTU_VRN_ReportNOIndexTree_",
                         "_@TuTU_VRN_ReportHKIndexTree_",
                         "_@TuTU_VRN_ReportGBIndexTree_",
                         "@Verdan_ReportNav",
                         "@Verdan_ReportNormal",
                         "@iRptMyPlan"};
  // Every module type name must be known to the host, and panel kinds 45 to 50 to the panel
  // factory.
  for (const char* n : names) EXPECT_TRUE(Quillon::Host::IsModuleTypeRegistered(n)) << n;
  for (int kind : {45, 46, 47, 48, 49, 50}) EXPECT_TRUE(ORBPanelCreateFactory::IsRegistered(kind)) << kind;
  // "@Verdan_SelfComm_Navi" must also appear in the class manager with its caption, image and flag
  // 2, and be registered as a panel container.
  const ORBWndClassManager::Entry* e = g_ORBModuleClassManager.Find("@Verdan_SelfComm_Navi");
  ASSERT_NE(nullptr, e);
  EXPECT_EQ("自定义通用板块导航", e->caption);
  EXPECT_EQ("HQReportQuote.jpg", e->image);
  EXPECT_EQ(2, e->flag);
  EXPECT_TRUE(ORBPanelContainer::IsRegistered("@Verdan_SelfComm_Navi"));
}

// Each registered module type is created by name with a null parent. It must report its own name
// and own a live window, and that window must be gone after DestroyModule. Each panel kind must
// round-trip through the factory with its kind intact.
TEST(Registrations, EveryRegisteredTypeCanBeCreatedAndDestroyed) {
  for (const auto& r : V::ModuleTypeRegistrations()) {
    SCOPED_TRACE(r.typeName);
    TavModule9* m = Quillon::Host::CreateModule(r.typeName, nullptr);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(r.typeName, m->GetModuleName());
    EXPECT_TRUE(IsWindow(m->m_hWnd));
    HWND h = m->m_hWnd;
    Quillon::Host::DestroyModule(m);
    EXPECT_FALSE(IsWindow(h));
  }
  for (const auto& r : V::PanelKindRegistrations()) {
    ORBPanelContainer* p = ORBPanelCreateFactory::CreateORBPanelContainer(r.kind);
    ASSERT_NE(nullptr, p) << r.kind;
    EXPECT_EQ(r.kind, p->GetKind());
    ORBPanelCreateFactory::DestroyORBPanelContainer(p);
  }
}

}  // namespace
