// The IPO outlook page: reply rules of its store (rows per indicator, points in
// period order, rejected replies), and the module against the sample services:
// requests with every code and the condition, one request per newly selected
// indicator, bars per period, the compared companies and the rendered page.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/AnalysisFormat.h"
#include "analysis/IPODataAnalysis.h"
#include "host/ChartRender.h"
#include "host/Module.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/ImagePixels.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
namespace IPO = Quillon::ORB::VERDAN::IPODataAnalysis;
using Quillon::Host::MessageLoop;

namespace {

// The parse result is not checked, so malformed text would yield a null value; every caller here
// passes a well-formed literal and compares structures, not text.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::Reader().parse(text, v);
  return v;
}

// Builds a store with two companies and one indicator on the busIncome path, sets the condition,
// and keeps the single request CreateRequests queues so that every reply test answers that same
// request.
class IPOStoreTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    store_ = std::make_shared<IPO::VirtualData>();
    store_->AddRow("600519.sh", "贵州茅台");
    store_->AddRow("000858.sz", "五粮液");
    index_ = std::make_shared<DA::VirtaulIndexData>("营业收入", 1, "/ehr-interface/API/busIncome", 0xD59B13, 120, 0,
                                                    "营业收入", "营业收入");
    store_->AddIndex(index_);
    store_->SetCondition("白酒");
    DA::ReqeustDataQueue queue;
    store_->CreateRequests(queue);
    // One indicator gives exactly one queued request; the ASSERT stops SetUp before the empty
    // queue's front would be dereferenced.
    ASSERT_EQ(queue.size(), 1u);
    // Copied out of the queue so that a test can change fields such as column, as ReplyRules does,
    // without touching the queued item.
    request_ = *queue.front();
  }
  std::shared_ptr<IPO::VirtualData> store_;
  DA::VirtaulIndexDataPtr index_;
  DA::ReqeustDataItem request_;
};

// The codes were added 600519.sh first, yet the body and GetCodes both list 000858.sz first, so
// the store orders codes by code and not by the order they were added.
TEST_F(IPOStoreTest, RequestCarriesEveryCodeInCodeOrderAndTheCondition) {
  EXPECT_EQ(request_.path, "/ehr-interface/API/busIncome");
  EXPECT_EQ(request_.column, index_->column);
  EXPECT_EQ(request_.body, Parse(R"({"symbol":["000858.sz","600519.sh"],"condition":"白酒"})"));
  EXPECT_EQ(store_->GetCodes(), (std::vector<std::string>{"000858.sz", "600519.sh"}));
}

