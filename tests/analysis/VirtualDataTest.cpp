// The analysis data store against the sample services: batching and progress,
// completion after the derived indicators and the sort, reply parsing and cell
// storing, failures, a late reply after the module is gone, and chart filling.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/VirtualData.h"
#include "host/Chart.h"
#include "host/JsonText.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/TestHome.h"

using namespace Quillon::ORB::VERDAN::DataAnalysis;
using Quillon::Host::MessageLoop;

namespace {

const char* const kAnalysisPath = "/ehr-interface/API/Analysis";
const char* const kValuationPath = "/ehr-interface/API/ValuationAnalysis";

// Parses text into a Json::Value and discards the reader's success flag and error text. A test
// that feeds it broken text only sees whatever value the reader left behind.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  r->parse(text.data(), text.data() + text.size(), &v, &errs);
  return v;
}

// Builds a test indicator whose caption is the name plus "（万元）", whose label is "label-" plus the
// name, and whose name field holds the plain name. selected defaults to 1, so an indicator is
// requested unless 0 is passed. The tests pass an empty api for the indicators they treat as
// derived, which are never queued as requests.
VirtaulIndexDataPtr Indicator(const std::string& name, const std::string& api, int selected = 1,
                              int chartType = kChartTypeBar) {
  return std::make_shared<VirtaulIndexData>(name + "（万元）", selected, api, 0x2EC8CA, chartType, 0, name,
                                            "label-" + name, 0);
}

// Fixture that creates an 800x600 chart and a host window, then a store wired to the module, the
// chart and the window. It records every finish message the window receives and every change of
// splash title.
class VirtualDataTest : public verdan_test::ServicesFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // Faults and the access log are cleared so that each test counts and shapes only its own
    // requests.
    services_->ClearFaults();
    services_->ClearAccessLog();
    chart_ = std::make_unique<Quillon::UI::ChartContainer>();
    RECT rc;
    rc.right = 800;
    rc.bottom = 600;
    ASSERT_TRUE(chart_->Create(nullptr, rc));
    // On the finish message the window records the wParam, the display order and the number of log
    // lines. Tests use these to prove that the sort and all logging happened before the message.
    // store_ is checked because the late-reply test resets it.
    window_ = Quillon::Host::CreateHostWindow([this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
      if (msg == VirtualData::kMsgDownloadFinished) {
        finished_.push_back(wp);
        orderAtFinish_ = store_ ? store_->GetDisplayOrder() : std::vector<int>();
        linesAtFinish_ = Lines().size();
      }
      return 0;
    });
    // The store gets its API base, its owner pair and the window before any RequestData. The
    // window is where kMsgDownloadFinished is posted.
    store_ = std::make_shared<VirtualData>();
    store_->SetApiBase(services_->BaseUrl());
    store_->SetOwner(&module_, chart_.get());
    store_->SetWindow(window_);
    // The title list is read through Titles() under the same mutex. Repeated titles in a row
    // collapse into one entry.
    chart_->SetSplashObserver([this](bool, const std::string& title) {
      std::lock_guard<std::mutex> lock(splashMutex_);
      if (titles_.empty() || titles_.back() != title) titles_.push_back(title);  // title changes only
    });
  }

  // ClearOwner runs first so that pool tasks still running stop reaching the chart and window.
  // WaitAll then lets those tasks end before the chart and window are destroyed.
  void TearDown() override {
    if (store_) store_->ClearOwner();
    Quillon::Host::TaskPool::WaitAll();
    chart_.reset();
    if (window_) DestroyWindow(window_);
    HostFixture::TearDown();
  }

  // The first n stocks of the universe (the companies the analysis services know).
  void AddUniverse(int n) {
    // Walks the securities in their stored order and skips anything that is not a stock. The final
    // assert makes a universe with fewer than n stocks fail the test instead of silently running a
    // smaller download.
    int added = 0;
    for (const auto& s : services_->Data().Securities()) {
      if (added == n) break;
      if (s.kind != Quillon::Host::kKindStock) continue;
      store_->AddRow(s.code, s.name);
      ++added;
    }
    ASSERT_EQ(added, n);
  }

  bool WaitFinished(size_t count = 1) {
    // Pumps the message loop until count finish messages have arrived and the store has also
    // stopped downloading, giving up after 30 seconds. A timeout returns false, which callers
    // assert on.
    return MessageLoop::Instance().RunUntil([&] { return finished_.size() >= count && !store_->IsDownloading(); },
                                            std::chrono::seconds(30));
  }

  // Keeps only the access records for one service path, so each indicator's requests can be
  // counted.
  std::vector<Quillon::Services::AccessRecord> Requests(const std::string& path) {
    std::vector<Quillon::Services::AccessRecord> out;
    for (const auto& a : services_->AccessLog())
      if (a.path == path) out.push_back(a);
    return out;
  }

  std::vector<std::string> Titles() {
    std::lock_guard<std::mutex> lock(splashMutex_);
    return titles_;
  }

  // Cell of a row given by code.
  VirtualItemDataPtr CellOf(const std::string& code, int column) {
    // Returns an empty pointer both for an unknown code and for a row with no cell in that column.
    // Tests use this to tell "no cell" apart from "cell marked invalid".
    VirtualRowDataPtr row = store_->FindRow(code);
    if (!row) return VirtualItemDataPtr();
    auto it = row->cells.find(column);
    return it == row->cells.end() ? VirtualItemDataPtr() : it->second;
  }

  TavModule9 module_;
  std::unique_ptr<Quillon::UI::ChartContainer> chart_;
  HWND window_ = nullptr;
  std::shared_ptr<VirtualData> store_;
  std::vector<WPARAM> finished_;
  std::vector<int> orderAtFinish_;
  size_t linesAtFinish_ = 0;
  std::mutex splashMutex_;
  std::vector<std::string> titles_;
};

