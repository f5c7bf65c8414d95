// The analysis panel and the company analysis module: layout arithmetic, page
// choice by label, the block -> download -> completion -> picture cycle against the
// sample services, the cut of the store's back-pointers and the rendered page.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ORBDataAnalysis.h"
#include "analysis/ORBDataAnalysisPanel.h"
#include "host/ChartRender.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "navigation/NaviTreeView.h"
#include "quotes/GlobalHQData.h"
#include "services/SampleServices.h"
#include "services/endpoints/MenuCatalog.h"
#include "support/ImagePixels.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Host::MessageLoop;
using V::DataAnalysis::ORBDataAnalysis;

namespace {

// Twelve companies; MakeBlock takes the first n of them, so no block here holds more than 12.
const std::vector<std::pair<const char*, const char*>> kCompanies = {
    {"600519.sh", "贵州茅台"}, {"000858.sz", "五粮液"},   {"601318.sh", "中国平安"}, {"600036.sh", "招商银行"},
    {"000333.sz", "美的集团"}, {"000651.sz", "格力电器"}, {"600030.sh", "中信证券"}, {"601166.sh", "兴业银行"},
    {"000001.sz", "平安银行"}, {"600000.sh", "浦发银行"}, {"600276.sh", "恒瑞医药"}, {"002415.sz", "海康威视"},
};

// n above 12 is capped by the i < size check; every block gets the code B01 and the given name.
std::shared_ptr<HQ::StockList> MakeBlock(size_t n, const char* name = "银行") {
  auto block = std::make_shared<HQ::StockList>();
  block->SetCode("B01");
  block->SetName(name);
  for (size_t i = 0; i < n && i < kCompanies.size(); ++i) block->AddStock(kCompanies[i].first, kCompanies[i].second);
  return block;
}

// Reads the four edge attributes of a named extend paint into a RECT, as the paint stores them;
// the layout test shows that right and bottom can be negative.
RECT ExtendRect(V::DataAnalysis::ORBDataAnalysis* m, const char* name) {
  Quillon::UI::IExtendPainting* e = m->GetExtend(name);
  int l = 0, t = 0, r = 0, b = 0;
  e->GetAttribute("Chart_Extend_Left", l);
  e->GetAttribute("Chart_Extend_Top", t);
  e->GetAttribute("Chart_Extend_Right", r);
  e->GetAttribute("Chart_Extend_bottom", b);
  RECT rc;
  rc.left = l;
  rc.top = t;
  rc.right = r;
  rc.bottom = b;
  return rc;
}

// Each test gets a 1600 x 900 general analysis module whose store is pointed at the sample
// services.
class AnalysisModuleTest : public verdan_test::ServicesFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, 1600, 900, FALSE);
    module_ = dynamic_cast<ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_DataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_->BaseUrl());
    MoveWindow(module_->GetSafeHwnd(), 0, 0, 1600, 900, TRUE);
    module_->OnSize(0, 1600, 900);
  }
  void TearDown() override {
    // A test that destroys the module itself sets module_ to null first, so DestroyModule runs
    // only once.
    if (module_) Quillon::Host::DestroyModule(module_);
    module_ = nullptr;
    DestroyWindow(parent_);
    HostFixture::TearDown();
  }

  // Posts a block as the navigation side does and runs until the page has drawn
  // the completed download.
  bool LoadBlock(const std::shared_ptr<HQ::StockList>& block) {
    PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(block.get()), 0);
    MessageLoop::Instance().RunUntilIdle();
    return WaitCompleted();
  }
  // Completion needs both the download to end and the splash to be off; after 30 s RunUntil gives
  // false.
  bool WaitCompleted() {
    return MessageLoop::Instance().RunUntil(
        [this] { return !module_->GetData()->IsDownloading() && !module_->GetChart()->IsSplashEnabled(); },
        std::chrono::seconds(30));
  }
  // v starts at -1 and is returned unchanged if the frame does not fill it.
  int FrameInt(Quillon::UI::IFramePainting* f, const char* name) {
    int v = -1;
    f->GetAttribute(name, v);
    return v;
  }

  HWND parent_ = nullptr;
  ORBDataAnalysis* module_ = nullptr;
};

// ---- layout ----