// All cases hit the same store row in order, and the checks after the loop expect that row to hold
// only what the first case stored.
TEST_F(IPOStoreTest, ReplyRules) {
  struct Case {
    const char* reply;
    bool stored;
    const char* log;  // expected log line start, empty: none
  };
  // The rejected replies are: symbol given as an array, no data, null data, and two periods
  // against one field value, which the log reports as data size 1 against data name size 2.
  const Case cases[] = {
      {R"({"symbol":"A,B","data":["2022","2020","2021"],"field":[3,"1.5",null],"enddate":"2022-12-31"})", true, ""},
      {R"({"symbol":["A"],"data":["2020"],"field":[1]})", false, "[VirtualData::FillJsonData] Data error.\r\n"},
      {R"({"symbol":"A","field":[1]})", false, "[VirtualData::FillJsonData] Data error.\r\n"},
      {R"({"symbol":"A","data":null,"field":[1]})", false, "[VirtualData::FillJsonData] Data error.\r\n"},
      {R"({"symbol":"A","data":["2020","2021"],"field":[1]})", false,
       "[VirtualData::FillJsonData::DownloadData] data size =1, data name size=2. Data error.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Stopping and restarting capture empties the captured lines, so each case's log check sees
    // only the lines its own reply produced.
    TavChartLog::StopCapture();
    TavChartLog::StartCapture();
    EXPECT_EQ(store_->FillJsonData(Parse(c.reply), request_), c.stored);
    // An empty expected log means the reply must leave no line at all, not merely no error line.
    if (*c.log)
      EXPECT_TRUE(HasLineContaining(c.log));
    else
      EXPECT_TRUE(Lines().empty());
  }
  // Only the first reply was stored: points in period order, null kept as invalid.
  IPO::VirtaulRowData row = store_->GetIndicatorRow(index_->column);
  // The symbol string is kept whole as "A,B" and is not split into codes.
  EXPECT_EQ(row.symbol, "A,B");
  ASSERT_EQ(row.points.size(), 3u);
  // Traced: data ["2022","2020","2021"] pairs with field [3,"1.5",null]; sorted by period this
  // gives 2020→1.5 (the string read as a number), 2021→null kept and marked invalid, and 2022→3.
  EXPECT_EQ(row.points[0].first, "2020");
  EXPECT_DOUBLE_EQ(row.points[0].second.value, 1.5);
  EXPECT_TRUE(row.points[1].second.invalid);
  EXPECT_DOUBLE_EQ(row.points[2].second.value, 3);
  // The reply's enddate is kept per indicator column and read back by that column.
  EXPECT_EQ(store_->GetIndicatorEndDate(index_->column), "2022-12-31");

  // A reply for a column the store has no row for is ignored.
  DA::ReqeustDataItem other = request_;
  // Adding 1000 moves the column away from the only indicator's column, so the reply matches no
  // row and FillJsonData reports false.
  other.column = index_->column + 1000;
  EXPECT_FALSE(store_->FillJsonData(Parse(cases[0].reply), other));
}

// One sample service serves the whole suite, and every /ehr-interface/API/ request is recorded
// with its body so that tests can count and inspect what the module sent.
class IPOModuleTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() {
    services_ = new Quillon::Services::SampleServices();
    ASSERT_TRUE(services_->Start({}));
    for (const auto& e : Quillon::Services::RegisteredEndpoints()) {
      // rfind with position 0 is a starts-with test; endpoints outside this prefix keep their
      // plain handlers.
      if (e.path.rfind("/ehr-interface/API/", 0) != 0) continue;
      Quillon::Services::Endpoint wrapped = e;
      // The original handler and the path are copied into the lambda because e refers into the
      // registry being looped over.
      auto inner = e.handler;
      std::string p = e.path;
      wrapped.handler = [inner, p](const auto& rq, auto& rp, auto& ctx) {
        {
          // The lock keeps these handlers and Take from touching seen_ at the same time.
          std::lock_guard<std::mutex> lock(mutex_);
          seen_.push_back({p, rq.json});
        }
        // Recording happens before the original handler runs, so a request is in seen_ even when
        // that handler answers with a fault.
        inner(rq, rp, ctx);
      };
      services_->AddEndpoint(wrapped);
    }
  }
  // services_ is created once per suite, so deleting it here stops the sample service only after
  // the last test.
  static void TearDownTestSuite() { delete services_; }
  void SetUp() override {
    HostFixture::SetUp();
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    // The module id selects the IPO outlook module; dynamic_cast gives null for any other type,
    // which the ASSERT catches.
    module_ = dynamic_cast<IPO::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_IPODataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_->BaseUrl());
    MoveWindow(module_->GetSafeHwnd(), 0, 0, 1400, 900, TRUE);
    module_->OnSize(0, 1400, 900);
    // Drains requests made while the module was created and sized, so each test counts only the
    // requests its own steps cause.
    Take();
  }
  void TearDown() override {
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(parent_);
    HostFixture::TearDown();
  }
  // Copies and clears the recorded (path, body) pairs under one lock, so no request is lost or
  // counted twice between the copy and the clear.
  static std::vector<std::pair<std::string, Json::Value>> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    auto out = seen_;
    seen_.clear();
    return out;
  }
  // Completion needs both the store's download to end and the chart's splash to be off; RunUntil
  // gives false after 30 s, which callers turn into a failed ASSERT.
  bool WaitCompleted() {
    return MessageLoop::Instance().RunUntil(
        [this] { return !module_->GetData()->IsDownloading() && !module_->GetChart()->IsSplashEnabled(); },
        std::chrono::seconds(30));
  }
  bool LoadBlock() {
    // block_ is a member so the raw pointer posted below stays valid until the message is handled;
    // its four companies are not in code order, and its name becomes the request condition.
    block_ = std::make_shared<HQ::StockList>();
    block_->SetName("白酒");
    block_->AddStock("600519.sh", "贵州茅台");
    block_->AddStock("000858.sz", "五粮液");
    block_->AddStock("000568.sz", "泸州老窖");
    block_->AddStock("600809.sh", "山西汾酒");
    PostMessage(module_->GetSafeHwnd(), DA::kMsgSetStockList, reinterpret_cast<WPARAM>(block_.get()), 0);
    // RunUntilIdle delivers the posted message, which starts the download, before the wait for
    // completion begins.
    MessageLoop::Instance().RunUntilIdle();
    return WaitCompleted();
  }

  static Quillon::Services::SampleServices* services_;
  static std::mutex mutex_;
  static std::vector<std::pair<std::string, Json::Value>> seen_;
  HWND parent_ = nullptr;
  IPO::ORBDataAnalysis* module_ = nullptr;
  std::shared_ptr<HQ::StockList> block_;
};
// Out-of-class definitions of the suite-wide statics that SetUpTestSuite and Take share.
Quillon::Services::SampleServices* IPOModuleTest::services_ = nullptr;
std::mutex IPOModuleTest::mutex_;
std::vector<std::pair<std::string, Json::Value>> IPOModuleTest::seen_;