// --- download ---

TEST_F(VirtualDataTest, RefusesWithoutRowsOrIndicators) {
  // With no rows the request is refused even after an indicator is added. A refused request
  // neither enables the splash nor sets a title.
  EXPECT_FALSE(store_->RequestData());
  store_->AddIndex(Indicator("市值", kAnalysisPath));
  EXPECT_FALSE(store_->RequestData());
  EXPECT_FALSE(chart_->IsSplashEnabled());
  EXPECT_TRUE(Titles().empty());
}

// 401 rows split into batches of 200, 200 and 1. Only the two selected indicators are queued,
// giving 6 requests, while the unselected one is never sent.
TEST_F(VirtualDataTest, FourHundredOneCompaniesTwoIndicatorsProgressAndCompletion) {
  AddUniverse(401);
  auto a = Indicator("市值", kAnalysisPath);
  auto b = Indicator("账面权益", kValuationPath);
  auto unselected = Indicator("毛利率", kAnalysisPath, 0);
  store_->AddIndex(a);
  store_->AddIndex(b);
  store_->AddIndex(unselected);
  const int paintsBefore = GetWindowPaintCount(window_);

  ASSERT_TRUE(store_->RequestData());
  EXPECT_FALSE(store_->RequestData());  // a download runs
  EXPECT_TRUE(chart_->IsSplashEnabled());
  ASSERT_TRUE(WaitFinished());

  // 3 batches (200, 200, 1) x 2 selected indicators.
  auto ra = Requests(kAnalysisPath), rb = Requests(kValuationPath);
  EXPECT_EQ(ra.size(), 3u);
  EXPECT_EQ(rb.size(), 3u);
  EXPECT_EQ(store_->GetTotal(), 6);
  EXPECT_EQ(store_->GetPending(), 0);

  // The percentages are done/6 truncated: 1/6 gives 16, 4/6 gives 66 and 5/6 gives 83. No 100%
  // title appears, because the sixth reply leads straight to completion.
  std::vector<std::string> expected = {"准备下载数据",   "下载数据 (0%)",  "下载数据 (16%)", "下载数据 (33%)",
                                       "下载数据 (50%)", "下载数据 (66%)", "下载数据 (83%)"};
  EXPECT_EQ(Titles(), expected);
  // Only the request itself and the 0% step redraw the page.
  EXPECT_EQ(GetWindowPaintCount(window_) - paintsBefore, 2);

  // wParam 1 is the value every completed download in these tests reports.
  ASSERT_EQ(finished_, std::vector<WPARAM>{1});
  // The message came after the sort: display order at that moment is by the
  // first selected indicator, largest first, invalid cells last.
  ASSERT_EQ(orderAtFinish_.size(), 401u);
  EXPECT_EQ(store_->GetSortColumn(), a->column);
  // tail turns true at the first invalid cell. Any valid cell after that point fails, and valid
  // values must never rise from one position to the next.
  bool tail = false;
  double prev = INFINITY;
  for (int pos = 0; pos < 401; ++pos) {
    VirtualItemDataPtr c = store_->GetCell(pos, a->column);
    ASSERT_TRUE(c);
    if (c->invalid) {
      tail = true;
      continue;
    }
    EXPECT_FALSE(tail) << "valid cell after the invalid tail at " << pos;
    EXPECT_LE(c->value, prev);
    prev = c->value;
  }
  // The sort is logged by the indicator's label. An equal line count at finish shows that nothing
  // was logged after the message.
  EXPECT_TRUE(HasLine("[VirtualData::CreateDownloadPostData] Sort by index label-市值"));
  EXPECT_EQ(Lines().size(), linesAtFinish_);

  // downloaded counts completed fetches per indicator. The unselected indicator stays at 0, and
  // the reply's end date is kept for a.
  EXPECT_EQ(a->downloaded.load(), 1);
  EXPECT_EQ(b->downloaded.load(), 1);
  EXPECT_EQ(unselected->downloaded.load(), 0);
  EXPECT_FALSE(store_->GetEndDate(a->column).empty());
}