TEST_F(AnalysisModuleTest, OnSizeLaysOutBorderScrollBarListAndVisiblePoints) {
  // Worked: 900 high gives d = (900 - 259) / 2 = 320, so the border bottom is 379, the scroll bar
  // top 520 and the list top 579; 1600 wide gives (1600 - 266) / 134 = 9 points, and 100 high
  // gives -159 / 2 = -79.
  struct Case {
    int w, h;
    int d;        // (h - 259) / 2, truncated toward zero
    int visible;  // (w - 266) / 134, never below 0
  };
  const Case cases[] = {
      {1600, 900, 320, 9}, {1200, 700, 220, 6}, {400, 259, 0, 1},
      {266, 500, 120, 0},  {200, 100, -79, 0},  {399, 261, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // The same module is resized for each case; every expected value depends only on that case's
    // size.
    module_->OnSize(0, c.w, c.h);
    RECT border = module_->GetChart()->GetBorder();
    // The left, top and right edges stay fixed; only the bottom edge and the tops of the controls
    // below move with d.
    EXPECT_EQ(border.left, 192);
    EXPECT_EQ(border.top, 200);
    EXPECT_EQ(border.right, 74);
    EXPECT_EQ(border.bottom, c.d + 59);
    RECT sb = ExtendRect(module_, "SCROLLBAR_HORIZONTAL_OFFSET_STOCK");
    EXPECT_EQ(sb.left, 192);
    EXPECT_EQ(sb.top, c.d + 200);
    EXPECT_EQ(sb.right, -74);
    EXPECT_EQ(sb.bottom, 59);
    RECT list = ExtendRect(module_, "CHART_EXTEND_MULTILINE_LIST");
    EXPECT_EQ(list.left, 20);
    EXPECT_EQ(list.top, c.d + 259);
    EXPECT_EQ(list.right, -74);
    EXPECT_EQ(list.bottom, -10);
    RECT split = ExtendRect(module_, "CHART_EXTEND_SPLIT_LINE");
    EXPECT_EQ(split.left, 1);
    EXPECT_EQ(split.right, 1);
    EXPECT_EQ(module_->GetScrollBar().visible, c.visible);
    // The free VisibleXPoints gives the same count as the module's scroll bar for every case.
    EXPECT_EQ(V::DataAnalysis::VisibleXPoints(c.w), c.visible);
  }
}

TEST_F(AnalysisModuleTest, ScrollBarShownOnlyWhenTheBlockHasMoreCompaniesThanPoints) {
  // 9 companies fit the 9 points of a 1600-wide page, so the bar is hidden with max position 1; 12
  // companies give max position 4 = 12 - 9 + 1.
  ASSERT_TRUE(LoadBlock(MakeBlock(9)));  // 9 companies, 9 points at 1600 wide
  Quillon::UI::IExtendPainting* sb = module_->GetExtend("SCROLLBAR_HORIZONTAL_OFFSET_STOCK");
  EXPECT_FALSE(sb->IsVisible());
  int maxPos = -1;
  sb->GetAttribute("Chart_Extend_Scrollbar_Max_Pos", maxPos);
  EXPECT_EQ(maxPos, 1);
  ASSERT_TRUE(LoadBlock(MakeBlock(12)));
  EXPECT_TRUE(sb->IsVisible());
  sb->GetAttribute("Chart_Extend_Scrollbar_Max_Pos", maxPos);
  EXPECT_EQ(maxPos, 4);

  // The scroll message moves the first point: the chart and the list follow.
  SendMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgChartScroll, reinterpret_cast<WPARAM>(sb), 2);
  EXPECT_EQ(module_->GetScrollBar().position, 2);
  EXPECT_EQ(module_->GetListData().GetFirstPosition(), 2);
  EXPECT_EQ(module_->GetExtend("CHART_EXTEND_MULTILINE_LIST")->GetColumnCaption(1), module_->GetData()->GetRowName(2));
  // A position past the last page is held at the last page.
  SendMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgChartScroll, reinterpret_cast<WPARAM>(sb), 50);
  EXPECT_EQ(module_->GetScrollBar().position, 3);
  // The scroll message of another paint changes nothing.
  SendMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgChartScroll,
              reinterpret_cast<WPARAM>(module_->GetExtend("MENU_LIST")), 0);
  EXPECT_EQ(module_->GetScrollBar().position, 3);
}

// ---- messages ----

