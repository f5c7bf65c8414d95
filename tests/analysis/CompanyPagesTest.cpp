/*
 * Runs the operation analysis module against sample services started once per suite. A recorder
 * wraps two endpoints to keep every request body while the real handler still answers, and tests
 * drain it with Take so each check sees only the requests of its own step. Messages are posted or
 * sent to the module window, and the message loop runs until no download and no splash remain. The
 * menu, borders, label lists, request names, log lines and pixels are then compared with the page
 * table that one test also checks without a module.
 */
#include <algorithm>
// The operation analysis module against the sample services: its menu and pages,
// the requests each page sends (paths and bodies), the four label lists of the
// ability page, the pie page's border, the big-data page reached by label, the
// company-row double click rule and the rendered share page.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/CompanyPages.h"
#include "analysis/OperationDataAnalysis.h"
#include "host/ChartRender.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/ImagePixels.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
using Quillon::Host::MessageLoop;

namespace {

// One captured request: the path its endpoint was registered under and its JSON body.
struct Recorded {
  std::string path;
  Json::Value body;
};

// Wraps the registered endpoints of the paths so that every request body is kept;
// the real handler still answers.
class RequestRecorder {
 public:
  // Every registered endpoint whose path is listed is re-added as a copy. The copy's handler
  // appends the path and body under the mutex before calling the original. The handlers capture
  // this, and the suite deletes the services before the recorder.
  void Attach(Quillon::Services::SampleServices& services, const std::vector<std::string>& paths) {
    for (const auto& e : Quillon::Services::RegisteredEndpoints()) {
      for (const auto& p : paths) {
        if (e.path != p) continue;
        Quillon::Services::Endpoint wrapped = e;
        auto inner = e.handler;
        wrapped.handler = [this, inner, p](const auto& rq, auto& rp, auto& ctx) {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back({p, rq.json});
          }
          inner(rq, rp, ctx);
        };
        services.AddEndpoint(wrapped);
      }
    }
  }
  // Swaps the list out under the lock. It returns everything recorded since the last Take and
  // leaves the recorder empty.
  std::vector<Recorded> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Recorded> out;
    out.swap(seen_);
    return out;
  }

 private:
  // Guards seen_, because requests arrive from the services' worker threads while the test thread
  // calls Take.
  std::mutex mutex_;
  std::vector<Recorded> seen_;
};

const char* const kCodes[] = {"600519.sh", "000858.sz", "601318.sh", "600036.sh", "000333.sz", "000651.sz"};

// Builds a block of the given codes with empty stock names, in the given order.
std::shared_ptr<HQ::StockList> MakeBlock(const std::vector<std::string>& codes) {
  auto block = std::make_shared<HQ::StockList>();
  block->SetCode("B02");
  block->SetName("白酒");
  for (const auto& c : codes) block->AddStock(c, "");
  return block;
}

// The services and the recorder are static, so one server and one set of wrapped endpoints serve
// the whole suite. Each test still gets its own 1400x900 window and module.
class OperationModuleTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() {
    services_ = new Quillon::Services::SampleServices();
    ASSERT_TRUE(services_->Start({}));
    recorder_ = new RequestRecorder();
    recorder_->Attach(*services_, {"/ehr-interface/API/ManagementAnalysis", "/ehr-interface/api/getPowerEfficiency"});
  }
  static void TearDownTestSuite() {
    delete services_;
    delete recorder_;
  }
  void SetUp() override {
    HostFixture::SetUp();
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, 1400, 900, FALSE);
    module_ = dynamic_cast<V::OperationDataAnalysis::ORBDataAnalysis*>(
        Quillon::Host::CreateModule("_@Tutu_VRN_OperDataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_->BaseUrl());
    MoveWindow(module_->GetSafeHwnd(), 0, 0, 1400, 900, TRUE);
    module_->OnSize(0, 1400, 900);
    // Drops any requests made while the module was being created and sized, so each test starts
    // with an empty record.
    recorder_->Take();
  }
  void TearDown() override {
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(parent_);
    HostFixture::TearDown();
  }
  bool WaitCompleted() {
    return MessageLoop::Instance().RunUntil(
        [this] { return !module_->GetData()->IsDownloading() && !module_->GetChart()->IsSplashEnabled(); },
        std::chrono::seconds(30));
  }
  bool LoadBlock(const std::shared_ptr<HQ::StockList>& block) {
    PostMessage(module_->GetSafeHwnd(), DA::kMsgSetStockList, reinterpret_cast<WPARAM>(block.get()), 0);
    MessageLoop::Instance().RunUntilIdle();
    return WaitCompleted();
  }
  // SendMessage delivers the click at once, passing the MENU_LIST extend as WPARAM and the menu
  // index as LPARAM. The helper then waits for the page's downloads.
  void ClickMenu(int index) {
    SendMessage(module_->GetSafeHwnd(), DA::kMsgChartExtendClick,
                reinterpret_cast<WPARAM>(module_->GetExtend("MENU_LIST")), index);
    ASSERT_TRUE(WaitCompleted());
  }
  // Keeps the "name" of each body sent to the path, sorted so the order in which requests arrive
  // does not matter.
  static std::vector<std::string> Names(const std::vector<Recorded>& rs, const std::string& path) {
    std::vector<std::string> out;
    for (const auto& r : rs)
      if (r.path == path) out.push_back(r.body["name"].asString());
    std::sort(out.begin(), out.end());  // five workers: any arrival order
    return out;
  }

  static Quillon::Services::SampleServices* services_;
  static RequestRecorder* recorder_;
  HWND parent_ = nullptr;
  V::OperationDataAnalysis::ORBDataAnalysis* module_ = nullptr;
};
Quillon::Services::SampleServices* OperationModuleTest::services_ = nullptr;
RequestRecorder* OperationModuleTest::recorder_ = nullptr;