TEST_F(VirtualDataTest, RequestBodiesAndLogLines) {
  // 201 rows give one batch of 200 and one of 1. The log may list them in either order, so the
  // sizes are sorted before comparing.
  AddUniverse(201);
  auto a = Indicator("流动比率", kAnalysisPath);
  // With the name cleared, the body's "name" carries the caption, and "field" is sent as an empty
  // array.
  a->name.clear();  // the caption is sent instead
  store_->AddIndex(a);
  ASSERT_TRUE(store_->RequestData());
  ASSERT_TRUE(WaitFinished());

  std::vector<Json::Value> bodies;
  // Each request logs its full URL and then the body after "Post:\r\n". The body is parsed back
  // from the text that follows this prefix.
  const std::string prefix =
      "[VirtualListData::DownloadTask] url:" + services_->BaseUrl() + kAnalysisPath + ". Post:\r\n";
  for (const auto& l : Lines())
    if (l.text.compare(0, prefix.size(), prefix) == 0) bodies.push_back(Parse(l.text.substr(prefix.size())));
  ASSERT_EQ(bodies.size(), 2u);
  std::vector<unsigned> sizes;
  for (const auto& body : bodies) {
    EXPECT_EQ(body["name"].asString(), "流动比率（万元）");
    EXPECT_TRUE(body["field"].isArray());
    EXPECT_EQ(body["field"].size(), 0u);
    sizes.push_back(body["symbol"].size());
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<unsigned>{1, 200}));
}

// The bodies are written from pieces: each must be the compact writing of the whole
// body object (what the services and the log receive), names and codes escaped, and
// each request must know the row of its first code.
TEST_F(VirtualDataTest, RequestBodiesAreTheCompactWritingOfTheBody) {
  // Codes with a quote, a backslash, non-ASCII text and a tab check escaping. The 400 extra rows
  // make 405 in all, so the batches hold 200, 200 and 5 codes.
  const std::vector<std::string> codes = {"600000.sh", "a\"b.sh", "c\\d.sz", "新.bj", "e\tf.sh"};
  for (const auto& c : codes) store_->AddRow(c, c);
  for (int i = 0; i < 400; ++i) store_->AddRow("r" + std::to_string(i) + ".sh", "row");
  auto plain = Indicator("市值", kAnalysisPath);
  // The name mixes a quote, a backslash, a newline and a control byte, so the body text must
  // escape every kind.
  auto odd = Indicator("引号\"反斜杠\\换行\n控制\x01", kValuationPath);
  auto derived = Indicator("溢价率", "");
  auto off = Indicator("毛利率", kAnalysisPath, 0);
  for (const auto& ind : {plain, odd, derived, off}) store_->AddIndex(ind);

  ReqeustDataQueue queue;
  store_->CreateRequests(queue);
  // The derived indicator (empty api) and the unselected one add nothing to the queue.
  ASSERT_EQ(queue.size(), 6u);  // three batches of the two requested indicators
  for (size_t n = 0; n < queue.size(); ++n) {
    const ReqeustDataItem& item = *queue[n];
    // The queue lists both indicators for one batch before the next batch. For example, n=3 gives
    // batch 1, start 200, and the odd indicator.
    const size_t start = (n / 2) * VirtualData::kBatchSize;
    const VirtaulIndexDataPtr& ind = n % 2 == 0 ? plain : odd;
    Json::Value body(Json::objectValue);
    body["field"] = Json::Value(Json::arrayValue);
    body["name"] = ind->name;
    body["symbol"] = Json::Value(Json::arrayValue);
    // The row count bounds the last batch, so item 4 and item 5 carry the 5 codes from row 400
    // onward.
    for (size_t i = start; i < (size_t)store_->GetRowCount() && i < start + VirtualData::kBatchSize; ++i)
      body["symbol"].append(store_->GetRowByIndex((int)i)->code);
    EXPECT_EQ(item.BodyText(), Quillon::JsonText::Compact(body)) << n;
    // firstRow is the row index of the batch's first code; path and column identify the indicator
    // the reply belongs to.
    EXPECT_EQ(item.firstRow, (int)start);
    EXPECT_EQ(item.column, ind->column);
    EXPECT_EQ(item.path, ind->api);
  }
}

TEST_F(VirtualDataTest, DownloadedIndicatorIsNotRequestedAgain) {
  AddUniverse(30);
  auto a = Indicator("市值", kAnalysisPath);
  auto b = Indicator("毛利率", kValuationPath, 0);
  store_->AddIndex(a);
  store_->AddIndex(b);
  ASSERT_TRUE(store_->RequestData());
  ASSERT_TRUE(WaitFinished(1));
  ASSERT_EQ(Requests(kAnalysisPath).size(), 1u);

  // Selecting b after a finished download must fetch only b. The analysis service count stays at 1
  // because a already counts as downloaded.
  ASSERT_TRUE(store_->SelectIndex(b->column, true));
  ASSERT_TRUE(store_->RequestData());
  ASSERT_TRUE(WaitFinished(2));
  EXPECT_EQ(Requests(kAnalysisPath).size(), 1u);
  EXPECT_EQ(Requests(kValuationPath).size(), 1u);

  // Nothing left to fetch: still a completion message, no request.
  ASSERT_TRUE(store_->RequestData());
  ASSERT_TRUE(WaitFinished(3));
  EXPECT_EQ(services_->AccessLog().size(), 2u);
  EXPECT_EQ(finished_, (std::vector<WPARAM>{1, 1, 1}));
}