TEST_F(AnalysisModuleTest, NewBlockDownloadsCompletesAndStartsThePictureTimer) {
  auto block = MakeBlock(6);
  // Setting a code before the block arrives asks for a picture once the download completes.
  module_->GetRequestList()->SetCode("valuation_chart");
  ASSERT_TRUE(LoadBlock(block));
  auto data = module_->GetData();
  ASSERT_EQ(data->GetRowCount(), 6);
  // The request list takes the block's name.
  EXPECT_EQ(module_->GetRequestList()->GetName(), "银行");
  // A new block lands on this module's default page.
  EXPECT_EQ(module_->GetCurrentMenu(), "市值溢价分析");
  // Ranked by the first selected indicator (market value), largest first.
  const auto& charts = module_->GetCharts();
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0]->index->name, "市值");
  EXPECT_EQ(charts[0]->count, 6);
  // Each row's value in the first indicator column is at least the next row's, so the rows are in
  // descending order.
  for (int k = 1; k < 6; ++k)
    EXPECT_GE(data->GetCellValue(k - 1, charts[0]->index->column), data->GetCellValue(k, charts[0]->index->column));
  // The third chart is drawn in the second frame.
  EXPECT_TRUE(charts[2]->secondFrame);
  // Both frames show 9 points, the width-derived count, although only 6 companies are loaded.
  EXPECT_EQ(FrameInt(module_->GetMainFrame(), "Frame_XPoint_Count"), 9);
  EXPECT_EQ(FrameInt(module_->GetSecondFrame(), "Frame_XPoint_Count"), 9);
  // Bars start at the zero line; the main range covers both bar series.
  const double* y = module_->GetYRange();
  // y[0] is the top and y[1] the bottom of the range; y[1] ≤ 0 keeps the zero line on the chart.
  EXPECT_LE(y[1], 0.0);
  EXPECT_GE(y[0], std::max(charts[0]->high, charts[1]->high));
  // One list row per chart.
  EXPECT_EQ(module_->GetListData().GetRowCount(), 3);
  EXPECT_TRUE(HasLineContaining("[VirtualData::CreateDownloadPostData] Sort by index"));

  // The requested picture is saved under its name 500 ms after the completion.
  const std::string picture = Home() + "locache/valuation_chart.png";
  EXPECT_FALSE(Quillon::Path::Exists(picture));
  // The clock is moved by hand: at 499 ms nothing is saved, at 500 ms the picture is written and
  // the code emptied.
  MessageLoop::Instance().AdvanceClock(499);
  EXPECT_FALSE(Quillon::Path::Exists(picture));
  MessageLoop::Instance().AdvanceClock(1);
  EXPECT_TRUE(Quillon::Path::Exists(picture));
  EXPECT_TRUE(module_->GetRequestList()->GetCode().empty());
}

TEST_F(AnalysisModuleTest, CompletionWithoutARequestedPictureStartsNoTimer) {
  ASSERT_TRUE(LoadBlock(MakeBlock(3)));
  // No code was set, so even after 1000 ms no picture is saved under the default name.
  MessageLoop::Instance().AdvanceClock(1000);
  EXPECT_FALSE(Quillon::Path::Exists(Home() + "locache/dataanalysis.png"));
}

TEST_F(AnalysisModuleTest, BlockArrivingDuringADownloadIsIgnored) {
  auto first = MakeBlock(4, "第一");
  auto second = MakeBlock(8, "第二");
  HWND w = module_->GetSafeHwnd();
  // Both messages are posted before either runs; the second arrives while the first block
  // downloads and is dropped.
  PostMessage(w, V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(first.get()), 0);
  PostMessage(w, V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(second.get()), 0);
  MessageLoop::Instance().RunUntilIdle();
  ASSERT_TRUE(WaitCompleted());
  EXPECT_EQ(module_->GetData()->GetRowCount(), 4);
  EXPECT_EQ(module_->GetRequestList()->GetName(), "第一");
}

TEST_F(AnalysisModuleTest, EmptyBlockClearsThePointsAndRequestsNothing) {
  ASSERT_TRUE(LoadBlock(MakeBlock(5)));
  auto empty = MakeBlock(0);
  // An empty block starts no download, so RunUntilIdle is enough and there is nothing to wait for.
  PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(empty.get()), 0);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_FALSE(module_->GetData()->IsDownloading());
  EXPECT_EQ(module_->GetData()->GetRowCount(), 0);
  // With no companies the point count is 0 and not the width-derived 9.
  EXPECT_EQ(FrameInt(module_->GetMainFrame(), "Frame_XPoint_Count"), 0);
  EXPECT_EQ(FrameInt(module_->GetSecondFrame(), "Frame_XPoint_Count"), 0);
  EXPECT_FALSE(module_->GetExtend("SCROLLBAR_HORIZONTAL_OFFSET_STOCK")->IsVisible());
}