TEST_F(IPOModuleTest, BlockDownloadsTheFirstIndicatorAsBarsPerPeriod) {
  // Five indicators exist, yet the single recorded request shows that a new block downloads only
  // the first of them.
  ASSERT_EQ(module_->GetData()->GetIndexes().size(), 5u);
  ASSERT_TRUE(LoadBlock());
  auto rs = Take();
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].first, "/ehr-interface/API/busIncome");
  EXPECT_EQ(rs[0].second, Parse(R"({"symbol":["000568.sz","000858.sz","600519.sh","600809.sh"],"condition":"白酒"})"));

  // Five annual periods, oldest first, as bars of the first indicator.
  const auto& periods = module_->GetPeriods();
  ASSERT_EQ(periods.size(), 5u);
  EXPECT_EQ(periods.front(), "2021-12-31");
  EXPECT_EQ(periods.back(), "2025-12-31");
  const auto& charts = module_->GetCharts();
  ASSERT_EQ(charts.size(), 5u);
  // A count of 5 is one bar per period; a high above 1e8 shows the amounts reach the chart
  // unscaled.
  EXPECT_EQ(charts[0]->count, 5);
  EXPECT_GT(charts[0]->high, 1e8);
  EXPECT_STREQ(charts[0]->labels[0].name, "2021-12-31");
  // The list shows the amounts in their short form.
  auto& list = const_cast<IPO::IPOListData&>(module_->GetIPOList());
  // One list row per selected indicator; column 1 holds the oldest period's value, formatted by
  // FormatAnalysisNumber.
  ASSERT_EQ(list.GetRowCount(), 1);
  std::string value = (*list.GetItem(0, 1))[0].text;
  EXPECT_EQ(value, V::DataAnalysis::FormatAnalysisNumber(
                       module_->GetIPOData()->GetIndicatorRow(charts[0]->index->column).points[0].second.value));
  // The first three companies are shown as the compared ones.
  ASSERT_EQ(module_->GetCompanyLabels().GetCount(), 3);
  EXPECT_STREQ(const_cast<Quillon::UI::ChartDataArray<IPO::tagIPOLabel>&>(module_->GetCompanyLabels())[2].text,
               "泸州老窖");
  EXPECT_TRUE(module_->GetDateStatic()->IsWindowVisible());
  // The date label names the last period, the same as periods.back().
  EXPECT_EQ(module_->GetDateStatic()->GetWindowTextW(), "截止日期：2025-12-31");
}

TEST_F(IPOModuleTest, SelectingAnotherIndicatorRequestsOnlyItAndKeepsTheFirstBars) {
  ASSERT_TRUE(LoadBlock());
  Take();
  // lParam 1 picks the second indicator label; the first stays selected, so only the newly chosen
  // indicator is requested.
  SendMessage(module_->GetSafeHwnd(), DA::kMsgChartExtendClick,
              reinterpret_cast<WPARAM>(module_->GetExtend("INDEX_LABEL_LIST")), 1);
  ASSERT_TRUE(WaitCompleted());
  auto rs = Take();
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].first, "/ehr-interface/API/profit");
  const auto& charts = module_->GetCharts();
  EXPECT_EQ(charts[0]->count, 5);
  EXPECT_EQ(charts[1]->count, 5);
  EXPECT_TRUE(charts[0]->paint->IsVisible());
  EXPECT_TRUE(charts[1]->paint->IsVisible());
  // Two list rows now, one for each selected indicator.
  EXPECT_EQ(module_->GetIPOList().GetRowCount(), 2);
}

TEST_F(IPOModuleTest, RenderedPageShowsBars) {
  // The test is skipped, not failed, when no renderer is built.
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "renderer not built";
  ASSERT_TRUE(LoadBlock());
  const std::string path = Home() + "ipo.png";
  std::string error;
  ASSERT_TRUE(module_->SavePicture(path, &error)) << error;
  Quillon::UI::RenderedImage image;
  ASSERT_TRUE(Quillon::UI::LoadPngImage(path, image));
  // The picture takes the module size set in SetUp, 1400 x 900.
  EXPECT_EQ(image.width, 1400);
  EXPECT_EQ(image.height, 900);
  // Bars of COLORREF 0xD59B13 (blue dominant) in the plot area.
  EXPECT_GT(verdan_test::CountPixels(image, 193, 201, 1326, 500, verdan_test::BlueDominant), 2000);
}

}  // namespace

namespace {

// A request that does not answer 200 is logged as the outlook store's own download
// operation, and the download still completes.
TEST_F(IPOModuleTest, FailedRequestIsLoggedAsTheDownloadOperation) {
  Quillon::Services::Fault fault;
  fault.status = 500;
  // The fault sits on the service the whole suite shares, so ClearFaults right after loading keeps
  // it away from later tests.
  services_->SetFault("/ehr-interface/API/busIncome", fault);
  // LoadBlock still returns true: the failed request ends the download instead of leaving it
  // running.
  ASSERT_TRUE(LoadBlock());
  services_->ClearFaults();
  EXPECT_TRUE(HasLineContaining("[VirtualListData::DownloadData] failed. status code :500\r\nPost:"));
  // (The request layer's own status line carries the request tag; the store's line with the body does not.)
  EXPECT_FALSE(HasLineContaining("[VirtualListData::DownloadTask] failed. status code :500\r\nPost:"));
}

}  // namespace
