// The report list table against the sample services: task building, progress and
// splash, reply filling, value formatting, sort states, plan saves and a late
// reply after the view is gone.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/JsonText.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/VirtualListData.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "services/endpoints/PlanOpStore.h"
#include "support/TestHome.h"

using namespace Quillon::ORB::VERDAN::ReportView;
using Quillon::Host::MessageLoop;

namespace {

// Builds a fresh column definition whose return type is "double"; each call gives a new object, so
// two calls with one guid still make two separate columns.
ReportIndexDataPtr Indicator(const std::string& guid, int valuetype, const std::string& name = "指标") {
  return std::make_shared<ReportIndexData>(name, guid, valuetype, "double");
}

// Returns whatever value the reader produced; the success flag and error text are dropped, so
// callers only ever see the value.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  r->parse(text.data(), text.data() + text.size(), &v, &errs);
  return v;
}

// Each test gets a new chart container, a new list attached to it as the multi-line list
// extension, and an owner window; plan-saved messages and splash events are recorded for the
// assertions.
class VirtualListDataTest : public verdan_test::ServicesFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The services object is shared by the whole suite (Stocks reads it statically), so replies
    // set and requests counted by earlier tests are cleared here; Requests then counts only this
    // test's calls.
    services_->ClearFaults();
    services_->ClearAccessLog();
    chart_ = std::make_unique<Quillon::UI::ChartContainer>();
    RECT rc;
    rc.right = 800;
    rc.bottom = 600;
    ASSERT_TRUE(chart_->Create(nullptr, rc));
    list_ = std::make_shared<VirtualListData>();
    // The list is handed to the chart as a raw pointer while list_ keeps ownership, so the list
    // must stay alive until DetachView in TearDown.
    paint_ = chart_->CreateChartExtendPaint(10082, "CHART_EXTEND_MULTILINE_LIST", list_.get());
    ASSERT_NE(paint_, nullptr);
    // Counts each kMsgPlanSaved the list posts to its owner; the plan test expects one only for a
    // save the server accepts.
    owner_ = Quillon::Host::CreateHostWindow([this](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
      if (msg == VirtualListData::kMsgPlanSaved) ++planSaved_;
      return 0;
    });
    list_->SetApiBase(services_->BaseUrl());
    list_->SetMarket("沪深");
    list_->AttachView(chart_.get(), paint_, owner_);
    // The observer appends events under a mutex, and the tests read splash_ only while holding it;
    // events keep their arrival order, so front and back are the first and last splash changes.
    chart_->SetSplashObserver([this](bool on, const std::string& title) {
      std::lock_guard<std::mutex> lock(splashMutex_);
      splash_.push_back({on, title});
    });
  }

  void TearDown() override {
    // Detaching first leaves the list no pointer into the chart that is destroyed next; list_ is
    // null after the late-reply test has released it, hence the check.
    if (list_) list_->DetachView();
    chart_.reset();
    if (owner_) DestroyWindow(owner_);
    HostFixture::TearDown();
  }

  // The stocks of the universe: the companies the report services have values for.
  static std::vector<Quillon::Host::SecurityRecord> Stocks() {
    std::vector<Quillon::Host::SecurityRecord> out;
    for (const auto& s : services_->Data().Securities())
      if (s.kind == Quillon::Host::kKindStock) out.push_back(s);
    return out;
  }
  // Takes the first n stocks of the sample data, capped at how many exist, so with fewer stocks
  // the row count is smaller than n.
  void AddUniverse(int n) {
    const auto all = Stocks();
    for (int i = 0; i < n && i < (int)all.size(); ++i) list_->AddSecurity(all[(size_t)i].code, all[(size_t)i].name);
  }

  // Lays out two fixed columns (code and name) and then one column per indicator at index i + 2,
  // each 100 wide; this is the same numbering GetItem uses, where column 2 is the first indicator.
  void Captions() {
    paint_->SetColumnCount(list_->GetColumnCount() + 2);
    paint_->SetColumn(0, "证券代码", 100);
    paint_->SetColumn(1, "证券简称", 100);
    for (int i = 0; i < list_->GetColumnCount(); ++i) paint_->SetColumn(i + 2, list_->GetColumn(i)->name, 100);
  }

  // Pumps the message loop until no download is pending and the splash is closed, giving up after
  // 20 seconds; a timeout returns false.
  bool WaitDone() {
    return MessageLoop::Instance().RunUntil([this] { return !list_->IsDownloading() && !chart_->IsSplashEnabled(); },
                                            std::chrono::seconds(20));
  }

  std::string Cell(int row, int col) {
    auto* items = list_->GetItem(row, col);
    return items && items->GetCount() ? (*items)[0].text : std::string("<none>");
  }

  // Counts access-log entries whose path matches exactly, so query strings or other paths are not
  // counted.
  int Requests(const std::string& path) {
    int n = 0;
    for (const auto& a : services_->AccessLog())
      if (a.path == path) ++n;
    return n;
  }

  int LinesStarting(const std::string& prefix) {
    int n = 0;
    for (const auto& l : Lines())
      if (l.text.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }

  std::unique_ptr<Quillon::UI::ChartContainer> chart_;
  Quillon::UI::IExtendPainting* paint_ = nullptr;
  std::shared_ptr<VirtualListData> list_;
  HWND owner_ = nullptr;
  int planSaved_ = 0;
  std::mutex splashMutex_;
  std::vector<std::pair<bool, std::string>> splash_;
};

