// Pointer and key input of the desktop face, without a display: what lies under a
// point of the window tree and which window messages a press, a double click, the
// wheel and typed text become.
#include <gtest/gtest.h>
#ifdef VERDAN_TEST_HAVE_CAIRO
#include <cairo.h>
#endif

#include <memory>
#include <vector>

#include "host/Chart.h"
#include "host/Controls.h"
#include "host/MDI.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"
#include "browser/BrowserHooks.h"
#include "chart/RenderWindow.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "window/Desktop.h"
#include "window/Geometry.h"

namespace {

namespace UI = Quillon::UI;
namespace Desk = Quillon::Host::Desktop;
using Loop = Quillon::Host::MessageLoop;

struct Msg {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

using window_test::P;
using window_test::R;

// A frame 800 x 600 holding a module window at (100, 50), 400 x 300, whose chart
// container fills it. The module window records what it receives.
class DesktopRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Loop::Instance().Reset();
    root_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, "Root");
    MoveWindow(root_, 0, 0, 800, 600, FALSE);
    ShowWindow(root_, SW_SHOW);
    module_ = Quillon::Host::CreateHostWindow(
        [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
          if (msg == WM_NOTIFY && lp) {
            received_.push_back({msg, wp, (LPARAM) reinterpret_cast<const NMHDR*>(lp)->code});
          } else if (msg != WM_CREATE && msg != WM_SIZE && msg != WM_SHOWWINDOW) {
            received_.push_back({msg, wp, lp});
          }
          return 0;
        },
        root_, "Module");
    MoveWindow(module_, 100, 50, 400, 300, FALSE);
    ShowWindow(module_, SW_SHOW);
    chart_ = std::make_unique<UI::ChartContainer>();
    ASSERT_TRUE(chart_->Create(module_, R(0, 0, 400, 300)));
    view_ = std::make_unique<Desk::DesktopView>(root_);
  }
  void TearDown() override {
    view_.reset();
    chart_.reset();
    Loop::Instance().Reset();
  }

  UI::IExtendPainting* Extend(int type, const char* name, UI::ChartData* data, long l, long t, long r, long b) {
    UI::IExtendPainting* e = chart_->CreateChartExtendPaint(type, name, data);
    e->SetAttribute("Chart_Extend_Left", (int)l);
    e->SetAttribute("Chart_Extend_Top", (int)t);
    e->SetAttribute("Chart_Extend_Right", (int)(r - l));
    e->SetAttribute("Chart_Extend_bottom", (int)(b - t));
    chart_->RecalcLayout();
    return e;
  }

  std::vector<Msg> Run() {
    Loop::Instance().RunUntilIdle();
    std::vector<Msg> out;
    out.swap(received_);
    return out;
  }

  HWND root_ = nullptr;
  HWND module_ = nullptr;
  std::unique_ptr<UI::ChartContainer> chart_;
  std::unique_ptr<Desk::DesktopView> view_;
  std::vector<Msg> received_;
};

TEST_F(DesktopRoutingTest, WindowUnderPointIsTheDeepestShownOne) {
  POINT local{};
  EXPECT_EQ(Desk::WindowAt(root_, P(150, 80), &local), chart_->GetSafeHwnd());
  EXPECT_EQ(local.x, 50);
  EXPECT_EQ(local.y, 30);
  EXPECT_EQ(Desk::WindowAt(root_, P(50, 80), &local), nullptr);  // beside the module: the frame itself
  RECT r{};
  ASSERT_TRUE(Desk::RectInRoot(chart_->GetSafeHwnd(), root_, r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 350);
  ShowWindow(module_, SW_HIDE);
  EXPECT_EQ(Desk::WindowAt(root_, P(150, 80), &local), nullptr);
  EXPECT_FALSE(Desk::IsShownIn(chart_->GetSafeHwnd(), root_));
}

TEST_F(DesktopRoutingTest, PressesOnExtendPaintsBecomeTheirMessages) {
  UI::ChartData labels(64);
  labels.SetCount(3);
  for (int i = 0; i < 3; ++i) labels.SetItemText(i, i == 1 ? "市场倍数分析" : "估值", 63);
  UI::IExtendPainting* labelList = Extend(UI::CHART_EXTEND_LABEL_LIST_TYPE, "LABELS", &labels, 0, 0, 400, 30);
  UI::ChartData rows(64);
  rows.SetCount(4);
  for (int i = 0; i < 4; ++i) rows.SetItemText(i, "行", 63);
  UI::IExtendPainting* left = Extend(10132, "LEFT", &rows, 0, 40, 200, 300);
  left->SetAttribute("CE_FL_Item_Height", 28);

  // The first label, then past the last one: nothing there.
  view_->Press(P(105, 55), 1, 1);
  std::vector<Msg> got = Run();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, Desk::kMsgExtendClick);
  EXPECT_EQ(got[0].wp, reinterpret_cast<WPARAM>(labelList));
  EXPECT_EQ(got[0].lp, 0);
  view_->Press(P(495, 55), 1, 1);
  EXPECT_TRUE(Run().empty());

  // A frame painter: 33840 with the painter's type and the row.
  view_->Press(P(120, 50 + 40 + 28 * 2 + 5), 1, 1);
  got = Run();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, Desk::kMsgChartClick);
  EXPECT_EQ(got[0].wp, (WPARAM)10132);
  EXPECT_EQ(got[0].lp, 2);
  // Below the last row, and a right button: nothing.
  view_->Press(P(120, 50 + 40 + 28 * 5 + 5), 1, 1);
  view_->Press(P(120, 50 + 40 + 5), 3, 1);
  EXPECT_TRUE(Run().empty());
}