TEST_F(AnalysisModuleTest, MenuAndLabelClicksSwitchPagesAndSelection) {
  ASSERT_TRUE(LoadBlock(MakeBlock(4)));
  Quillon::UI::IExtendPainting* menu = module_->GetExtend("MENU_LIST");
  // lParam 2 picks the third menu entry.
  SendMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgChartExtendClick, reinterpret_cast<WPARAM>(menu), 2);
  ASSERT_TRUE(WaitCompleted());
  EXPECT_EQ(module_->GetCurrentMenu(), "收益率分析");
  EXPECT_EQ(module_->GetTitleStatic()->GetWindowTextW(), "行业收益率分析(深沪、新三板)");
  int sel = -1;
  menu->GetAttribute("CE_MenuList_SelMenuIndex", sel);
  EXPECT_EQ(sel, 2);

  // Single choice on this page: picking a label replaces the selection.
  Quillon::UI::IExtendPainting* labels = module_->GetExtend("INDEX_LABEL_LIST");
  // On this page labels are single choice: clicking index 3 leaves exactly one label selected,
  // index 3.
  SendMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgChartExtendClick, reinterpret_cast<WPARAM>(labels), 3);
  ASSERT_TRUE(WaitCompleted());
  int selected = 0;
  for (const auto& index : module_->GetData()->GetIndexes()) selected += index->selected;
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(module_->GetData()->GetIndexes()[3]->selected, 1);

  // SelectMenuItem by label; the current entry again does nothing.
  module_->SelectMenuItem("市场倍数分析");
  ASSERT_TRUE(WaitCompleted());
  EXPECT_EQ(module_->GetCurrentMenu(), "市场倍数分析");
  EXPECT_EQ(module_->GetData()->GetIndexes().size(), 6u);
  // Free choice here: a click toggles one label only.
  SendMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgChartExtendClick, reinterpret_cast<WPARAM>(labels), 0);
  selected = 0;
  for (const auto& index : module_->GetData()->GetIndexes()) selected += index->selected;
  EXPECT_EQ(selected, 5);
  // After these page switches the request list's name is empty.
  EXPECT_TRUE(module_->GetRequestList()->GetName().empty());
}

TEST_F(AnalysisModuleTest, LateCompletionAfterTheModuleIsGoneReachesNoWindow) {
  auto block = MakeBlock(8);
  PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(block.get()), 0);
  MessageLoop::Instance().RunUntilIdle();
  // Holding the shared store keeps it alive after the module is destroyed.
  V::DataAnalysis::VirtualDataPtr store = module_->GetData();
  ASSERT_TRUE(store->IsDownloading());
  HWND window = module_->GetSafeHwnd();
  // Destroying the module mid-download empties the store's owner and window pointers, so
  // completion has no module or window to reach.
  Quillon::Host::DestroyModule(module_);
  module_ = nullptr;
  EXPECT_EQ(store->GetOwner(), nullptr);
  EXPECT_EQ(store->GetWindow(), nullptr);
  // The download runs to its end with no module present.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return !store->IsDownloading(); }, std::chrono::seconds(30)));
  // WaitAll finishes the pool's tasks and RunUntilIdle then drains whatever they posted, before
  // the window is checked as gone.
  Quillon::Host::TaskPool::WaitAll();
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_FALSE(IsWindow(window));
  // Replies were still parsed into the store.
  int valid = 0;
  for (int i = 0; i < store->GetRowCount(); ++i)
    for (const auto& index : store->GetIndexes()) {
      auto cell = store->GetCell(i, index->column);
      valid += cell && !cell->invalid;
    }
  EXPECT_GT(valid, 0);
}

// ---- the workspace's current list (go-to-analysis) ----