// --- download ---

TEST_F(VirtualListDataTest, RefusesWithoutRowsOrColumns) {
  EXPECT_FALSE(list_->StartDownload());  // neither
  list_->AddColumn(Indicator("g1", kValueDecimal));
  EXPECT_FALSE(list_->StartDownload());  // columns, no rows
  // A second, unattached table shows the rows-without-columns case; since every call is refused,
  // the splash is never touched.
  auto other = std::make_shared<VirtualListData>();
  other->AddSecurity("600000.sh", "浦发银行");
  EXPECT_FALSE(other->StartDownload());  // rows, no columns
  EXPECT_FALSE(chart_->IsSplashEnabled());
  EXPECT_TRUE(splash_.empty());
}

TEST_F(VirtualListDataTest, BatchesOfFiftyPerDistinctIndicatorAndSplashProgress) {
  AddUniverse(120);
  ASSERT_EQ(list_->GetRowCount(), 120);
  ASSERT_EQ(list_->GetCount(), 120);
  auto a = Indicator("guid-a", kValueDecimal, "营业收入");
  a->AddParameter("rdate");
  a->SetParameter("rdate", "20191231");
  // The copy has the same guid and parameters, so AddColumn gives it its own columnid but the
  // download sends one request per batch for both.
  auto b = std::make_shared<ReportIndexData>(*a);  // same definition: shares requests
  auto c = Indicator("guid-c", kValueInt32, "股东户数");
  list_->AddColumn(a);
  list_->AddColumn(b);
  list_->AddColumn(c);
  EXPECT_NE(a->columnid, b->columnid);
  int paintsBefore = GetWindowPaintCount(chart_->GetSafeHwnd());

  ASSERT_TRUE(list_->StartDownload());
  // A second start is refused while the first download's tasks are still pending.
  EXPECT_FALSE(list_->StartDownload());  // still pending
  ASSERT_TRUE(WaitDone());

  // 120 rows in batches of 50 give 50, 50 and 20, that is 3 batches; a and b share one definition
  // and c is the second, so 2 × 3 = 6 tasks.
  EXPECT_EQ(list_->GetTotalTasks(), 6);  // 50 + 50 + 20 rows x two distinct objects
  EXPECT_EQ(Requests("/ehr-interface/Test/PostTestApi"), 6);
  EXPECT_EQ(LinesStarting("[VirtualListData::DownloadTask] url:" + services_->BaseUrl() +
                          "/ehr-interface/Test/PostTestApi. Post:\r\n"),
            6);
  // Shared columns get the same values; every row has a value or "--".
  for (int r = 0; r < 120; ++r) {
    // Columns 2 and 3 hold a and b; since they share requests, every row must show the same text
    // in both.
    EXPECT_EQ(Cell(r, 2), Cell(r, 3)) << r;
    EXPECT_NE(Cell(r, 2), "") << r;
  }
  // Splash: opened with the preparing title, progress titles, closed at the end.
  std::lock_guard<std::mutex> lock(splashMutex_);
  ASSERT_FALSE(splash_.empty());
  EXPECT_EQ(splash_.front().second, "准备下载数据");
  EXPECT_FALSE(splash_.back().first);
  bool sawProgress = false;
  for (const auto& s : splash_)
    if (s.second.rfind("下载数据 (", 0) == 0) sawProgress = true;
  EXPECT_TRUE(sawProgress);
  // The chart window must have been repainted at least once while the download ran.
  EXPECT_GT(GetWindowPaintCount(chart_->GetSafeHwnd()), paintsBefore);
  EXPECT_GT(list_->GetColumnWidth(a->columnid), 0);
  EXPECT_LE(list_->GetColumnWidth(a->columnid), 400);
}