TEST_F(DesktopRoutingTest, ListHeaderRowsAndWheel) {
  UI::IExtendPainting* list = Extend(UI::CHART_EXTEND_MULTILINE_LIST_TYPE, "LIST", nullptr, 0, 0, 400, 300);
  list->SetColumnCount(3);
  list->SetColumn(0, "代码", 100);
  list->SetColumn(1, "名称", 100);
  list->SetColumn(2, "营业收入", 150);
  list->SetAttribute("V_List_Count", 40);
  list->SetAttribute("CE_FL_Item_Height", 20);
  UI::ListGeometry g = UI::ListGeometryOf(list);
  ASSERT_EQ(g.headerHeight, 20);

  struct Case {
    POINT at;
    int clicks;
    std::vector<UINT> messages;
    WPARAM firstWp;
  };
  const Case cases[] = {
      {P(100 + 250, 50 + 5), 1, {Desk::kMsgListHeaderClick}, 2},  // header of column 2: sort
      {P(100 + 150, 50 + 20 + 20 * 3 + 5),
       1,
       {Desk::kMsgListRowClick, Desk::kMsgExtendClick, Desk::kMsgListNameClick},
       3},
      {P(100 + 50, 50 + 20 + 5), 1, {Desk::kMsgListRowClick, Desk::kMsgExtendClick}, 0},
      {P(100 + 50, 50 + 20 + 5), 2, {Desk::kMsgListDoubleClick}, reinterpret_cast<WPARAM>(list)},
  };
  for (const Case& c : cases) {
    view_->Press(c.at, 1, c.clicks);
    std::vector<Msg> got = Run();
    ASSERT_EQ(got.size(), c.messages.size()) << c.at.x << "," << c.at.y;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].msg, c.messages[i]);
    EXPECT_EQ(got[0].wp, c.firstWp);
  }

  // The wheel moves the rows three at a time and stops at the last screen.
  view_->Wheel(P(150, 200), 1);
  EXPECT_EQ(list->GetInt("CE_L_DataOffset", 0), 3);
  for (int i = 0; i < 20; ++i) view_->Wheel(P(150, 200), 1);
  int first = 0, shown = 0;
  list->GetVisibleRows(first, shown);
  EXPECT_EQ(first + shown, 40);
  view_->Press(P(100 + 50, 50 + 20 + 5), 1, 1);
  std::vector<Msg> got = Run();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].wp, (WPARAM)first);  // the row under the pointer, after scrolling
  for (int i = 0; i < 20; ++i) view_->Wheel(P(150, 200), -1);
  EXPECT_EQ(list->GetInt("CE_L_DataOffset", -1), 0);
}