TEST_F(VirtualDataTest, FailedRequestLosesOnlyItsValues) {
  AddUniverse(20);
  auto a = Indicator("市值", kAnalysisPath);
  auto b = Indicator("账面权益", kValuationPath);
  store_->AddIndex(a);
  store_->AddIndex(b);
  Quillon::Services::Fault fault;
  // A 500 on the valuation path should empty only b's column. The loose bound on a allows some
  // invalid cells among its 20 rows.
  fault.status = 500;
  services_->SetFault(kValuationPath, fault);
  ASSERT_TRUE(store_->RequestData());
  ASSERT_TRUE(WaitFinished());

  // The failure line carries the status code followed by the posted body.
  EXPECT_TRUE(HasLineContaining("[VirtualListData::DownloadTask] failed. status code :500\r\nPost:{"));
  int validA = 0;
  for (int pos = 0; pos < store_->GetRowCount(); ++pos) {
    EXPECT_TRUE(store_->GetCell(pos, b->column)->invalid);
    if (!store_->GetCell(pos, a->column)->invalid) ++validA;
  }
  EXPECT_GT(validA, 10);
}

TEST_F(VirtualDataTest, GarbageReplyIsLoggedAndDownloadCompletes) {
  AddUniverse(5);
  auto a = Indicator("市值", kAnalysisPath);
  store_->AddIndex(a);
  Quillon::Services::Fault fault;
  // A null symbol makes the reply shape unusable. The reply is logged as a data error, yet the
  // download still finishes.
  fault.body = "{\"symbol\": null, \"field\": []}";
  services_->SetFault(kAnalysisPath, fault);
  ASSERT_TRUE(store_->RequestData());
  ASSERT_TRUE(WaitFinished());
  EXPECT_TRUE(HasLineContaining("[VirtualData::FillJsonData] Data error.\r\n"));
}

// Every company has a cell of its own: a reply's values, in any order, land on the
// companies the reply names, and a company the reply leaves out stays empty.
TEST_F(VirtualDataTest, EachCompanyKeepsItsOwnValue) {
  AddUniverse(5);
  std::vector<std::string> c;
  for (int i = 0; i < 5; ++i) c.push_back(store_->GetRowByIndex(i)->code);
  auto a = Indicator("市值", kAnalysisPath);
  store_->AddIndex(a);
  Quillon::Services::Fault fault;
  // The reply lists codes 2, 0, 4 and 1 with values 3, 1, 5 and 2, so code i must hold i+1
  // whatever the reply order. Code 3 is left out.
  fault.body = "{\"symbol\":[\"" + c[2] + "\",\"" + c[0] + "\",\"" + c[4] + "\",\"" + c[1] + "\"],\"field\":[3,1,5,2]}";
  services_->SetFault(kAnalysisPath, fault);
  ASSERT_TRUE(store_->RequestData());
  ASSERT_TRUE(WaitFinished());
  for (int i : {0, 1, 2, 4}) {
    VirtualItemDataPtr cell = CellOf(c[(size_t)i], a->column);
    ASSERT_TRUE(cell) << c[(size_t)i];
    EXPECT_FALSE(cell->invalid) << c[(size_t)i];
    EXPECT_EQ(cell->value, i + 1) << c[(size_t)i];
  }
  // The omitted company still has a cell in the column, and that cell is marked invalid.
  ASSERT_TRUE(CellOf(c[3], a->column));
  EXPECT_TRUE(CellOf(c[3], a->column)->invalid);
}

TEST_F(VirtualDataTest, LateReplyAfterModuleIsGoneIsStoredWithoutMessages) {
  AddUniverse(10);
  auto a = Indicator("市值", kAnalysisPath);
  store_->AddIndex(a);
  Quillon::Services::Fault slow;
  // The 300 ms delay keeps the request out while the owner, chart and window are torn down. keep
  // holds the store alive once store_ is reset.
  slow.delayMs = 300;
  services_->SetFault(kAnalysisPath, slow);
  ASSERT_TRUE(store_->RequestData());
  const size_t titles = Titles().size();

  // The module goes away while the request is out.
  store_->ClearOwner();
  chart_.reset();
  DestroyWindow(window_);
  window_ = nullptr;
  std::weak_ptr<VirtualData> weak = store_;
  std::shared_ptr<VirtualData> keep = store_;
  store_.reset();

  // Waits for the delayed reply to finish, then drains queued messages, so any stray finish
  // message or title would be seen.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return !keep->IsDownloading(); }, std::chrono::seconds(20)));
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(finished_.empty());
  // Only the title set by the request itself exists. No title is added after ClearOwner, yet the
  // late values are still stored.
  EXPECT_EQ(titles, 1u);
  EXPECT_EQ(Titles().size(), titles);
  int valid = 0;
  for (int pos = 0; pos < keep->GetRowCount(); ++pos)
    if (!keep->GetCell(pos, a->column)->invalid) ++valid;
  EXPECT_GT(valid, 0);
  // store_ is restored so that TearDown can clear the owner. window_ is already null, so TearDown
  // skips DestroyWindow.
  store_ = keep;
}