// The widths the values raise reach the list when the download completes, and a
// later download with narrower values gives the columns their new widths.
TEST_F(VirtualListDataTest, WidthsRaisedByADownloadReachTheListWhenItCompletes) {
  const auto& all = services_->Data().Securities();
  list_->AddSecurity(all[0].code, all[0].name);
  list_->AddSecurity(all[1].code, all[1].name);
  // AddColumn returns the new column's id, which GetColumnWidth takes.
  const int wide = list_->AddColumn(Indicator("guid-a", kValueDecimal, "营业收入"));
  list_->AddColumn(Indicator("guid-b", kValueString, "简介"));
  Captions();
  const std::string symbols = "[\"" + all[0].code + "\",\"" + all[1].code + "\"]";
  Quillon::Services::Fault reply;
  // The reply set for the path answers every request, and data is matched to symbol by position,
  // so row 0 gets 3923106.8 and row 1 gets "x" in both indicator columns.
  reply.body = "{\"symbol\":" + symbols + ",\"index\":{\"guid\":\"g\"},\"data\":[3923106.8,\"x\"]}";
  services_->SetFault("/ehr-interface/Test/PostTestApi", reply);
  ASSERT_TRUE(list_->StartDownload());
  ASSERT_TRUE(WaitDone());
  // Lets the width updates posted at completion reach the painter before the checks.
  MessageLoop::Instance().RunUntilIdle();
  // "3,923,106.800000": 16 characters of 7 pixels and 20 of room.
  EXPECT_EQ(list_->GetColumnWidth(wide), 16 * 7 + 20);
  EXPECT_EQ(paint_->GetColumnWidth(2), 16 * 7 + 20);
  EXPECT_EQ(paint_->GetColumnWidth(3), 16 * 7 + 20);  // the same reply fills it
  EXPECT_EQ(paint_->GetColumnCaption(2), "营业收入");
  // Column 1 keeps the 100 that Captions gave it; only indicator columns take widths from their
  // values.
  EXPECT_EQ(paint_->GetColumnWidth(1), 100);  // the fixed columns keep theirs

  // "1.5" is written "1.500000", 8 × 7 + 20 = 76 pixels, yet both columns are expected back at
  // 100, the width Captions set, so narrower values do not shrink a column below that.
  reply.body = "{\"symbol\":" + symbols + ",\"index\":{\"guid\":\"g\"},\"data\":[1.5,null]}";
  services_->SetFault("/ehr-interface/Test/PostTestApi", reply);
  ASSERT_TRUE(list_->StartDownload());
  ASSERT_TRUE(WaitDone());
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(paint_->GetColumnWidth(2), 100);
  EXPECT_EQ(paint_->GetColumnWidth(3), 100);
}