// Reads the static page table without a module. Each case checks the title, label list type,
// indicator count, number selected by default and the one chart type every indicator shares. The
// ability page's 14 indicators must all be covered by the label groups, and 10 of them go to the
// efficiency service.
TEST(CompanyPagesTableTest, PagesHoldTheirIndicatorsPathsAndSelection) {
  struct Case {
    const char* label;
    const char* title;
    int listType;
    size_t count;
    int selected;
    int kind;
  };
  const Case cases[] = {
      {"规模份额指标", "行业营业收入规模份额图(深沪、新三板)", 1, 5, 1, 17},
      {"能力效率指标", "行业净利润率(深沪、新三板)", 0, 14, 2, 120},
      {"大数据指标", "行业（IPO前）股东数量(深沪、新三板)", 0, 5, 5, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const DA::AnalysisPageDef* page = DA::FindPage(DA::OperationPages(), c.label);
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->title, c.title);
    EXPECT_EQ(page->labelListType, c.listType);
    ASSERT_EQ(page->indexes.size(), c.count);
    int selected = 0;
    for (const auto& d : page->indexes) {
      selected += d.selected;
      EXPECT_EQ(d.chartType, c.kind);
    }
    EXPECT_EQ(selected, c.selected);
  }
  // Growth, liquidity and turnover figures come from the efficiency service.
  const DA::AnalysisPageDef* ability = DA::FindPage(DA::OperationPages(), "能力效率指标");
  int power = 0;
  for (const auto& d : ability->indexes) power += std::string(d.api) == "/ehr-interface/api/getPowerEfficiency";
  EXPECT_EQ(power, 10);
  EXPECT_EQ(ability->indexes[13].position, 17);
  EXPECT_EQ(ability->indexes[13].colour, 0x794EF5u);
  int grouped = 0;
  for (const auto& g : DA::AbilityLabelGroups()) grouped += g.count;
  EXPECT_EQ(grouped, 14);
}