// --- replies ---

struct CellCase {
  // invalid is a char to match the cell's own flag when compared.
  const char* json;  // the value inside "field"
  char invalid;
  const char* text;
  double value;
  double second;
};

// Each case parses json as the sole element of an array and stores it. Nulls, booleans, objects
// and arrays not of length 2 mark the cell invalid. Strings keep their text, and a number-like
// string also sets value. Doubles get two-decimal text, while integers, even beyond 32 bits, keep
// their digits. A two-element array fills value and second and leaves the text empty.
TEST_F(VirtualDataTest, CellStoringTable) {
  const CellCase cases[] = {
      {"null", 1, "", 0, 0},
      {"\"12.5\"", 0, "12.5", 12.5, 0},
      {"\"abc\"", 0, "abc", 0, 0},
      {"\"\"", 0, "", 0, 0},
      {"12.5", 0, "12.50", 12.5, 0},
      {"-7", 0, "-7", -7, 0},
      {"2147483647", 0, "2147483647", 2147483647.0, 0},
      {"123456789012", 0, "123456789012", 123456789012.0, 0},
      {"3.0", 0, "3.00", 3, 0},
      {"[1.5, \"2\"]", 0, "", 1.5, 2},
      {"[1, 2, 3]", 1, "", 0, 0},
      {"[]", 1, "", 0, 0},
      {"true", 1, "", 0, 0},
      {"{\"x\": 1, \"y\": 2}", 1, "", 0, 0},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.json);
    VirtualItemData cell;
    // Every case starts from empty text, so the expected text is exactly what StoreCellValue
    // writes or leaves.
    cell.text = "";
    VirtualData::StoreCellValue(Parse(std::string("[") + c.json + "]")[0], cell);
    EXPECT_EQ(cell.invalid, c.invalid);
    EXPECT_EQ(cell.text, c.text);
    EXPECT_DOUBLE_EQ(cell.value, c.value);
    EXPECT_DOUBLE_EQ(cell.second, c.second);
  }
}

// Storing an object over a valid 42 must both set invalid and reset value to 0, so no stale number
// survives.
TEST_F(VirtualDataTest, StoringOverAValidCellInvalidatesIt) {
  VirtualItemData cell;
  VirtualData::StoreCellValue(Json::Value(42), cell);
  ASSERT_EQ(cell.invalid, 0);
  VirtualData::StoreCellValue(Parse("[{\"a\":1}]")[0], cell);
  EXPECT_EQ(cell.invalid, 1);
  EXPECT_EQ(cell.value, 0);
}

TEST_F(VirtualDataTest, FillJsonDataShapes) {
  store_->AddRow("600000.sh", "浦发银行");
  store_->AddRow("600030.sh", "中信证券");
  auto a = Indicator("市值", kAnalysisPath);
  store_->AddIndex(a);
  // FillJsonData is driven directly here; q needs only the column the values go to.
  ReqeustDataItem q;
  q.column = a->column;

  // One value fewer than codes: nothing stored, both lengths logged.
  Json::Value shortReply = Parse(R"({"symbol":["600000.sh","600030.sh"],"field":[1]})");
  EXPECT_FALSE(store_->FillJsonData(shortReply, q));
  EXPECT_TRUE(
      HasLineContaining("[VirtualData::FillJsonData::DownloadData] data size =1, symbol size=2. Data error.\r\n{"));
  EXPECT_FALSE(CellOf("600000.sh", a->column));

  // A missing symbol member, a symbol that is not an array, and a top-level array are all refused
  // with the general data-error line.
  for (const char* bad : {R"({"field":[1]})", R"({"symbol":"600000.sh","field":[1]})", R"([1,2])"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(store_->FillJsonData(Parse(bad), q));
  }
  EXPECT_TRUE(HasLineContaining("[VirtualData::FillJsonData] Data error.\r\n"));

  // Unknown codes are skipped; "enddate" is kept for the indicator.
  Json::Value ok = Parse(R"({"symbol":["999999.sh","600030.sh"],"field":[5,"12.5"],"enddate":"2024-12-31"})");
  EXPECT_TRUE(store_->FillJsonData(ok, q));
  EXPECT_FALSE(store_->FindRow("999999.sh"));
  ASSERT_TRUE(CellOf("600030.sh", a->column));
  EXPECT_EQ(CellOf("600030.sh", a->column)->text, "12.5");
  EXPECT_EQ(store_->GetEndDate(a->column), "2024-12-31");
  Json::Value nullDate = Parse(R"({"symbol":["600030.sh"],"field":[6],"enddate":null})");
  EXPECT_TRUE(store_->FillJsonData(nullDate, q));
  EXPECT_EQ(store_->GetEndDate(a->column), "2024-12-31");
}

TEST_F(VirtualDataTest, FillJsonData2StoresPairs) {
  store_->AddRow("600000.sh", "浦发银行");
  ReqeustDataItem q;
  q.column = 7;
  // x fills value and two-decimal text, and y fills second, with the string "3" read as 3. A y
  // shorter than x is refused and logged with all three sizes.
  EXPECT_TRUE(store_->FillJsonData2(Parse(R"({"symbol":["600000.sh"],"x":[1200.5],"y":["3"]})"), q));
  auto cell = CellOf("600000.sh", 7);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->text, "1200.50");
  EXPECT_DOUBLE_EQ(cell->value, 1200.5);
  EXPECT_DOUBLE_EQ(cell->second, 3);
  EXPECT_FALSE(store_->FillJsonData2(Parse(R"({"symbol":["600000.sh"],"x":[1],"y":[]})"), q));
  EXPECT_TRUE(HasLineContaining(
      "[VirtualData::FillJsonData2::DownloadData] Xdata size =1, Ydata size =0,symbol size=1, data name is null."));
  EXPECT_FALSE(store_->FillJsonData2(Parse(R"({"symbol":["600000.sh"],"x":[1]})"), q));
  EXPECT_TRUE(HasLineContaining("[VirtualData::FillJsonData2] Data error.\r\n"));
}