// Bodies are assembled from pieces written once per batch and per indicator; what is
// sent must still be exactly the compact writing of the whole request object, also
// when the user name and the parameters hold characters the writer escapes.
TEST_F(VirtualListDataTest, RequestBodiesAreTheCompactWritingOfTheirObjects) {
  const std::string account = __logon_account__;
  // The quote and the backslash are characters a JSON writer must escape; the account is put back
  // after the download.
  __logon_account__ = "分析\"员\\1";
  AddUniverse(70);
  auto a = Indicator("guid-a", kValueDecimal, "营业\"收入");
  a->AddParameter("rdate");
  // A tab and a backslash in a parameter value also need escaping in the body.
  a->SetParameter("rdate", "2019\t12\\31");
  list_->AddColumn(a);
  // A closing price of the sample catalogue (no parameters).
  std::string close;
  // The first parameterless "收盘价" of the sample catalogue, so the services return real closes and
  // the later fill count is meaningful.
  for (const auto& ind : Quillon::Services::IndexCatalogueFor(services_->Data()).indicators)
    if (close.empty() && ind.name == "收盘价" && ind.params.empty()) close = ind.guid;
  ASSERT_FALSE(close.empty());
  list_->AddColumn(Indicator(close, kValueDecimal));
  ASSERT_TRUE(list_->StartDownload());
  ASSERT_TRUE(WaitDone());
  __logon_account__ = account;

  std::set<std::string> expected;
  const auto all = Stocks();
  // Rebuilds every expected body: 70 rows give batches 0–49 and 50–69, each sent once per
  // indicator, 2 × 2 = 4 bodies.
  for (int start = 0; start < 70; start += 50) {
    Json::Value symbol(Json::arrayValue);
    for (int i = start; i < 70 && i < start + 50; ++i) symbol.append(all[(size_t)i].code);
    for (int c = 0; c < 2; ++c) {
      Json::Value body;
      body["userid"] = "分析\"员\\1";
      body["symbol"] = symbol;
      body["index"] = list_->GetColumn(c)->ToIndexObject();
      expected.insert(Quillon::JsonText::Compact(body));
    }
  }
  const std::string prefix =
      "[VirtualListData::DownloadTask] url:" + services_->BaseUrl() + "/ehr-interface/Test/PostTestApi. Post:\r\n";
  std::set<std::string> sent;
  for (const auto& l : Lines())
    if (l.text.compare(0, prefix.size(), prefix) == 0) sent.insert(l.text.substr(prefix.size()));
  // Comparing as sets ignores the order in which tasks ran and were logged.
  EXPECT_EQ(sent, expected);
  int filled = 0;  // the services understood them: every listed company has a close
  // Column 3 is the close column; more than 50 of the 70 rows must be filled, which shows the
  // services could read both batches.
  for (int r = 0; r < 70; ++r) filled += Cell(r, 3) != "--";
  EXPECT_GT(filled, 50);
}

TEST_F(VirtualListDataTest, OverseasMarketUsesItsOwnPath) {
  // This market sends its requests to the overseas path rather than the one used for 沪深.
  list_->SetMarket("海外");
  list_->AddSecurity("600000.sh", "浦发银行");
  list_->AddColumn(Indicator("guid-a", kValueDecimal));
  ASSERT_TRUE(list_->StartDownload());
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(Requests("/ehr-interface/Over/OverSeaApi"), 1);
  EXPECT_EQ(Requests("/ehr-interface/Test/PostTestApi"), 0);
}

// One injected reply with the log line it must produce, if any.
struct FaultCase {
  const char* label;
  Quillon::Services::Fault fault;
  const char* logPrefix;  // a line that must appear ("" for none)
};

class DownloadFaultTest : public VirtualListDataTest, public ::testing::WithParamInterface<int> {};

// Four replies matching Range(0, 4): an HTTP 500, a body that is no JSON, one data value for two
// symbols, and a symbol field that is not an array.
std::vector<FaultCase> FaultCases() {
  Quillon::Services::Fault status500;
  status500.status = 500;
  Quillon::Services::Fault garbage;
  garbage.garbageBody = true;
  Quillon::Services::Fault mismatch;
  mismatch.body = R"({"symbol":["600000.sh","600004.sh"],"index":{"guid":"g"},"data":[1]})";
  Quillon::Services::Fault notArrays;
  notArrays.body = R"({"symbol":"600000.sh","index":{"guid":"g"},"data":[1]})";
  return {
      {"status500", status500, ""},
      {"garbage", garbage, "[VirtualListData::DownloadData] exception:"},
      {"sizeMismatch", mismatch, "[VirtualListData::DownloadData] data size =1, symbol size=2. Data error.\r\n{"},
      {"notArrays", notArrays, "[VirtualListData::FillJsonData] Data error.\r\n{"},
  };
}

