// The logon splash: pictures and their placements, the disabled account fields,
// the status text, the drawn picture, and the cover hand-over after start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/ChartRender.h"
#include "host/Environment.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Exports.h"
#include "session/LogonSplash.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace UI = Quillon::UI;

namespace {

class SplashFixture : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The pictures are looked up in the oem folder under the test home, which both directories
    // below must exist for.
    g_ORBEnvirormentVariables.SetOEMResourcePath(Home() + "oem");
    ASSERT_TRUE(Quillon::Path::CreateDirectories(Home() + "oem"));
    ASSERT_TRUE(Quillon::Path::CreateDirectories(Home() + "locache/config"));
  }
  void TearDown() override {
    // Uninitialize drops the current splash, so the next Show builds a new one.
    V::Uninitialize();
    __logon_group__.clear();
    g_ORBEnvirormentVariables.SetOEMResourcePath("");
    HostFixture::TearDown();
  }
  V::CDialogLogonSplash* Show(int keepCover, const std::string& edition) {
    RECT rc;
    rc.left = 100;
    rc.top = 100;
    rc.right = 820;
    rc.bottom = 510;
    // The rectangle is 720 x 410 (820-100 by 510-100), which matches the background placement and
    // the snapshot size.
    V::ShowLogonSplash(rc, keepCover, edition);
    // Gives the splash that ShowLogonSplash left current, which may be null.
    return V::CDialogLogonSplash::Current();
  }
  // A solid PNG of w x h in the colour (0x00BBGGRR), drawn by the chart library.
  void WritePicture(const std::string& relative, int w, int h, COLORREF color) {
    // A hidden host window serves only as the parent that the chart container needs.
    HWND parent = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    {
      // Scoped so the container is destroyed before its parent window.
      UI::ChartContainer c;
      RECT rc;
      rc.right = w;
      rc.bottom = h;
      ASSERT_TRUE(c.Create(parent, rc));
      c.SetBackgroundColor(color);
      c.SizeChange(w, h);
      std::string error;
      ASSERT_TRUE(UI::RenderChartContainerToPng(&c, Home() + relative, nullptr, &error)) << error;
    }
    DestroyWindow(parent);
  }
  void HandOver() {
    HWND frame = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    CWnd main(frame);
    // The frame takes over from the splash, and advancing the clock 3000 ms lets the delayed
    // hand-over run; WaitAll waits for the background work, including the cover file changes.
    V::RunMainFrame(&main);
    Quillon::Host::MessageLoop::Instance().AdvanceClock(3000);
    Quillon::Host::TaskPool::WaitAll();
    EXPECT_TRUE(IsWindowVisible(frame));
    DestroyWindow(frame);
  }
};

TEST_F(SplashFixture, PicturesPlacementsAndFields) {
  struct Case {
    const char* edition;
    int pictures;
  };
  // Editions compare case-insensitively: an empty edition and "VERDAN" give two pictures, and
  // "zuv" or "ZUV" add the loading picture as a third.
  for (const Case& c : {Case{"", 2}, Case{"VERDAN", 2}, Case{"zuv", 3}, Case{"ZUV", 3}}) {
    V::CDialogLogonSplash* splash = Show(0, c.edition);
    ASSERT_NE(nullptr, splash);
    ASSERT_EQ(c.pictures, splash->GetImageList()->GetCount()) << c.edition;
    EXPECT_EQ(Home() + "oem/logonBG2.png", splash->GetImageList()->GetPath(0));
    EXPECT_EQ(Home() + "locache/config/cover.png", splash->GetImageList()->GetPath(1));
    const auto& places = splash->GetPlacements();
    ASSERT_EQ(c.pictures, places.GetCount());
    // Placements are picture index, x, y, width, height and a final field; background, cover and
    // loading picture in that order.
    const V::tagSplashImage expected[] = {{0, 0, 0, 720, 410, 1}, {1, 0, 0, 394, 410, 1}, {2, 462, 270, 190, 40, 1}};
    for (int i = 0; i < c.pictures; ++i) {
      const V::tagSplashImage& p = const_cast<UI::ChartDataArray<V::tagSplashImage>&>(places)[i];
      // Compared byte for byte, so every field of a placement has to match, the last one included.
      EXPECT_EQ(0, std::memcmp(&expected[i], &p, sizeof p)) << c.edition << " placement " << i;
    }
    if (c.pictures == 3) {
      EXPECT_EQ(Home() + "oem/loadingcch.png", splash->GetImageList()->GetPath(2));
    }
    ASSERT_NE(nullptr, splash->GetImagePaint());
    EXPECT_EQ("LOGON_IMAGE", splash->GetImagePaint()->GetName());
  }

  // The fields are checked on the splash left by the last Show ("ZUV").
  V::CDialogLogonSplash* splash = V::CDialogLogonSplash::Current();
  UI::Control::SingleControl* user = splash->GetUserEdit();
  UI::Control::SingleControl* password = splash->GetPasswordEdit();
  UI::Control::SingleControl* status = splash->GetStatusControl();
  ASSERT_TRUE(user && password && status);
  EXPECT_EQ(100u, user->GetId());
  EXPECT_EQ(101u, password->GetId());
  // The user field shows the fixture's account but is disabled, as is the password field.
  EXPECT_EQ(account_, user->GetWindowTextW());
  EXPECT_FALSE(user->IsWindowEnabled());
  EXPECT_FALSE(password->IsWindowEnabled());
  EXPECT_TRUE(password->IsPasswordMode());
  EXPECT_FALSE(user->IsPasswordMode());
  EXPECT_EQ(0xB4A192u, user->GetTextColor());
  RECT r = password->GetRect();
  EXPECT_EQ(427, r.left);
  EXPECT_EQ(159, r.top);
  EXPECT_EQ(263, r.right - r.left);
  r = status->GetRect();
  EXPECT_EQ(465, r.left);
  EXPECT_EQ(366, r.top);
  EXPECT_EQ(UI::Control::CA_CENTER, status->GetAlign());
  ASSERT_NE(nullptr, status->GetFont());

  // The status control displays exactly the text set through SetLogonSplashText.
  V::SetLogonSplashText("正在加载模块");
  EXPECT_EQ("正在加载模块", status->GetWindowTextW());
}