// --- derived indicators ---

TEST_F(VirtualDataTest, DerivedPremiumAndDividendRatio) {
  const char* codes[] = {"600000.sh", "600030.sh", "000001.sz", "300750.sz"};
  for (const char* c : codes) store_->AddRow(c, c);
  // Expected numbers follow the comments below, taken as percent. For example, 300/200-1 gives
  // 0.5, shown as 50, and 250/500-1 gives -50. A zero or unreadable denominator, or a missing
  // input, leaves the derived cell invalid.
  auto mv = Indicator("市值", kAnalysisPath), be = Indicator("账面权益", kAnalysisPath);
  auto premium = Indicator("溢价率", "");
  auto funds = Indicator("累计总募资", kAnalysisPath), div = Indicator("累计总分红", kAnalysisPath);
  auto ratio = Indicator("分红超募资比例", "");
  for (auto& i : {mv, be, premium, funds, div, ratio}) store_->AddIndex(i);

  // Fills one indicator's column from a reply giving the four codes in row order.
  auto fill = [&](const VirtaulIndexDataPtr& ind, const char* field) {
    ReqeustDataItem q;
    q.column = ind->column;
    Json::Value r =
        Parse(std::string(R"({"symbol":["600000.sh","600030.sh","000001.sz","300750.sz"],"field":)") + field + "}");
    ASSERT_TRUE(store_->FillJsonData(r, q));
  };
  fill(mv, R"([300, 100, 50, null])");
  fill(be, R"([200, 0, "abc", 10])");
  fill(funds, R"([1000, 0, 400, 500])");
  fill(div, R"([1500, 10, null, "250"])");
  store_->ComputeDerivedIndexes();

  struct Expect {
    const char* code;
    bool premiumValid;
    double premium;
    bool ratioValid;
    double ratio;
  };
  const Expect expect[] = {
      {"600000.sh", true, 50, true, 50},   // 300/200-1, 1500/1000-1
      {"600030.sh", false, 0, false, 0},   // book equity 0, funds 0
      {"000001.sz", false, 0, false, 0},   // "abc" reads as book equity 0; dividends null
      {"300750.sz", false, 0, true, -50},  // market value missing
  };
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.code);
    auto p = CellOf(e.code, premium->column);
    auto r = CellOf(e.code, ratio->column);
    ASSERT_TRUE(p);
    ASSERT_TRUE(r);
    EXPECT_EQ(!p->invalid, e.premiumValid);
    if (e.premiumValid) {
      EXPECT_DOUBLE_EQ(p->value, e.premium);
      EXPECT_EQ(p->text, Quillon::Text::Format("%.02f", e.premium));
    }
    EXPECT_EQ(!r->invalid, e.ratioValid);
    if (e.ratioValid) {
      EXPECT_DOUBLE_EQ(r->value, e.ratio);
    }
  }
}

TEST_F(VirtualDataTest, DerivedIndicatorNeedsItsInputsSelected) {
  store_->AddRow("600000.sh", "浦发银行");
  // With book equity unselected, premium gets no cell at all, not even an invalid one.
  auto mv = Indicator("市值", kAnalysisPath), be = Indicator("账面权益", kAnalysisPath, 0);
  auto premium = Indicator("溢价率", "");
  for (auto& i : {mv, be, premium}) store_->AddIndex(i);
  store_->ComputeDerivedIndexes();
  EXPECT_FALSE(CellOf("600000.sh", premium->column));
}

// --- sort ---

TEST_F(VirtualDataTest, SortByColumnLargestFirstInvalidLastTiesInRowOrder) {
  const char* codes[] = {"a.sh", "b.sh", "c.sh", "d.sh", "e.sh", "f.sh"};
  for (const char* c : codes) store_->AddRow(c, c);
  ReqeustDataItem q;
  q.column = 42;
  // f.sh gets no cell at all.
  ASSERT_TRUE(
      store_->FillJsonData(Parse(R"({"symbol":["a.sh","b.sh","c.sh","d.sh","e.sh"],"field":[5, null, 9, 5, -1]})"), q));
  store_->SortByColumn(42);
  std::vector<std::string> order;
  for (int pos = 0; pos < store_->GetRowCount(); ++pos) order.push_back(store_->GetRowCode(pos));
  EXPECT_EQ(order, (std::vector<std::string>{"c.sh", "a.sh", "d.sh", "e.sh", "b.sh", "f.sh"}));
  EXPECT_EQ(store_->GetSortColumn(), 42);

  // A later reply for the sort column sorts again.
  ASSERT_TRUE(store_->FillJsonData(Parse(R"({"symbol":["f.sh"],"field":[100]})"), q));
  EXPECT_EQ(store_->GetRowCode(0), "f.sh");
}