TEST_P(DownloadFaultTest, StoresNothingAndStillClosesTheSplash) {
  FaultCase fc = FaultCases()[(size_t)GetParam()];
  SCOPED_TRACE(fc.label);
  services_->SetFault("/ehr-interface/Test/PostTestApi", fc.fault);
  AddUniverse(60);
  list_->AddColumn(Indicator("guid-a", kValueDecimal));
  ASSERT_TRUE(list_->StartDownload());
  ASSERT_TRUE(WaitDone());
  EXPECT_EQ(list_->GetPendingTasks(), 0);
  for (int r = 0; r < 60; ++r) EXPECT_EQ(Cell(r, 2), "--") << r;
  // 60 rows with one indicator make two batches, and each batch logs the line once, so 2 lines are
  // expected.
  if (*fc.logPrefix) {
    EXPECT_EQ(LinesStarting(fc.logPrefix), 2);  // both batches
  }
  // A body that is no JSON is logged with the request it answered.
  if (std::string(fc.label) == "garbage") {
    for (const auto& l : Lines()) {
      if (l.text.compare(0, strlen(fc.logPrefix), fc.logPrefix) == 0) {
        // JsonCpp keeps object keys in sorted order, so the compact request body begins with the
        // "index" key.
        EXPECT_NE(l.text.find("\r\nPost:{\"index\":"), std::string::npos) << l.text;
      }
    }
  }
  // The table accepts a new download afterwards.
  services_->ClearFaults();
  ASSERT_TRUE(list_->StartDownload());
  ASSERT_TRUE(WaitDone());
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFaultTest, ::testing::Range(0, 4));

TEST_F(VirtualListDataTest, LateReplyAfterTheViewIsGoneTouchesNothingOfIt) {
  Quillon::Services::Fault slow;
  // The 300 ms delay keeps the request in flight while the view and the last test-owned pointer go
  // away.
  slow.delayMs = 300;
  services_->SetFault("/ehr-interface/Test/PostTestApi", slow);
  AddUniverse(10);
  list_->AddColumn(Indicator("guid-a", kValueDecimal));
  ASSERT_TRUE(list_->StartDownload());
  // The weak pointer expires only once no owner remains, including anything the in-flight task
  // still holds.
  std::weak_ptr<VirtualListData> weak = list_;
  // The view goes away while the request is in flight.
  list_->DetachView();
  chart_.reset();
  list_.reset();
  // Waiting for expiry means the late reply arrived and was handled while only that task still
  // held the list.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return weak.expired(); }, std::chrono::seconds(20)));
  std::lock_guard<std::mutex> lock(splashMutex_);
  // The two events come from the start of the download; a splash event after the detach would have
  // made the count larger.
  ASSERT_EQ(splash_.size(), 2u);  // only the start (title, on); nothing after the detach
}

// --- cells ---

struct StoreCase {
  const char* json;
  int valuetype;
  const char* text;  // "--" for an empty cell
  int type;
};

TEST(ReportItemDataStore, FormatsEachValueTypeOnce) {
  // A quoted decimal shows two places (1234.567 → 1,234.57) while a JSON number shows six (1234.5
  // → 1,234.500000); a number under kValueString becomes an int32, type 0 keeps the string, null
  // empties the cell, and text that is no number stays as sent.
  const StoreCase cases[] = {
      {"\"1234.567\"", kValueDecimal, "1,234.57", kItemDouble},
      {"1234.5", kValueDecimal, "1,234.500000", kItemDouble},
      {"\"-123456\"", kValueInt32, "-123,456", kItemInt32},
      {"\"-123\"", kValueInt32, "-123", kItemInt32},
      {"\"9876543210123\"", kValueInt64, "9,876,543,210,123", kItemInt64},
      {"\"2019-12-31 00:00:00\"", kValueDate, "2019-12-31", kItemInt32},
      {"\"abc\"", kValueString, "abc", kItemString},
      {"\"1234\"", 0, "1234", kItemString},  // unknown code keeps the string
      {"42", kValueString, "42", kItemInt32},
      {"-1234567", kValueInt32, "-1,234,567", kItemInt32},
      {"3000000000", kValueInt64, "3,000,000,000", kItemInt64},
      {"null", kValueDecimal, "--", kItemString},
      {"\"n/a\"", kValueDecimal, "n/a", kItemString},  // not a number: shown as sent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ReportItemData cell;
    // Wrapping the literal in an array lets scalars such as null or a bare number be parsed the
    // same way; element 0 is the value.
    cell.Store(Parse(std::string("[") + c.json + "]")[0], c.valuetype);
    ReportItemSnapshot s = cell.Snapshot();
    // Empty cells read as "--", and their type is not checked.
    EXPECT_EQ(s.empty ? std::string("--") : s.text, c.text);
    if (!s.empty) {
      EXPECT_EQ(s.type, c.type);
    }
  }
  // A date stores an integer key in yyyymmdd form: "2019-12-31 00:00:00" gives 20191231.
  ReportItemData date;
  date.Store(Json::Value("2019-12-31 00:00:00"), kValueDate);
  int64_t k = 0;
  ASSERT_TRUE(date.IntegerKey(k));
  EXPECT_EQ(k, 20191231);
  // A null after a value empties the cell again.
  date.Store(Json::Value(), kValueDate);
  EXPECT_TRUE(date.IsEmpty());
}