// The share page is the default. Loading a block sends exactly one request for its single selected
// indicator, with the symbols in block order. One chart per indicator gives 5 charts, and the
// first is a pie.
TEST_F(OperationModuleTest, SharePageRequestsOneIndicatorDrawsAPieAndTakesTheListRoom) {
  EXPECT_EQ(module_->GetName(), "经营分析");
  ASSERT_EQ(module_->GetMenuCount(), 2);
  EXPECT_EQ(module_->GetMenuLabel(0), "规模份额指标");
  EXPECT_EQ(module_->GetMenuLabel(1), "能力效率指标");
  EXPECT_EQ(module_->GetCurrentMenu(), "规模份额指标");
  RECT border = module_->GetChart()->GetBorder();
  EXPECT_EQ(border.left, 192);
  EXPECT_EQ(border.top, 138);
  EXPECT_EQ(border.right, 20);
  EXPECT_EQ(border.bottom, 20);

  std::vector<std::string> codes(kCodes, kCodes + 6);
  ASSERT_TRUE(LoadBlock(MakeBlock(codes)));
  auto rs = recorder_->Take();
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].path, "/ehr-interface/API/ManagementAnalysis");
  EXPECT_EQ(rs[0].body["name"].asString(), "营业收入");
  ASSERT_EQ(rs[0].body["symbol"].size(), 6u);
  for (Json::ArrayIndex i = 0; i < 6; ++i) EXPECT_EQ(rs[0].body["symbol"][i].asString(), codes[i]);
  EXPECT_TRUE(rs[0].body["field"].isArray());

  const auto& charts = module_->GetCharts();
  ASSERT_EQ(charts.size(), 5u);
  EXPECT_EQ(charts[0]->index->chartType, DA::kChartTypePie);
  EXPECT_GT(charts[0]->count, 0);
  EXPECT_FALSE(module_->GetExtend("SCROLLBAR_HORIZONTAL_OFFSET_STOCK")->IsVisible());
  // The date line carries the indicator's report date when the service gives one.
  auto date = module_->GetData()->GetEndDate(charts[0]->index->column);
  // The date label is visible exactly when the service gave an end date for the indicator.
  EXPECT_EQ(module_->GetDateStatic()->IsWindowVisible() != FALSE, !date.empty());
  if (!date.empty()) {
    EXPECT_EQ(module_->GetDateStatic()->GetWindowTextW(), "截止日期：" + date);
  }

  // Single choice: another label replaces the indicator and downloads it alone.
  SendMessage(module_->GetSafeHwnd(), DA::kMsgChartExtendClick,
              reinterpret_cast<WPARAM>(module_->GetExtend("INDEX_LABEL_LIST")), 3);
  ASSERT_TRUE(WaitCompleted());
  // Clicking label 3 replaces the selection instead of adding to it. Only the new indicator is
  // downloaded, and exactly one stays selected.
  EXPECT_EQ(Names(recorder_->Take(), "/ehr-interface/API/ManagementAnalysis"), std::vector<std::string>{"总资产"});
  int selected = 0;
  for (const auto& i : module_->GetData()->GetIndexes()) selected += i->selected;
  EXPECT_EQ(selected, 1);
}

// Switching to the ability page downloads only its two default selections, both from the
// management service. The 14 labels are spread over four lists of 3, 5, 3 and 3. The single label
// list is hidden, and the chart border moves to make room for the multi-line list.
TEST_F(OperationModuleTest, AbilityPageSpreadsItsIndicatorsOverFourListsAndRequestsTheSelected) {
  ASSERT_TRUE(LoadBlock(MakeBlock({kCodes[0], kCodes[1], kCodes[2]})));
  recorder_->Take();
  ClickMenu(1);
  EXPECT_EQ(module_->GetCurrentMenu(), "能力效率指标");
  EXPECT_EQ(module_->GetTitleStatic()->GetWindowTextW(), "行业净利润率(深沪、新三板)");
  auto rs = recorder_->Take();
  EXPECT_EQ(Names(rs, "/ehr-interface/API/ManagementAnalysis"), (std::vector<std::string>{"净利润率", "毛利率"}));
  EXPECT_TRUE(Names(rs, "/ehr-interface/api/getPowerEfficiency").empty());

  struct ListCase {
    const char* name;
    int count;
    const char* first;
  };
  const ListCase lists[] = {{"PROFIT_LABEL_LIST", 3, "净利润率（%）"},
                            {"GROWTH_LABEL_LIST", 5, "总资产增长率（%）"},
                            {"PAY_LABEL_LIST", 3, "资产负债率（%）"},
                            {"OPERATION_LABEL_LIST", 3, "应收账款周转率"}};
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.name);
    Quillon::UI::IExtendPainting* e = module_->GetExtend(c.name);
    ASSERT_TRUE(e->IsVisible());
    auto* table = static_cast<Quillon::UI::ChartDataArray<DA::tagAnalysisLabel>*>(e->GetChartData());
    ASSERT_EQ(table->GetCount(), c.count);
    EXPECT_STREQ((*table)[0].caption, c.first);
  }
  EXPECT_FALSE(module_->GetExtend("INDEX_LABEL_LIST")->IsVisible());
  // The list returns below the bars.
  RECT border = module_->GetChart()->GetBorder();
  EXPECT_EQ(border.top, 200);
  EXPECT_EQ(border.right, 74);
  EXPECT_TRUE(module_->GetExtend("CHART_EXTEND_MULTILINE_LIST")->IsVisible());

  // A growth label toggles on its own and goes to the efficiency service.
  SendMessage(module_->GetSafeHwnd(), DA::kMsgChartExtendClick,
              reinterpret_cast<WPARAM>(module_->GetExtend("GROWTH_LABEL_LIST")), 2);
  ASSERT_TRUE(WaitCompleted());
  EXPECT_EQ(Names(recorder_->Take(), "/ehr-interface/api/getPowerEfficiency"),
            std::vector<std::string>{"营业收入增长率"});
  int selected = 0;
  for (const auto& i : module_->GetData()->GetIndexes()) selected += i->selected;
  EXPECT_EQ(selected, 3);

  // Back to the share page: its border again, and no list below the pie.
  ClickMenu(0);
  EXPECT_EQ(module_->GetChart()->GetBorder().top, 138);
  EXPECT_FALSE(module_->GetExtend("CHART_EXTEND_MULTILINE_LIST")->IsVisible());
}