TEST_F(SplashFixture, DrawnPictureShowsBackgroundCoverAndLoadingPicture) {
  if (!UI::ChartRenderAvailable()) GTEST_SKIP() << "built without the renderer";
  // COLORREF is 0x00BBGGRR, while the snapshot pixels read back as 0xAARRGGBB, so MakeRGB(200,0,0)
  // appears as 0xFFC80000.
  WritePicture("oem/logonBG2.png", 72, 41, MakeRGB(0, 0, 200));
  WritePicture("locache/config/cover.png", 40, 41, MakeRGB(200, 0, 0));
  WritePicture("oem/loadingcch.png", 19, 4, MakeRGB(0, 200, 0));
  // keepCover 1 with "ZUV", so all three pictures are drawn.
  V::CDialogLogonSplash* splash = Show(1, "ZUV");
  V::SetLogonSplashText("正在登录");
  std::string png = Home() + "splash.png", error;
  ASSERT_TRUE(splash->SaveSnapshot(png, &error)) << error;
  UI::RenderedImage image;
  ASSERT_TRUE(UI::LoadPngImage(png, image));
  ASSERT_EQ(720, image.width);
  ASSERT_EQ(410, image.height);
  // The cover is only 40 x 41 but is drawn stretched to its 394-pixel-wide placement, so x = 100
  // falls inside it.
  EXPECT_EQ(0xFFC80000u, image.At(100, 30));   // cover, stretched over the left 394 pixels
  EXPECT_EQ(0xFF0000C8u, image.At(420, 30));   // background picture
  // (470, 275) lies inside the loading placement, which spans x 462 to 652 and y 270 to 310.
  EXPECT_EQ(0xFF00C800u, image.At(470, 275));  // loading picture
}