TEST(ReportCellTextGroup, GroupsTheIntegerPartOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"1234567.5", "1,234,567.5"},
      {"-100", "-100"},
      {"-1000", "-1,000"},
      {"12", "12"},
      {"999", "999"},
      {"0.123456", "0.123456"},
      {"-123456.00", "-123,456.00"},
  };
  // Commas go every three digits of the integer part only, the sign kept in front: "-1000" gives
  // "-1,000", and "0.123456" has no group to split.
  for (const auto& c : cases) EXPECT_EQ(ReportCellText::Group(c.first), c.second) << c.first;
}

TEST_F(VirtualListDataTest, CellQueries) {
  // An empty table still returns an item list for any cell, just with no items.
  auto* empty = list_->GetItem(0, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetCount(), 0);
  list_->AddSecurity("600000.sh", "浦发银行");
  // A code already present is skipped rather than renamed, and codes beginning with "t" are
  // skipped, so only one row remains.
  list_->AddSecurity("600000.sh", "again");    // already present
  list_->AddSecurity("t00001.sh", "ignored");  // "t" codes are ignored
  ASSERT_EQ(list_->GetRowCount(), 1);
  list_->AddColumn(Indicator("g", kValueDecimal));
  EXPECT_EQ(Cell(0, 0), "600000.sh");
  auto* name = list_->GetItem(0, 1);
  ASSERT_EQ(name->GetCount(), 1);
  EXPECT_EQ((*name)[0].text, "浦发银行");
  // The name column is drawn in colour 0xE08B23, and the flag tells the painter to use it.
  EXPECT_EQ((*name)[0].textColor, 0xE08B23u);
  EXPECT_TRUE((*name)[0].flag & Quillon::UI::VLIF_TEXTCOLOR);
  // An indicator column exists but holds an empty text before any download.
  EXPECT_EQ(Cell(0, 2), "");  // no cell yet
  EXPECT_EQ(list_->GetItem(0, 3)->GetCount(), 0);
  EXPECT_EQ(list_->GetItem(1, 0)->GetCount(), 0);
  // GetIndex(4) is expected to give 5 although the table has one row, and GetRow beyond the last
  // row gives null.
  EXPECT_EQ(list_->GetIndex(4), 5);
  EXPECT_EQ(list_->GetRow(1), nullptr);
  list_->Clear();
  EXPECT_EQ(list_->GetRowCount(), 0);
  EXPECT_EQ(list_->GetCount(), 0);
}

// --- sort ---