// --- chart filling ---

TEST_F(VirtualDataTest, ChartFillingWalksTheDisplayOrder) {
  const char* codes[] = {"600000.sh", "600030.sh", "000001.sz"};
  const char* names[] = {"浦发银行", "中信证券", "平安银行"};
  for (int i = 0; i < 3; ++i) store_->AddRow(codes[i], names[i]);
  ReqeustDataItem q;
  q.column = 9;
  // After sorting, the display order is 600030.sh (30), 600000.sh (10), then 000001.sz with no
  // cell.
  ASSERT_TRUE(store_->FillJsonData(Parse(R"({"symbol":["600000.sh","600030.sh"],"field":[10, 30]})"), q));
  store_->SortByColumn(9);

  Quillon::UI::ChartData values(8), labels(192);
  double high = 0, low = 0;
  // Starting at display position 1 with room for 5 yields only the 2 remaining rows. high and low
  // come from drawn values only, so both are 10.
  EXPECT_EQ(store_->FillChartData(9, &values, 1, 5, &labels, high, low), 2);
  EXPECT_EQ(values.GetCount(), 2);
  EXPECT_EQ(labels.GetCount(), 2);
  EXPECT_DOUBLE_EQ(*values.Item<double>(0), 10);
  EXPECT_DOUBLE_EQ(*values.Item<double>(1), kNotDrawnValue);  // no cell: not drawn, not 0
  EXPECT_DOUBLE_EQ(high, 10);
  EXPECT_DOUBLE_EQ(low, 10);
  EXPECT_STREQ(labels.Item<tagAnalysisLabelItem>(0)->name, "浦发银行");
  EXPECT_STREQ(labels.Item<tagAnalysisLabelItem>(0)->code, "600000.sh");
  EXPECT_EQ(labels.GetItemText(1), "平安银行");

  // A start at the row count yields nothing and leaves values empty rather than holding the
  // earlier items.
  EXPECT_EQ(store_->FillChartData(9, &values, 3, 5, &labels, high, low), 0);
  EXPECT_EQ(values.GetCount(), 0);

  Quillon::UI::ChartData pie(304);
  // Shares are percentages of the valid total. 30/(30+10) gives 75, and the row with no cell gets
  // 0.
  EXPECT_EQ(store_->FillPieData(9, &pie, 0, 3, nullptr, high, low), 3);
  const auto* slice = pie.Item<tagAnalysisPieItem>(0);
  EXPECT_STREQ(slice->text, "中信证券(600030.sh) 30.00 ");
  EXPECT_DOUBLE_EQ(slice->share, 75);
  EXPECT_DOUBLE_EQ(pie.Item<tagAnalysisPieItem>(2)->share, 0);
}

TEST_F(VirtualDataTest, LabelTextIsCutWithoutSplittingCharacters) {
  std::string longName;
  // 80 copies of a three-byte UTF-8 character make 240 bytes. The label must be cut below 128
  // bytes at a character boundary, so the byte count equals three times the character count.
  for (int i = 0; i < 80; ++i) longName += "银";
  store_->AddRow("600000.sh", longName);
  Quillon::UI::ChartData values(8), labels(192);
  double high = 0, low = 0;
  ASSERT_EQ(store_->FillChartData(1, &values, 0, 1, &labels, high, low), 1);
  std::string name = labels.Item<tagAnalysisLabelItem>(0)->name;
  EXPECT_EQ(Quillon::Text::CharCount(name), name.size() / 3);
  EXPECT_LT(name.size(), 128u);
  EXPECT_STREQ(labels.Item<tagAnalysisLabelItem>(0)->code, "600000.sh");
}

}  // namespace