// A go-to-analysis request as the left frame leaves it in the quote context: the
// menu label as name, the picture as code, the security and its industry.
std::shared_ptr<HQ::StockList> GoToRequest(const char* label, const char* picture) {
  // The name carries the menu label and the code the picture name; SetValue adds the security and
  // its industry.
  auto list = std::make_shared<HQ::StockList>();
  list->SetName(label);
  list->SetCode(picture);
  list->AddStock("600036.sh", "招商银行");
  for (const auto& kv : std::vector<std::pair<const char*, const char*>>{{"symbol", "600036.sh"},
                                                                         {"stockname", "招商银行"},
                                                                         {"industry", "I01"},
                                                                         {"industryname", "银行"},
                                                                         {"cid", ""}})
    list->SetValue(kv.first, kv.second);
  return list;
}

// The current list is process-wide, so the destructor resets it even when an ASSERT leaves the
// test early.
struct CurrentListReset {
  ~CurrentListReset() { V::GlobalHQData::GetInstance()->SetCurrentList(nullptr); }
};

TEST_F(AnalysisModuleTest, GoToRequestOn26102OpensTheLabelledPageAndUploadsItsPicture) {
  CurrentListReset reset;
  // The request names the 收益率分析 page and the picture goto_yield.
  V::GlobalHQData::GetInstance()->SetCurrentList(GoToRequest("收益率分析", "goto_yield"));
  PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgWorkspaceStockChanged, 0, 0);
  MessageLoop::Instance().RunUntilIdle();
  ASSERT_TRUE(WaitCompleted());
  EXPECT_EQ(module_->GetCurrentMenu(), "收益率分析");
  int sel = -1;
  module_->GetExtend("MENU_LIST")->GetAttribute("CE_MenuList_SelMenuIndex", sel);
  // The menu shows index 2, the same entry a click on 收益率分析 selects.
  EXPECT_EQ(sel, 2);
  // The block is the request's single security.
  ASSERT_EQ(module_->GetData()->GetRowCount(), 1);
  EXPECT_EQ(module_->GetData()->GetRowCode(0), "600036.sh");
  EXPECT_TRUE(module_->GetRequestList()->GetName().empty());

  // The picture is saved under the requested name and uploaded.
  MessageLoop::Instance().AdvanceClock(500);
  EXPECT_TRUE(Quillon::Path::Exists(Home() + "locache/goto_yield.png"));
  EXPECT_TRUE(module_->GetRequestList()->GetCode().empty());
  ASSERT_TRUE(MessageLoop::Instance().RunUntil(
      [this] { return HasLineContaining("[ORBDataAnalysis::UploadImage] upload image success. imgUrl="); },
      std::chrono::seconds(30)));

  // The request is used once: the next notification finds the page's own block
  // and neither reloads it nor saves another picture.
  PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgWorkspaceStockChanged, 0, 0);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_FALSE(module_->GetData()->IsDownloading());
  EXPECT_TRUE(module_->GetRequestList()->GetCode().empty());
}

TEST_F(AnalysisModuleTest, GoToRequestWaitingAtCreationSetsPageAndIndustryTitle) {
  CurrentListReset reset;
  MessageLoop::Instance().RunUntilIdle();  // the fixture's page has looked at the empty context
  V::GlobalHQData::GetInstance()->SetCurrentList(GoToRequest("能力效率指标", ""));
  // A module of another type is created after the request is in place and takes it during
  // creation, with no message sent.
  auto* op = dynamic_cast<ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_OperDataAnalysis_", parent_));
  ASSERT_NE(op, nullptr);
  op->GetData()->SetApiBase(services_->BaseUrl());
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(
      MessageLoop::Instance().RunUntil([op] { return !op->GetData()->IsDownloading(); }, std::chrono::seconds(30)));
  EXPECT_EQ(op->GetCurrentMenu(), "能力效率指标");
  // The title is built from the industry name 银行, and both the chart title and the title label
  // carry it.
  EXPECT_EQ(op->GetChartTitle(), "行业银行(深沪、新三板)");
  EXPECT_EQ(op->GetTitleStatic()->GetWindowTextW(), "行业银行(深沪、新三板)");
  // The picture code is empty, so nothing waits to be saved.
  EXPECT_EQ(op->GetData()->GetRowCount(), 1);
  Quillon::Host::DestroyModule(op);
}