TEST_F(VirtualListDataTest, ThreeStateSortWithSetAsideRows) {
  const char* codes[] = {"600000.sh", "600004.sh", "600006.sh", "600007.sh", "600008.sh"};
  const char* names[] = {"甲", "乙", "甲", "丙", "丁"};
  for (int i = 0; i < 5; ++i) list_->AddSecurity(codes[i], names[i]);
  auto col = Indicator("g", kValueDecimal, "营业收入");
  list_->AddColumn(col);
  Captions();
  // Prepare cells as a download does, then fill one reply.
  services_->SetFault("/ehr-interface/Test/PostTestApi", [] {
    Quillon::Services::Fault f;
    f.body = R"({"symbol":["600000.sh","600004.sh","600006.sh","600007.sh","600008.sh"],"index":{"guid":"g"},)"
             R"("data":["10.5",null,"-3","10.5",2]})";
    return f;
  }());
  ASSERT_TRUE(list_->StartDownload());
  ASSERT_TRUE(WaitDone());
  auto order = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < list_->GetRowCount(); ++r) out.push_back(Cell(r, 0).substr(0, 6));
    return out;
  };
  using V = std::vector<std::string>;
  // Ascending by value: -3 (600006), 2 (600008), 10.5 (600000), 10.5 (600007), then the null row
  // (600004) last; the caption shows ↓ and the state is -1.
  list_->Sort(2);  // ascending: -3, 2, 10.5 (row 0), 10.5 (row 3); the empty row last
  EXPECT_EQ(order(), (V{"600006", "600008", "600000", "600007", "600004"}));
  EXPECT_EQ(paint_->GetColumnCaption(2), "营业收入↓");
  EXPECT_EQ(list_->GetSortState(), -1);
  // A second click on the same column sorts descending; the two 10.5 rows swap places and the null
  // row stays at the end.
  list_->Sort(2);  // descending: equal keys in reverse insertion order; empty row still last
  EXPECT_EQ(order(), (V{"600007", "600000", "600008", "600006", "600004"}));
  EXPECT_EQ(paint_->GetColumnCaption(2), "营业收入↑");
  // A third click goes back to insertion order with state 0, but the sort column stays 2.
  list_->Sort(2);  // back to insertion order, no arrow
  EXPECT_EQ(order(), (V{"600000", "600004", "600006", "600007", "600008"}));
  EXPECT_EQ(paint_->GetColumnCaption(2), "营业收入");
  EXPECT_EQ(list_->GetSortState(), 0);
  EXPECT_EQ(list_->GetSortColumn(), 2);

  // Sorting by name must keep both rows named "甲".
  list_->Sort(1);  // by name: both "甲" rows stay
  EXPECT_EQ(list_->GetRowCount(), 5);
  std::vector<std::string> byName;
  for (int r = 0; r < 5; ++r) byName.push_back(Cell(r, 1));
  EXPECT_EQ(std::count(byName.begin(), byName.end(), "甲"), 2);
  EXPECT_EQ(paint_->GetColumnCaption(1), "证券简称↓");
  // Sorting another column moves the arrow: the old caption goes back to plain text.
  list_->Sort(0);  // another column: the old arrow goes
  EXPECT_EQ(paint_->GetColumnCaption(1), "证券简称");
  EXPECT_EQ(paint_->GetColumnCaption(0), "证券代码↓");
  // Clear resets both the caption arrow and the sort column to 0.
  list_->Clear();
  EXPECT_EQ(paint_->GetColumnCaption(0), "证券代码");
  EXPECT_EQ(list_->GetSortColumn(), 0);
}

// --- plans ---

TEST_F(VirtualListDataTest, SavePlanNotifiesTheViewOnSuccessOnly) {
  // A market with nothing saved gets the default plan name.
  EXPECT_EQ(list_->GetPlanName("港股"), "我的方案1");
  // With no columns the name is stored locally and nothing is sent.
  list_->SaveMyIndex("空方案", "沪深", false);  // no columns: nothing sent
  EXPECT_EQ(list_->GetPlanName("沪深"), "空方案");
  EXPECT_EQ(Requests("/sx-api/API/sxPlanOp"), 0);

  auto col = Indicator("g\"x", kValueDecimal, "营业收入");
  col->returntype = "double";
  col->AddParameter("rdate");
  col->SetParameter("rdate", "20191231");
  list_->AddColumn(col);
  // The random seed gives the plan a name that no earlier run has stored on the services.
  const std::string name = "方案-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
  list_->SaveMyIndex(name, "沪深", false);
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return planSaved_ == 1; }, std::chrono::seconds(10)));
  // The logged body keeps this field order, with the quote in the guid escaped.
  EXPECT_TRUE(HasLine("[VirtualListData::SaveMyIndex] Post:\r\n{\"userid\":\"analyst01\",\"optype\":2,\"name\":\"" +
                      name +
                      "\",\"market\":\"沪深\",\"index\":[{\"guid\":\"g\\\"x\",\"name\":\"营业收入\",\"returntype\":"
                      "\"double\",\"query\":[{\"field\":\"rdate\",\"value\":\"20191231\"}]}]}"));
  // Reads the services' store to confirm the plan landed with its guid intact.
  Json::Value stored = Quillon::Services::PlanOpList("analyst01");
  bool found = false;
  for (const auto& s : stored)
    if (s["name"].asString() == name) found = s["index"][0]["guid"].asString() == "g\"x";
  EXPECT_TRUE(found);

  // A new set with a taken name is refused by the server: no notification.
  list_->SaveMyIndex(name, "沪深", false);
  // Waits until the refused request was sent, then drains the task pool and the loop so a late
  // notification would be counted before the check.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return Requests("/sx-api/API/sxPlanOp") == 2; },
                                               std::chrono::seconds(10)));
  Quillon::Host::TaskPool::WaitAll();
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(planSaved_, 1);
  // Overwriting is accepted.
  list_->SaveMyIndex(name, "沪深", true);
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return planSaved_ == 2; }, std::chrono::seconds(10)));
}

}  // namespace