// The pictures the installation ships: the splash draws the dark brand panel on
// the left and its account fields on the light panel on the right; the exit dialog
// and the message box find their pictures in the same folder.
TEST_F(SplashFixture, ShippedShellPicturesFillTheSplashAndTheDialogs) {
  if (!UI::ChartRenderAvailable()) GTEST_SKIP() << "built without the renderer";
  std::string error;
  // The shipped pictures are written into the oem folder, and their sizes are checked before the
  // splash uses them.
  ASSERT_TRUE(UI::WriteShellResourceImages(Home() + "oem", &error)) << error;
  struct Shipped {
    const char* name;
    int w, h;
  };
  for (const Shipped& f :
       {Shipped{"logonBG2.png", 720, 410}, Shipped{"loadingcch.png", 190, 40}, Shipped{"exitclose.png", 20, 20},
        Shipped{"exitclosesel.png", 20, 20}, Shipped{"ask.png", 42, 42}, Shipped{"exitline.png", 360, 1},
        Shipped{"warning.png", 42, 42}}) {
    UI::RenderedImage picture;
    ASSERT_TRUE(UI::LoadPngImage(Home() + "oem/" + f.name, picture)) << f.name;
    EXPECT_EQ(f.w, picture.width) << f.name;
    EXPECT_EQ(f.h, picture.height) << f.name;
  }
  __logon_account__ = "analyst01";
  V::CDialogLogonSplash* splash = Show(0, "");
  V::SetLogonSplashText("正在登录");
  std::string png = Home() + "splash.png";
  ASSERT_TRUE(splash->SaveSnapshot(png, &error)) << error;
  UI::RenderedImage image;
  ASSERT_TRUE(UI::LoadPngImage(png, image));
  std::string bytes;
  // When KEEP_SPLASH names a path, the snapshot is copied there for inspection.
  if (const char* keep = getenv("KEEP_SPLASH"); keep && Quillon::Path::ReadFile(png, bytes))
    Quillon::Path::WriteFileAtomic(keep, bytes);
  // Sums the three colour channels, giving 0 to 765; below 200 counts as dark and above 700 as
  // light.
  auto brightness = [&](int x, int y) {
    uint32_t c = image.At(x, y);
    return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
  };
  EXPECT_LT(brightness(20, 20), 200);    // brand panel
  EXPECT_GT(brightness(700, 300), 700);  // field panel
  // The status line is drawn on the light panel: dark pixels in its box.
  int dark = 0;
  // The box spans the status control's left and top from the first test plus the loading picture's
  // 190 width; more than 20 pixels below 650 shows that text was drawn.
  for (int y = 366; y < 403; ++y)
    for (int x = 465; x < 655; ++x) dark += brightness(x, y) < 650;
  EXPECT_GT(dark, 20);
  // The account global is reset here because the fixture's TearDown clears only the group.
  __logon_account__.clear();
}

TEST_F(SplashFixture, WithoutPicturesOnlyTheBackgroundColourIsDrawn) {
  if (!UI::ChartRenderAvailable()) GTEST_SKIP() << "built without the renderer";
  V::CDialogLogonSplash* splash = Show(0, "");
  std::string png = Home() + "splash.png";
  ASSERT_TRUE(splash->SaveSnapshot(png));
  UI::RenderedImage image;
  ASSERT_TRUE(UI::LoadPngImage(png, image));
  // With no pictures in the oem folder only the fill colour is drawn, so any pixel gives
  // 0xFFFAFAFA.
  EXPECT_EQ(0xFFFAFAFAu, image.At(100, 30));
}

TEST_F(SplashFixture, CoverHandOver) {
  struct Case {
    const char* group;
    int keepCover;
    bool tempExists;
    const char* cover;  // content of cover.png afterwards, nullptr when deleted
  };
  const Case cases[] = {
      {"default", 1, true, nullptr}, {"DeFault", 1, true, nullptr}, {"", 1, true, nullptr},
      {"研究部", 0, true, nullptr},  {"研究部", 1, true, "new"},    {"研究部", 1, false, "old"},
  };
  for (const Case& c : cases) {
    __logon_group__ = c.group;
    // Both files are reset on each pass so no case depends on the one before.
    WriteHomeFile("locache/config/cover.png", "old");
    std::remove((Home() + "locache/config/temp_cover.png").c_str());
    if (c.tempExists) WriteHomeFile("locache/config/temp_cover.png", "new");
    V::CDialogLogonSplash* splash = Show(c.keepCover, "");
    HandOver();
    EXPECT_FALSE(IsWindowVisible(splash->m_hWnd));
    std::string what = std::string(c.group) + "/" + std::to_string(c.keepCover) + (c.tempExists ? "/temp" : "");
    if (c.cover)
      EXPECT_EQ(c.cover, ReadHomeFile("locache/config/cover.png")) << what;
    else
      EXPECT_FALSE(Quillon::Path::Exists(Home() + "locache/config/cover.png")) << what;
    if (c.tempExists) {
      EXPECT_EQ("new", ReadHomeFile("locache/config/temp_cover.png")) << what;
    }
    // Drops the splash so the next case's Show builds a new one.
    V::Uninitialize();
  }
}

TEST_F(SplashFixture, NoSplashNoCoverChange) {
  __logon_group__ = "default";
  WriteHomeFile("locache/config/cover.png", "old");
  // No splash was shown, so the hand-over leaves cover.png alone even for the default group.
  HandOver();
  EXPECT_EQ("old", ReadHomeFile("locache/config/cover.png"));
}

}  // namespace