TEST_F(AnalysisModuleTest, BlockRecordedByAnotherPageIsNotTakenAtCreation) {
  CurrentListReset reset;
  auto recorded = MakeBlock(3);
  // A block marked with mode "code" is left alone by a new module, which keeps zero rows and its
  // default page.
  recorded->SetValue("mode", "code");
  // The fixture's module looks at the context before the block is placed, so only the new module
  // meets it.
  MessageLoop::Instance().RunUntilIdle();
  V::GlobalHQData::GetInstance()->SetCurrentList(recorded);
  auto* other = dynamic_cast<ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_DataAnalysis_", parent_));
  ASSERT_NE(other, nullptr);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(other->GetData()->GetRowCount(), 0);
  EXPECT_EQ(other->GetCurrentMenu(), "市值溢价分析");
  Quillon::Host::DestroyModule(other);
}

// ---- failed download ----

TEST_F(AnalysisModuleTest, FailedDownloadShowsTheEmptyStateInsteadOfAxes) {
  // Every request answers 404.
  module_->GetData()->SetApiBase(services_->BaseUrl() + "/nowhere");
  // Four companies give two requests, both 404, so DownloadFailed is true; LoadBlock still
  // succeeds because the download ends.
  ASSERT_TRUE(LoadBlock(MakeBlock(4)));
  auto data = module_->GetData();
  EXPECT_EQ(data->GetTotal(), 2);
  EXPECT_EQ(data->GetFailed(), 2);
  EXPECT_TRUE(data->DownloadFailed());
  // A failed download hides the main frame and shows the empty-state label.
  EXPECT_FALSE(module_->GetMainFrame()->IsVisible());
  EXPECT_TRUE(module_->GetEmptyStatic()->IsWindowVisible());
  EXPECT_EQ(module_->GetEmptyStatic()->GetWindowTextW(), "数据下载失败，请稍后重试");

  // The next block's download succeeds: the chart comes back.
  module_->GetData()->SetApiBase(services_->BaseUrl());
  ASSERT_TRUE(LoadBlock(MakeBlock(5)));
  EXPECT_EQ(data->GetFailed(), 0);
  EXPECT_TRUE(module_->GetMainFrame()->IsVisible());
  EXPECT_FALSE(module_->GetEmptyStatic()->IsWindowVisible());
}

// ---- picture ----

TEST_F(AnalysisModuleTest, RenderedPageShowsSeriesInTheChartArea) {
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "renderer not built";
  // Nine companies fill the 9 visible points of the 1600-wide page.
  ASSERT_TRUE(LoadBlock(MakeBlock(9)));
  const std::string path = Home() + "page.png";
  std::string error;
  ASSERT_TRUE(module_->SavePicture(path, &error)) << error;
  Quillon::UI::RenderedImage image;
  ASSERT_TRUE(Quillon::UI::LoadPngImage(path, image));
  EXPECT_EQ(image.width, 1600);
  EXPECT_EQ(image.height, 900);
  // Plot area: left 192, top 200, right 1600 - 74, bottom 900 - (320 + 59).
  EXPECT_GT(verdan_test::CountPixels(image, 193, 201, 1525, 520, verdan_test::NotWhite), 20000);
  // The market-value bars (COLORREF 0xD59B5A): blue well above red.
  EXPECT_GT(verdan_test::CountPixels(image, 193, 201, 1525, 520, verdan_test::BlueDominant), 2000);
}

// ---- panel ----

// Every analysis entry of the sample menus opens, by its label, the module its
// workspace names.
void CheckAnalysisEntries(const std::vector<Quillon::Services::MenuNode>& nodes, int& checked) {
  // Walks the menu tree depth first; type 3 marks an analysis entry, whose target is the module id
  // its label must choose.
  for (const auto& node : nodes) {
    if (node.type == 3) {
      SCOPED_TRACE(node.name);
      EXPECT_EQ(V::ORBDataAnalysisPanel::ChoosePage(node.name).id, node.target);
      ++checked;
    }
    CheckAnalysisEntries(node.children, checked);
  }
}

TEST(AnalysisPanelTest, SampleMenuEntriesOpenThePagesTheirLabelsName) {
  int checked = 0;
  // Both sample menu groups are walked; at least 7 entries shows the walk found analysis entries
  // at all.
  for (const char* group : {"trial", "vip"}) CheckAnalysisEntries(Quillon::Services::MenuForGroup(group), checked);
  EXPECT_GE(checked, 7);
}