namespace {

// Replies read from their text must fill the table exactly as the same replies read
// as values; replies the text reader leaves alone are refused so that they take the
// value path (with its data-error lines).
TEST(VirtualListDataReplyText, FillsAsTheValuePathDoes) {
  // byText is what FillJsonText must return; accepted replies must fill exactly as the value path
  // does.
  struct Case {
    const char* reply;
    bool byText;
  } cases[] = {
      {R"({"code":0,"data":[1234567.5,"89.125",-3,18446744073709551615,null,true,[1],"2019-12-31"],"index":{"guid":"G1"},"symbol":["600000.sh","000001.sz","600519.sh","000002.sz","600036.sh","601318.sh","000858.sz","300750.sz"]})",
       true},
      {R"({"symbol":["600000.sh",5,"nobody.sh"],"data":["1","2","3"],"index":"G1","extra":{"a":[1,{"b":null}]}})",
       true},
      {R"({"symbol":["600000.sh"],"data":["1\n2"],"index":"G1"})", true},
      {R"({"symbol":["600000.sh"],"data":[1],"index":null})", false},    // index null
      {R"({"symbol":["600000.sh"],"data":[1]})", false},                 // index missing
      {R"({"symbol":["600000.sh"],"data":[1,2],"index":"G1"})", false},  // sizes differ
      {R"({"symbol":"600000.sh","data":[1],"index":"G1"})", false},
      {R"({"symbol":["\u0036"],"data":[1],"index":"G1"})", false},  // escape: value path
      {R"({"symbol":["600000.sh"],"data":[1],"index":"G1"} x)", false},
  };
  const char* const codes[] = {"600000.sh", "000001.sz", "600519.sh", "000002.sz",
                               "600036.sh", "601318.sh", "000858.sz", "300750.sz"};
  // Five columns, one per value type, all with guid G1, so one reply fills all of them.
  const int types[] = {kValueDecimal, kValueInt32, kValueInt64, kValueDate, kValueString};
  for (const Case& c : cases) {
    std::vector<std::string> shown[2];
    for (int way = 0; way < 2; ++way) {
      // Way 0 reads the reply as text and way 1 reads the parsed value, each on a new table.
      auto table = std::make_shared<VirtualListData>();
      for (const char* code : codes) table->AddSecurity(code, code);
      DownloadTaskItem item;
      for (int type : types) {
        item.columnIds.push_back(table->AddColumn(Indicator("G1", type)));
        item.valuetypes.push_back(type);
      }
      table->PrepareCells();
      if (way == 0)
        EXPECT_EQ(table->FillJsonText(c.reply, item), c.byText) << c.reply;
      else
        table->FillJsonData(Parse(c.reply), item);
      for (int r = 0; r < table->GetRowCount(); ++r)
        for (int col = 2; col < 2 + (int)item.columnIds.size(); ++col) {
          auto* items = table->GetItem(r, col);
          shown[way].push_back(items && items->GetCount() ? (*items)[0].text : "<none>");
        }
      // Column widths are added to the list, so both paths must also size the columns the same.
      for (int id : item.columnIds) shown[way].push_back("w" + std::to_string(table->GetColumnWidth(id)));
    }
    // Only replies the text reader accepts are compared; refused ones are checked only for the
    // false return.
    if (c.byText) {
      EXPECT_EQ(shown[0], shown[1]) << c.reply;
    }
  }
}

}  // namespace