TEST_F(DesktopRoutingTest, ScrollBarMovesOneStepTowardThePress) {
  UI::IExtendPainting* bar = Extend(UI::CHART_EXTEND_SCROLLBAR_TYPE, "BAR", nullptr, 0, 280, 400, 300);
  bar->SetAttribute("Chart_Extend_Scrollbar_Max_Pos", 10);
  bar->SetAttribute("Chart_Extend_Scrollbar_Pos", 5);
  view_->Press(P(100 + 395, 50 + 290), 1, 1);
  view_->Press(P(100 + 2, 50 + 290), 1, 1);
  std::vector<Msg> got = Run();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].msg, Desk::kMsgScrollBar);
  EXPECT_EQ(got[0].lp, 6);
  EXPECT_EQ(got[1].lp, 4);
}

TEST_F(DesktopRoutingTest, TreeButtonExpandsAndPressesNotifyTheParent) {
  TavTreeCtrl tree;
  ASSERT_TRUE(tree.Create(TVS_HASBUTTONS, R(0, 0, 300, 200), module_, 0x1001));
  HTREEITEM folder = tree.InsertItem("财务指标");
  HTREEITEM leaf = tree.InsertItem("营业收入", folder);
  ASSERT_FALSE(tree.IsExpanded(folder));
  // On the button of the folder's row: it opens, the parent hears a click.
  view_->Press(P(100 + 5, 50 + 5), 1, 1);
  EXPECT_TRUE(tree.IsExpanded(folder));
  std::vector<Msg> got = Run();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, (UINT)WM_NOTIFY);
  EXPECT_EQ(got[0].lp, NM_CLICK);
  // On the leaf's label (second row): selected; a double click notifies NM_DBLCLK.
  RECT label{};
  ASSERT_TRUE(tree.GetItemRect(leaf, &label, TRUE));
  POINT at = P(100 + (label.left + label.right) / 2, 50 + (label.top + label.bottom) / 2);
  view_->Press(at, 1, 1);
  view_->Press(at, 1, 2);
  EXPECT_EQ(tree.GetSelectedItem(), leaf);
  got = Run();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].lp, NM_DBLCLK);
  EXPECT_EQ(tree.GetLastInputPoint().y, (label.top + label.bottom) / 2);
}

TEST_F(DesktopRoutingTest, ButtonsCommandAndEditsTakeText) {
  UI::Control::ControlCreator controls(module_);
  UI::Control::SingleControl* button = controls.CreateButton("B", "提取数据", 0x3001, 10, 10, 90, 28);
  UI::Control::SingleControl* edit = controls.CreateEdit("E", "", 0x2725, 120, 10, 200, 28);
  ASSERT_TRUE(button && edit);
  view_->Press(P(100 + 20, 50 + 20), 1, 1);
  std::vector<Msg> got = Run();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].msg, (UINT)WM_COMMAND);
  EXPECT_EQ(got[0].wp, (WPARAM)(0x3001 | (Desk::kButtonClickCode << 16)));

  // A button placed on the chart container: its command reaches the container's owner.
  UI::Control::ControlCreator onChart(chart_->GetSafeHwnd());
  ASSERT_TRUE(onChart.CreateButton("B", "数据导出", 0x3007, 10, 250, 90, 28));
  view_->Press(P(100 + 20, 50 + 260), 1, 1);
  got = Run();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wp, (WPARAM)(0x3007 | (Desk::kButtonClickCode << 16)));

  // No focus yet: typing goes nowhere.
  EXPECT_FALSE(view_->Text("x"));
  view_->Press(P(100 + 150, 50 + 20), 1, 1);
  EXPECT_EQ(view_->Focus(), edit);
  EXPECT_TRUE(view_->Text("平安"));
  EXPECT_TRUE(view_->Text("银行"));
  EXPECT_EQ(edit->GetWindowTextW(), "平安银行");
  EXPECT_TRUE(view_->Key(Desk::kKeyBackspace));  // one whole character, not one byte
  EXPECT_EQ(edit->GetWindowTextW(), "平安银");
  EXPECT_FALSE(view_->Text("\t"));
  // Select all (Ctrl+A, a double click): typing replaces the text, Backspace clears it.
  EXPECT_TRUE(view_->Key(Desk::kKeySelectAll));
  EXPECT_TRUE(view_->Text("招商"));
  EXPECT_EQ(edit->GetWindowTextW(), "招商");
  EXPECT_TRUE(view_->Text("银行"));
  EXPECT_EQ(edit->GetWindowTextW(), "招商银行");
  view_->Press(P(100 + 150, 50 + 20), 1, 2);
  EXPECT_TRUE(view_->Key(Desk::kKeyBackspace));
  EXPECT_EQ(edit->GetWindowTextW(), "");
  EXPECT_TRUE(view_->Text("平安银"));
  EXPECT_TRUE(view_->Key(Desk::kKeyEnter));
  got = Run();
  ASSERT_EQ(got.size(), 10u);  // focus, seven changes, then Enter as a command and a key
  EXPECT_EQ(got[0].wp, (WPARAM)(0x2725 | (Desk::kEditFocusCode << 16)));
  EXPECT_EQ(got[1].wp, (WPARAM)(0x2725 | (Desk::kEditChangeCode << 16)));
  EXPECT_EQ(got[8].wp, (WPARAM)(0x2725 | (Desk::kKeyEnter << 16)));
  EXPECT_EQ(got[9].msg, Desk::kMsgEditKeyDown);
  EXPECT_EQ(got[9].lp, Desk::kKeyEnter);
  // A press elsewhere takes the focus away.
  view_->Press(P(100 + 350, 50 + 250), 1, 1);
  EXPECT_EQ(view_->Focus(), nullptr);
}