TEST(AnalysisPanelTest, PageChosenByLabelWithTheBracketRule) {
  struct Case {
    const char* name;
    const char* id;
    bool competition;
  };
  // A leading "(...)" that closes is stripped, even when empty; an unclosed bracket or one not at
  // the start keeps the whole label, which falls back to the default module; "ipo" matches
  // regardless of case, only 竞争分析 sets competition, the two capital-market labels differ by one
  // character and open different modules, and an empty label gives the default.
  const Case cases[] = {
      {"竞争分析", "_@Tutu_VRN_CompDataAnalysis_", true},
      {"(3)竞争分析", "_@Tutu_VRN_CompDataAnalysis_", true},
      {"(竞争分析", "_@Tutu_VRN_DataAnalysis_", false},
      {"()竞争分析", "_@Tutu_VRN_CompDataAnalysis_", true},
      {"x(3)竞争分析", "_@Tutu_VRN_DataAnalysis_", false},
      {"ipo前景展望", "_@Tutu_VRN_IPODataAnalysis_", false},
      {"(A1)IPO前景展望", "_@Tutu_VRN_IPODataAnalysis_", false},
      {"经营分析", "_@Tutu_VRN_OperDataAnalysis_", false},
      {"资本市场路线", "_@Tutu_VRN_CMRDataAnalysis_", false},
      {"资本市场线", "_@Tutu_VRN_CMLDataAnalysis_", false},
      {"(2)资本市场线", "_@Tutu_VRN_CMLDataAnalysis_", false},
      {"估值分析", "_@Tutu_VRN_DataAnalysis_", false},
      {"", "_@Tutu_VRN_DataAnalysis_", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    V::ORBDataAnalysisPanel::PageChoice page = V::ORBDataAnalysisPanel::ChoosePage(c.name);
    EXPECT_EQ(page.id, c.id);
    EXPECT_EQ(page.competition, c.competition);
  }
}

class AnalysisPanelFixture : public verdan_test::HostFixture {};

TEST_F(AnalysisPanelFixture, PanelHoldsNavigationAt240AndTheNamedModule) {
  // The factory creates by kind; dynamic_cast confirms that the result is the analysis panel.
  ORBPanelContainer* base = ORBPanelCreateFactory::CreateORBPanelContainer(V::ORBDataAnalysisPanel::kKind);
  auto* panel = dynamic_cast<V::ORBDataAnalysisPanel*>(base);
  ASSERT_NE(panel, nullptr);
  RECT rc{};
  rc.right = 1400;
  rc.bottom = 800;
  // The panel window gets a 1400 x 800 area.
  ASSERT_NE(panel->CreateContainerWindow(rc, nullptr, 7), nullptr);
  // The name attribute picks the module to open, while any other attribute is stored and read back
  // unchanged.
  panel->SetAttribute(V::ORBDataAnalysisPanel::kNameAttribute, "(2)估值分析");
  panel->SetAttribute("Other", "x");
  EXPECT_EQ(panel->GetAttributeEx("Other"), "x");
  ASSERT_TRUE(panel->CreatePanelContent({}, 0));
  const auto& slots = panel->GetSlots();
  // Two slots: the analysis module first, then the navigation tree docked with area 1 and flag 2.
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0].id, "_@Tutu_VRN_DataAnalysis_");
  EXPECT_EQ(slots[1].id, "@Verdan_SelfComm_Navi");
  EXPECT_EQ(slots[1].dockArea, 1);
  EXPECT_EQ(slots[1].dockFlag, 2);
  RECT nav{}, mod{};
  GetWindowRect(slots[1].module->GetSafeHwnd(), &nav);
  GetWindowRect(slots[0].module->GetSafeHwnd(), &mod);
  // Navigation takes 240 wide and the module the remaining 1160.
  EXPECT_EQ(nav.right - nav.left, 240);
  EXPECT_EQ(mod.right - mod.left, 1400 - 240);
  auto* module = dynamic_cast<ORBDataAnalysis*>(panel->GetAnalysisModule());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetName(), "(2)估值分析");
  // The window text drops the label's bracketed prefix.
  EXPECT_EQ(module->GetClassificationName(), "岚峰行业分类-沪深|标签分类-沪深");
  EXPECT_EQ(GetWindowText(module->GetSafeHwnd()), "维丹估值分析");
  // Destroyed through the same factory that created it.
  ORBPanelCreateFactory::DestroyORBPanelContainer(base);
}

}  // namespace