// The big-data page is not in the two-entry menu at first. Selecting it by label appends it as
// entry 3 and requests all five of its indicators, which are all selected by default.
TEST_F(OperationModuleTest, BigDataPageJoinsTheMenuWhenAskedForByLabel) {
  ASSERT_TRUE(LoadBlock(MakeBlock({kCodes[0], kCodes[3]})));
  recorder_->Take();
  module_->SelectMenuItem("大数据指标");
  ASSERT_TRUE(WaitCompleted());
  EXPECT_EQ(module_->GetCurrentMenu(), "大数据指标");
  ASSERT_EQ(module_->GetMenuCount(), 3);
  EXPECT_EQ(module_->GetMenuLabel(2), "大数据指标");
  std::vector<std::string> names = Names(recorder_->Take(), "/ehr-interface/API/ManagementAnalysis");
  std::vector<std::string> expected = {"（IPO前）股东数量", "专利数", "招聘热度", "诉讼量", "舆情热度"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  // Asking again adds no second entry; an unknown label changes nothing.
  module_->SelectMenuItem("大数据指标");
  module_->SelectMenuItem("没有这一页");
  EXPECT_EQ(module_->GetMenuCount(), 3);
  EXPECT_EQ(module_->GetCurrentMenu(), "大数据指标");
}

// Row 1 of the multi-line list is double-clicked for a block of one code. The cases show that a
// lower-case ".hk" suffix, "AB-1" and "H.hk" do not open the company page, while "00001.HK",
// "-AB", "A.B-1" and plain "ABC" do. Capture is restarted after loading, just before the click.
TEST_F(OperationModuleTest, DoubleClickOnACompanyColumnOpensItsBackgroundPageByTheCodeRule) {
  struct Case {
    const char* code;
    bool opens;
  };
  const Case cases[] = {
      {"600519.sh", true}, {"00001.hk", false}, {"00001.HK", true}, {"AB-1", false},
      {"-AB", true},       {"A.B-1", true},     {"H.hk", false},    {"ABC", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(LoadBlock(MakeBlock({c.code})));
    TavChartLog::StopCapture();
    TavChartLog::StartCapture();
    SendMessage(module_->GetSafeHwnd(), DA::kMsgChartListDblClick,
                reinterpret_cast<WPARAM>(module_->GetExtend("CHART_EXTEND_MULTILINE_LIST")), 1);
    EXPECT_EQ(HasLineContaining("[ORBDataAnalysis::OpenCompanyPage]"), c.opens);
    if (c.opens) {
      EXPECT_TRUE(HasLineContaining("%E4%BC%81%E4%B8%9A%E8%83%8C%E6%99%AF"));  // 企业背景
    }
  }
}

// The count region runs from (193, 140) to (1380, 880), just inside the share page border of
// 192/138/20/20 (1400−20 and 900−20). More than 20000 coloured pixels there mean the pie was
// drawn.
TEST_F(OperationModuleTest, RenderedSharePageShowsThePie) {
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "renderer not built";
  ASSERT_TRUE(LoadBlock(MakeBlock(std::vector<std::string>(kCodes, kCodes + 6))));
  const std::string path = Home() + "operation.png";
  std::string error;
  ASSERT_TRUE(module_->SavePicture(path, &error)) << error;
  Quillon::UI::RenderedImage image;
  ASSERT_TRUE(Quillon::UI::LoadPngImage(path, image));
  EXPECT_EQ(image.width, 1400);
  EXPECT_EQ(image.height, 900);
  EXPECT_GT(verdan_test::CountPixels(image, 193, 140, 1380, 880, verdan_test::Coloured), 20000);
}

}  // namespace
