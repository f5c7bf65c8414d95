// Child controls placed in pixels.
#include <gtest/gtest.h>

#include "host/Controls.h"
#include "host/Window.h"

using namespace Quillon::UI;
using namespace Quillon::UI::Control;

namespace {
// Fixture: an 800x600 host window with a window procedure that does nothing becomes the creator's
// parent. The message loop is reset after each test so no window outlives it.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // The expected rectangles below are worked out from this 800x600 client, so changing the size
    // changes every case.
    MoveWindow(parent, 0, 0, 800, 600, FALSE);
    creator.SetParent(parent);
  }
  void TearDown() override { Quillon::Host::MessageLoop::Instance().Reset(); }
  HWND parent = nullptr;
  ControlCreator creator;
};
}  // namespace

TEST_F(ControlsTest, NegativePlacementCountsFromTheRightAndBottom) {
  struct Case {
    int x, y, w, h;
    long left, top, right, bottom;
  };
  // A negative x or y counts from the right or bottom edge, and a negative w or h places the far
  // edge that many pixels in. For example, the date line has x=-200, giving left 800-200=600;
  // y=-70 gives top 600-70=530; w=-20 gives right 800-20=780; h=30 gives bottom 530+30=560.
  const Case cases[] = {
      {184, 136, -20, 30, 184, 136, 780, 166},   // title line to 20 pixels from the right
      {-200, -70, -20, 30, 600, 530, 780, 560},  // date line near the bottom right
      {-100, 22, 80, 22, 700, 22, 780, 44},      // button
      {20, 65, 60, 30, 20, 65, 80, 95},
  };
  for (const Case& c : cases) {
    SingleControl* s = creator.CreateStatic("CHART_EXTEND_STATIC", "选指标", c.x, c.y, c.w, c.h);
    ASSERT_NE(s, nullptr);
    RECT r = s->GetRect();
    EXPECT_EQ(r.left, c.left) << c.x;
    EXPECT_EQ(r.top, c.top) << c.x;
    EXPECT_EQ(r.right, c.right) << c.x;
    EXPECT_EQ(r.bottom, c.bottom) << c.x;
    RECT w;
    // Both the rectangle the control reports and the child window's screen rectangle are checked.
    ASSERT_TRUE(GetWindowRect(s->GetSafeHwnd(), &w));  // the child window was moved there
    EXPECT_EQ(w.left, c.left);
    EXPECT_EQ(w.right, c.right);
  }
}

// After the parent grows to 1000x700, GetRect already reports left 1000-200=800. The child window
// is checked only after RepositionControls, at left 800 and top 700-70=630.
TEST_F(ControlsTest, ControlsFollowTheParentsSize) {
  SingleControl* date = creator.CreateStatic("CHART_EXTEND_STATIC", "", -200, -70, -20, 30);
  MoveWindow(parent, 0, 0, 1000, 700, FALSE);
  EXPECT_EQ(date->GetRect().left, 800);
  creator.RepositionControls();
  RECT w;
  GetWindowRect(date->GetSafeHwnd(), &w);
  EXPECT_EQ(w.left, 800);
  EXPECT_EQ(w.top, 630);
}

TEST_F(ControlsTest, TextFontAndLifetime) {
  UIFont* font = UIFont::Create("微软雅黑", 18, 700);
  SingleControl* title =
      creator.CreateStatic("CHART_EXTEND_STATIC", "行业市值倍数分析", 184, 136, -20, 30, CA_CENTER, font, 0x666666);
  // Two references: the one UIFont::Create returned and the one the control took. Destroying the
  // control brings the count back to 1, and the final Release drops the test's own.
  EXPECT_EQ(font->GetRefCount(), 2);
  EXPECT_EQ(GetWindowText(title->GetSafeHwnd()), "行业市值倍数分析");
  title->SetWindowTextW("截止日期：2019-12-31");
  EXPECT_EQ(title->GetWindowTextW(), "截止日期：2019-12-31");
  EXPECT_EQ(GetWindowText(title->GetSafeHwnd()), "截止日期：2019-12-31");
  EXPECT_EQ(GetParent(title->GetSafeHwnd()), parent);

  // Here 100 is the control id that FindControl looks up; the placement -100, 22, 80, 22 matches
  // the button case above.
  SingleControl* button = creator.CreateButton("CHART_EXTEND_BUTTON", "插入报告", 100, -100, 22, 80, 22);
  EXPECT_EQ(creator.FindControl(100), button);
  EXPECT_EQ(GetChildControls(parent), (std::vector<SingleControl*>{title, button}));

  HWND titleWnd = title->GetSafeHwnd();
  ASSERT_TRUE(creator.DestroyControl(title));
  EXPECT_FALSE(IsWindow(titleWnd));
  EXPECT_EQ(font->GetRefCount(), 1);
  EXPECT_EQ(GetChildControls(parent), (std::vector<SingleControl*>{button}));
  font->Release();
}

// Without SetParent both creators return nullptr instead of a control.
TEST(ControlsNoParentTest, CreationNeedsAParentWindow) {
  ControlCreator creator;
  EXPECT_EQ(creator.CreateStatic("CHART_EXTEND_STATIC", "x", 0, 0, 10, 10), nullptr);
  EXPECT_EQ(creator.CreateButton("CHART_EXTEND_BUTTON", "x", 1, 0, 0, 10, 10), nullptr);
}