namespace {

// Everything a store shows for its rows in one column: text, validity, both values.
std::string CellsOf(const VirtualData& store, int column) {
  // Gives one string per column so two stores can be compared in one check. "-|" marks a row
  // without a cell, and the end date is appended last.
  std::string out;
  for (int pos = 0; pos < store.GetRowCount(); ++pos) {
    VirtualItemDataPtr c = store.GetCell(pos, column);
    if (!c) {
      out += "-|";
      continue;
    }
    out += c->text + "/" + std::to_string((int)c->invalid) + "/" + std::to_string(c->value) + "/" +
           std::to_string(c->second) + "|";
  }
  return out + "end=" + store.GetEndDate(column);
}

// Replies read from their text must fill the store exactly as the same replies read
// as values; replies the text reader leaves alone are refused so that they take the
// value path (with its data-error lines).
TEST(VirtualDataReplyText, FillsAsTheValuePathDoes) {
  struct Case {
    const char* path;
    const char* reply;
    bool byText;
  } cases[] = {
      {kAnalysisPath,
       R"({"enddate":"2025-06-30","field":[454531214024,-7.2194000000000003,"28.9869",null,true,[1,2],{"a":1}],"symbol":["600000.sh","000001.sz","600519.sh","000002.sz","600036.sh","601318.sh","000858.sz"]})",
       true},
      {kAnalysisPath, R"({"symbol":["600000.sh",7,"nobody.sh"],"field":[1.5,2.5,3.5],"enddate":{"y":2024}})", true},
      {kAnalysisPath, R"({"symbol":["60000\u0030.sh"],"field":[1]})", false},         // escape: value path
      {kAnalysisPath, R"({"symbol":["600000.sh"],"field":[1,2]})", false},            // sizes differ
      {kAnalysisPath, R"({"symbol":"600000.sh","field":[1]})", false},                // not an array
      {kAnalysisPath, R"({"symbol":["600000.sh"],"field":[1],"field":[2]})", false},  // repeated member
      {kAnalysisPath, R"([1,2])", false},
      {"/ehr-interface/API/Route", R"({"symbol":["600000.sh","000001.sz"],"x":[1.25,"2"],"y":[3,null]})", true},
      {"/ehr-interface/API/Route", R"({"symbol":["600000.sh"],"x":[1],"y":[]})", false},
  };
  // Two identical stores are filled from the same reply, one by text and one by parsed value.
  // Cases the text reader refuses return false and are not compared; the route path uses the x/y
  // shape.
  for (const Case& c : cases) {
    auto byText = std::make_shared<VirtualData>();
    auto byValue = std::make_shared<VirtualData>();
    for (auto* s : {byText.get(), byValue.get()}) {
      for (const char* code :
           {"600000.sh", "000001.sz", "600519.sh", "000002.sz", "600036.sh", "601318.sh", "000858.sz"})
        s->AddRow(code, code);
      s->AddIndex(Indicator("营业收入", c.path));
    }
    ReqeustDataItem item;
    item.path = c.path;
    // Each store's column is read from its own indicator list rather than assumed equal between
    // the two stores.
    item.column = byText->GetIndexes().front()->column;
    EXPECT_EQ(byText->FillReplyText(c.reply, item), c.byText) << c.reply;
    if (!c.byText) continue;
    ReqeustDataItem valueItem = item;
    valueItem.column = byValue->GetIndexes().front()->column;
    byValue->FillReply(Parse(c.reply), valueItem);
    EXPECT_EQ(CellsOf(*byText, item.column), CellsOf(*byValue, valueItem.column)) << c.reply;
  }
}

// A request knows where its codes start among the rows; a reply's values must land
// on the rows their codes name whatever order, gaps or strangers the reply has, by
// text and by value, exactly as without that position.
TEST(VirtualDataReplyText, RowsFoundByCodeWhateverTheRequestPosition) {
  const char* const codes[] = {"600000.sh", "000001.sz", "600519.sh", "000002.sz", "600036.sh"};
  const char* const replies[] = {
      R"({"symbol":["600519.sh","000002.sz","600036.sh"],"field":[1,2,3]})",  // the run from row 2
      R"({"symbol":["600036.sh","600519.sh","000002.sz"],"field":[1,2,3]})",  // shuffled
      R"({"symbol":["600519.sh","600036.sh"],"field":[1,3]})",                // a code left out
      R"({"symbol":["nobody.sh","600519.sh","000002.sz"],"field":[9,2,3]})",  // a stranger first
      R"({"symbol":["600519.sh","600519.sh","000002.sz"],"field":[1,5,3]})",  // a code twice
      R"({"symbol":["600000.sh","000001.sz","600519.sh","000002.sz","600036.sh","x.sh"],"field":[1,2,3,4,5,6]})",
  };
  // The positions cover negative, first, middle, last, one past the end and far beyond. Each
  // result must match the value path run with firstRow -1.
  const int positions[] = {-1, 0, 2, 4, 5, 1000};
  auto fill = [&](const char* reply, int firstRow, bool byText) {
    auto store = std::make_shared<VirtualData>();
    for (const char* code : codes) store->AddRow(code, code);
    store->AddIndex(Indicator("营业收入", kAnalysisPath));
    ReqeustDataItem item;
    item.path = kAnalysisPath;
    item.column = store->GetIndexes().front()->column;
    item.firstRow = firstRow;
    if (byText)
      EXPECT_TRUE(store->FillReplyText(reply, item)) << reply;
    else
      EXPECT_TRUE(store->FillReply(Parse(reply), item)) << reply;
    return CellsOf(*store, item.column);
  };
  for (const char* reply : replies) {
    // The expected fingerprint comes from the value path without a usable position, so that is the
    // reference every variant must equal.
    const std::string expected = fill(reply, -1, false);
    for (int firstRow : positions)
      for (bool byText : {false, true})
        EXPECT_EQ(fill(reply, firstRow, byText), expected) << reply << " from row " << firstRow << " text " << byText;
  }
}

}  // namespace