// A panel whose chart covers only its top part (a list) and whose button lies below
// it: the button is painted with its caption (it showed as an empty bar, since only
// the chart drew its parent's controls, clipped to its own area).
TEST_F(DesktopRoutingTest, ButtonOutsideTheChartOfItsWindowIsPainted) {
#ifndef VERDAN_TEST_HAVE_CAIRO
  GTEST_SKIP() << "built without cairo";
#else
  MoveWindow(chart_->GetSafeHwnd(), 0, 0, 400, 150, FALSE);
  chart_->SizeChange(400, 150);
  UI::Control::ControlCreator controls(module_);
  ASSERT_TRUE(controls.CreateButton("SELF_BLOCK_EDIT", "编辑", 10025, 0, 200, 0, 28));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
  cairo_t* cr = cairo_create(s);
  view_->Paint(cr, R(0, 0, 800, 600));
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int dark = 0;  // caption pixels: clearly darker than the button's light face
  for (int y = 50 + 200 + 4; y < 50 + 228 - 4; ++y)
    for (int x = 100 + 150; x < 100 + 250; ++x) {
      const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
      const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      dark += r + g + b < 3 * 150;
    }
  cairo_surface_destroy(s);
  EXPECT_GT(dark, 15);
#endif
}

TEST(DesktopTabsTest, PressOnATabActivatesItAndOnItsMarkClosesIt) {
  Loop::Instance().Reset();
  {
    TavMDIFrameWnd frame;
    ASSERT_TRUE(frame.Create("Verdan", R(0, 0, 800, 600)));
    ShowWindow(frame.m_hWnd, SW_SHOW);
    HWND strip = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, frame.m_hWnd,
                                                 "TavTabStrip");
    MoveWindow(strip, 0, 40, 600, 30, FALSE);
    ShowWindow(strip, SW_SHOW);
    frame.AddDocument("[沪深行情]", nullptr);
    frame.AddDocument("[财务报表]", nullptr);
    Desk::DesktopView view(frame.m_hWnd, &frame);
    TavMDIChildWnd* activated = nullptr;
    TavMDIChildWnd* closed = nullptr;
    view.OnTabActivate([&](TavMDIChildWnd* d) { activated = d; });
    view.OnTabClose([&](TavMDIChildWnd* d) { closed = d; });
    std::vector<RECT> cells = Desk::TabStrip::Cells({"[沪深行情]", "[财务报表]"}, 600);
    ASSERT_EQ(cells.size(), 2u);
    view.Press(P(cells[0].left + 10, 40 + 10), 1, 1);
    EXPECT_EQ(activated, frame.Documents()[0].get());
    EXPECT_EQ(closed, nullptr);
    view.Press(P(cells[1].right - 8, 40 + 10), 1, 1);
    EXPECT_EQ(closed, frame.Documents()[1].get());
  }
  Loop::Instance().Reset();
}

// More documents than the strip holds at their natural width: the tabs narrow, and
// past the narrowest width the strip shows the run that holds the active tab, so
// the tab a user just opened is always there to see, press and close.
TEST(DesktopTabsTest, TabsThatDoNotFitNarrowAndKeepTheActiveOneShown) {
  struct Case {
    int documents;
    int active;
    bool allShown;
  };
  const Case cases[] = {{3, 2, true}, {7, 6, true}, {12, 11, false}, {12, 3, false}, {12, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.documents << " documents, active " << c.active);
    Loop::Instance().Reset();
    {
      TavMDIFrameWnd frame;
      ASSERT_TRUE(frame.Create("Verdan", R(0, 0, 800, 600)));
      ShowWindow(frame.m_hWnd, SW_SHOW);
      HWND strip = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; },
                                                   frame.m_hWnd, "TavTabStrip");
      MoveWindow(strip, 0, 40, 600, 30, FALSE);
      ShowWindow(strip, SW_SHOW);
      std::vector<std::string> titles;
      for (int i = 0; i < c.documents; ++i) {
        titles.push_back("[(B" + std::to_string(i + 1) + ")通用结果搜索页]");
        frame.AddDocument(titles.back(), nullptr);
      }
      frame.ActivateDocument(frame.Documents()[(size_t)c.active].get());
      std::vector<RECT> cells = Desk::TabStrip::Cells(titles, 600, c.active);
      ASSERT_EQ(cells.size(), titles.size());
      long right = 0;
      int shown = 0;
      for (const RECT& cell : cells) {
        if (cell.right <= cell.left) continue;
        ++shown;
        EXPECT_GE(cell.left, right) << "tabs overlap";
        EXPECT_LE(cell.right, 600) << "a tab runs past the strip";
        EXPECT_GE(cell.right - cell.left, Desk::TabStrip::kMinWidth);
        right = cell.right;
      }
      EXPECT_EQ(shown == c.documents, c.allShown);
      const RECT& on = cells[(size_t)c.active];
      ASSERT_GT(on.right, on.left) << "the active tab is not shown";

      Desk::DesktopView view(frame.m_hWnd, &frame);
      TavMDIChildWnd* activated = nullptr;
      TavMDIChildWnd* closed = nullptr;
      view.OnTabActivate([&](TavMDIChildWnd* d) { activated = d; });
      view.OnTabClose([&](TavMDIChildWnd* d) { closed = d; });
      view.Press(P(on.left + 8, 40 + 10), 1, 1);
      EXPECT_EQ(activated, frame.Documents()[(size_t)c.active].get());
      view.Press(P(on.right - 8, 40 + 10), 1, 1);
      EXPECT_EQ(closed, frame.Documents()[(size_t)c.active].get());
    }
    Loop::Instance().Reset();
  }
}

}  // namespace

namespace {

// The host's browser panel opens the page whose path a workspace module hands over in
// a message-data record; anything else leaves it where it is.
TEST(BrowserPanelTest, OpensThePageOfItsRecordOnly) {
  Loop::Instance().Reset();
  HWND root = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, "Root");
  TavModule9* panel = Quillon::Host::CreateModule(Quillon::Host::kBrowserPanelType, root);
  ASSERT_NE(panel, nullptr);
  auto urlOf = [&] {
    for (const auto& p : Quillon::Host::BrowserPanels())
      if (p.window == panel->GetSafeHwnd()) return p.url;
    return std::string("(no panel)");
  };
  EXPECT_EQ(urlOf(), "");
  // A number that names no record, and a record without a path: nothing opens.
  PostMessage(panel->GetSafeHwnd(), Quillon::Host::kMsgBrowserOpenPage, 987654, 0);
  int id = g_ORBMessageDataChace.GetNewIdentify();
  g_ORBMessageDataChace.AddMessageData(id, "CompetitionPage")->SetKey("page", "other", "x");
  PostMessage(panel->GetSafeHwnd(), Quillon::Host::kMsgBrowserOpenPage, (WPARAM)id, 0);
  Loop::Instance().RunUntilIdle();
  EXPECT_EQ(urlOf(), "");
  id = g_ORBMessageDataChace.GetNewIdentify();
  g_ORBMessageDataChace.AddMessageData(id, "CompetitionPage")->SetKey("page", "path", "/home/u/locache/html/p 1.html");
  PostMessage(panel->GetSafeHwnd(), Quillon::Host::kMsgBrowserOpenPage, (WPARAM)id, 0);
  Loop::Instance().RunUntilIdle();
  EXPECT_EQ(urlOf(), "file:///home/u/locache/html/p%201.html");
  EXPECT_EQ(g_ORBMessageDataChace.PopMessageData(id), nullptr);  // taken once
  Quillon::Host::DestroyModule(panel);
  Loop::Instance().Reset();
}

}  // namespace
