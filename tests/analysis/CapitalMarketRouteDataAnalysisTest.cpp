// The capital-market route page: its store (requests of the whole block, reply items,
// route filling into 40 positions, comparison bars by position) and the module's two
// pages against the sample services, with the rendered pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CapitalMarketRouteDataAnalysis.h"
#include "analysis/RouteVirtualData.h"
#include "analysis/SeriesStyle.h"
#include "host/ChartRender.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/ImagePixels.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace CMR = Quillon::ORB::VERDAN::CapitalMarketRouteDataAnalysis;
using CMR::tagRouteTooltipItem;
using CMR::tagRouteValueItem;
using Quillon::Host::MessageLoop;
using Quillon::UI::ChartDataArray;
using V::DataAnalysis::VirtaulIndexData;
using V::DataAnalysis::VirtaulIndexDataPtr;

namespace {

// Parses with jsoncpp's CharReader. A parse failure is a non-fatal EXPECT that carries the
// offending text, so the test goes on with whatever value came back and fails later where it is
// used.
Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  EXPECT_TRUE(r->parse(text.data(), text.data() + text.size(), &v, &errors)) << text;
  return v;
}

// Builds a fresh store with one route indicator registered at construction. Reply fills the
// request from the indicator's own column and api, so FillReply files the reply under that column
// the same way a queued request would.
struct RouteStore {
  std::shared_ptr<CMR::VirtualData> store = std::make_shared<CMR::VirtualData>();
  // The arguments follow the order used throughout this file: caption, selected flag, api path,
  // colour, chart type, position, then name. The tests below check the same fields on the module's
  // own indicators.
  VirtaulIndexDataPtr route = std::make_shared<VirtaulIndexData>("幕资", 1, "/ehr-interface/route/getRouteApi",
                                                                 0xD59B5B, 149, 0, "幕资", "幕资");
  RouteStore() { store->AddIndex(route); }
  // Returns FillReply's result. The tests below show it is false when the reply has no array under
  // "field".
  bool Reply(const std::string& json) {
    V::DataAnalysis::ReqeustDataItem request;
    request.column = route->column;
    request.path = route->api;
    return store->FillReply(ParseJson(json), request);
  }
};

// ---- route filling ----

class RouteStoreTest : public verdan_test::HostFixture {};

// Each case wraps its array as the reply's "field". The table length is the largest accepted x,
// and each item sits at index x-1 with its position member set to x. Slots in between hold
// kRouteInvalidValue. Example: items x 5 then x 2 give count 5, values at 4 and 1, and 0, 2 and 3
// invalid.
TEST_F(RouteStoreTest, ItemsGoToPositionXMinusOneOfFortyPositions) {
  struct Case {
    const char* name;
    const char* field;
    int count;                                    // table count after filling
    std::vector<std::pair<int, double>> written;  // position, value
    std::vector<int> empty;                       // positions holding the invalid value
  };
  // The cases pin the edge rules. An x must fall in 1..40 after truncation, so 2.9 gives index 1
  // and 41 is dropped even beside 40. Numeric text is read for both x and y, a null y leaves its
  // slot invalid, and a repeated x keeps the later y.
  const Case cases[] = {
      {"in order", R"([{"x":1,"y":10},{"x":2,"y":20},{"x":3,"y":30}])", 3, {{0, 10}, {1, 20}, {2, 30}}, {}},
      {"x 40 is the last position", R"([{"x":40,"y":7}])", 40, {{39, 7}}, {0, 20, 38}},
      {"x 41 is ignored", R"([{"x":41,"y":7}])", 0, {}, {}},
      {"x 41 beside x 40", R"([{"x":41,"y":9},{"x":40,"y":7}])", 40, {{39, 7}}, {0}},
      {"out of X order keeps the largest position",
       R"([{"x":5,"y":50},{"x":2,"y":20}])",
       5,
       {{4, 50}, {1, 20}},
       {0, 2, 3}},
      {"x and y as text", R"([{"x":"3","y":"12.5"}])", 3, {{2, 12.5}}, {0, 1}},
      {"x truncated", R"([{"x":2.9,"y":4}])", 2, {{1, 4}}, {0}},
      {"x 0, negative and missing are skipped",
       R"([{"x":0,"y":1},{"x":-3,"y":2},{"y":3},{"x":1,"y":4}])",
       1,
       {{0, 4}},
       {}},
      {"null y leaves the position empty", R"([{"x":1,"y":null},{"x":2,"y":5}])", 2, {{1, 5}}, {0}},
      {"later item of a position wins", R"([{"x":2,"y":5},{"x":2,"y":6}])", 2, {{1, 6}}, {0}},
  };
  // Each case gets its own RouteStore, so no case sees the items of another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteStore s;
    ASSERT_TRUE(s.Reply(std::string(R"({"field":)") + c.field + "}"));
    ChartDataArray<tagRouteValueItem> values;
    ChartDataArray<tagRouteTooltipItem> tips;
    double high = -1, low = -1;
    // The returned count must match both table lengths, which keeps the value table and the
    // tooltip table parallel by index.
    EXPECT_EQ(s.store->FillRouteData(s.route->column, &values, &tips, high, low), c.count);
    EXPECT_EQ(values.GetCount(), c.count);
    EXPECT_EQ(tips.GetCount(), c.count);
    for (const auto& w : c.written) {
      ASSERT_LT(w.first, values.GetCount());
      EXPECT_DOUBLE_EQ(values[w.first].value, w.second) << "position " << w.first;
      // The position member is 1-based, so index 4 carries position 5.
      EXPECT_DOUBLE_EQ(values[w.first].position, w.first + 1);
    }
    for (int e : c.empty) {
      ASSERT_LT(e, values.GetCount());
      EXPECT_DOUBLE_EQ(values[e].value, V::DataAnalysis::kRouteInvalidValue) << "position " << e;
    }
  }
}

// Only values that were written count toward high and low. The x 41 item with y 1000 is dropped,
// the text "8" is read as 8, and the span becomes -4..25 rather than reaching 1000.
TEST_F(RouteStoreTest, HighAndLowSpanTheWrittenValuesOnly) {
  RouteStore s;
  ASSERT_TRUE(s.Reply(R"({"field":[{"x":3,"y":-4},{"x":41,"y":1000},{"x":1,"y":25},{"x":2,"y":"8"}]})"));
  ChartDataArray<tagRouteValueItem> values;
  double high = 0, low = 0;
  s.store->FillRouteData(s.route->column, &values, nullptr, high, low);
  EXPECT_DOUBLE_EQ(high, 25);
  EXPECT_DOUBLE_EQ(low, -4);

  // An empty array writes nothing: FillRouteData returns 0 and leaves high and low exactly as the
  // caller passed them.
  RouteStore none;
  ASSERT_TRUE(none.Reply(R"({"field":[]})"));
  high = 99, low = 98;
  EXPECT_EQ(none.store->FillRouteData(none.route->column, &values, nullptr, high, low), 0);
  EXPECT_DOUBLE_EQ(high, 99) << "untouched when nothing was written";
  EXPECT_DOUBLE_EQ(low, 98);
}

// Amount, company and count are read as numbers, including numeric text such as "150000000" or
// "2". Null, boolean, array or missing fields give 0. The slot at index 2 (x 3) was never in the
// reply, so all three fields are 0 there.
TEST_F(RouteStoreTest, TooltipTableHoldsAmountCompaniesAndEvents) {
  RouteStore s;
  ASSERT_TRUE(s.Reply(R"({"field":[
      {"x":2,"y":100,"amount":"150000000","company":3,"count":5},
      {"x":1,"y":50,"amount":null,"company":"2"},
      {"x":4,"y":9,"amount":12.5,"company":true,"count":[1]}]})"));
  ChartDataArray<tagRouteValueItem> values;
  ChartDataArray<tagRouteTooltipItem> tips;
  double high = 0, low = 0;
  ASSERT_EQ(s.store->FillRouteData(s.route->column, &values, &tips, high, low), 4);
  struct Expect {
    int k;
    double amount, company, count;
  };
  // Each entry is {index, amount, company, count}. Index 0 comes from x 1, whose amount was null,
  // and index 3 from x 4, whose company true and count [1] both read as 0.
  const Expect expected[] = {{1, 150000000, 3, 5}, {0, 0, 2, 0}, {3, 12.5, 0, 0}, {2, 0, 0, 0}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.k);
    EXPECT_DOUBLE_EQ(tips[e.k].amount, e.amount);
    EXPECT_DOUBLE_EQ(tips[e.k].company, e.company);
    EXPECT_DOUBLE_EQ(tips[e.k].count, e.count);
  }

  // With a tooltip item at the hovered index, the text has four \r\n-joined lines: caption with
  // the value, amount in units of 1e8 to two decimals (150000000 → 1.50), company count and event
  // count. Index 7 lies past the 4-entry table, so only the value line is written, and 2.5e8 is
  // shown as 2.50 in the same unit.
  CMR::RouteTooltipFormat format("幕资", &tips);
  std::string text;
  ASSERT_TRUE(format.ChangeStringFormat(nullptr, 1, values[1].value, text));
  EXPECT_EQ(text, "幕资：100\r\n金额：1.50亿元\r\n公司数：3\r\n次数：5");
  ASSERT_TRUE(format.ChangeStringFormat(nullptr, 7, 2.5e8, text));
  EXPECT_EQ(text, "幕资：2.50亿") << "no tooltip item: the value line only";
}

// Tables of 8-byte doubles are smaller than a route item. FillRouteData checks the item size, logs
// the failed sizeof line and leaves the item at 0 instead of writing past it.
TEST_F(RouteStoreTest, TablesWithTooSmallItemsAreNotWritten) {
  RouteStore s;
  ASSERT_TRUE(s.Reply(R"({"field":[{"x":1,"y":10,"amount":5}]})"));
  ChartDataArray<double> values;  // 8-byte items
  ChartDataArray<double> tips;
  double high = 0, low = 0;
  s.store->FillRouteData(s.route->column, &values, &tips, high, low);
  EXPECT_DOUBLE_EQ(values[0], 0) << "item not written";
  EXPECT_TRUE(HasLine("sizeof(T)>pChartData->GetTypeSize()"));
}

// A missing "field", an object, a top-level array and a null all make FillReply return false. The
// indicator's row keeps no items, and the data-error line is logged once or more.
TEST_F(RouteStoreTest, MissingOrNonArrayFieldStoresNothing) {
  for (const char* reply : {R"({"symbol":[]})", R"({"field":{"x":1,"y":2}})", R"([1,2])", R"({"field":null})"}) {
    SCOPED_TRACE(reply);
    RouteStore s;
    EXPECT_FALSE(s.Reply(reply));
    EXPECT_TRUE(s.store->GetIndexRow(s.route->column)->items.empty());
  }
  EXPECT_TRUE(HasLineContaining("[CapitalMarketRouteDataAnalysis::VirtualData::FillJsonData] Data error."));
}

// An item keeps only known keys that are present and not null. The first item keeps x and amount
// and drops the null y and the unknown "other", which gives 2 keys. The bare 7 is not an object,
// so it is skipped. Values keep their reply text ("1.5"), and Value returns its default when the
// key is absent.
TEST_F(RouteStoreTest, ItemsKeepTheirPresentNonNullKeysInReplyOrder) {
  RouteStore s;
  ASSERT_TRUE(s.Reply(R"({"field":[{"x":3,"y":null,"amount":"1.5","other":1},7,{"x":1,"company":2,"count":4}]})"));
  auto row = s.store->GetIndexRow(s.route->column);
  ASSERT_EQ(row->items.size(), 2u) << "non-object items are skipped";
  EXPECT_EQ(row->items[0]->Items().size(), 2u);
  EXPECT_EQ(row->items[0]->Get("amount")->text, "1.5");
  EXPECT_EQ(row->items[0]->Get("y"), nullptr);
  EXPECT_EQ(row->items[0]->Get("other"), nullptr);
  EXPECT_DOUBLE_EQ(row->items[1]->Value("count"), 4);
  EXPECT_DOUBLE_EQ(row->items[1]->Value("amount", -1), -1);
}

// ---- requests ----

TEST_F(RouteStoreTest, OneRequestPerIndicatorWithTheWholeBlockInCodeOrder) {
  // 450 rows go into one request for each selected indicator that has an api. The symbols are
  // sorted by code rather than kept in AddRow order, and the requests follow AddIndex order. The
  // unselected "off" and the derived ratio with an empty api produce none.
  auto store = std::make_shared<CMR::VirtualData>();
  std::vector<std::string> codes;
  for (int i = 0; i < 450; ++i) {
    char code[16];
    // Codes count down by 7 and alternate suffix: i 0 gives "600999.sh" and i 1 gives "600992.sz".
    // All 450 are distinct.
    std::snprintf(code, sizeof code, "%06d.%s", 600999 - i * 7, i % 2 ? "sz" : "sh");
    codes.push_back(code);
    store->AddRow(code, "");
  }
  auto a = std::make_shared<VirtaulIndexData>("幕资", 1, "/ehr-interface/route/getRouteApi", 0xD59B5B, 149, 0, "幕资");
  auto b = std::make_shared<VirtaulIndexData>("大机构退出", 1, "/ehr-interface/out/getOutApi", 0x5D99F1, 149, 1,
                                              "大机构退出");
  auto off = std::make_shared<VirtaulIndexData>("x", 0, "/ehr-interface/out/getOutApi", 0, 149, 2, "x");
  auto derived = std::make_shared<VirtaulIndexData>("分红超募资比例%", 1, "", 0x00C0FF, 5, 8, "分红超募资比例");
  for (auto& ind : {a, b, off, derived}) store->AddIndex(ind);
  V::DataAnalysis::ReqeustDataQueue queue;
  store->CreateRequests(queue);
  ASSERT_EQ(queue.size(), 2u) << "no batching; unselected and derived indicators are not asked";
  // Sorting the expected codes mirrors the symbol order the store puts in each request body.
  std::sort(codes.begin(), codes.end());
  for (size_t i = 0; i < queue.size(); ++i) {
    const Json::Value& symbols = queue[i]->body["symbol"];
    ASSERT_EQ(symbols.size(), codes.size());
    for (Json::ArrayIndex k = 0; k < symbols.size(); ++k) ASSERT_EQ(symbols[k].asString(), codes[k]);
  }
  EXPECT_EQ(queue[0]->path, "/ehr-interface/route/getRouteApi");
  EXPECT_EQ(queue[0]->column, a->column);
  EXPECT_EQ(queue[1]->path, "/ehr-interface/out/getOutApi");
  EXPECT_EQ(queue[1]->body["name"].asString(), "大机构退出");
}

// In a comparison reply, x is a 1-based index into the request's sorted symbol list, not into
// AddRow order. So x 1 lands on 000001.sz, and y 100 with no amount is stored as 1000000.00.
TEST_F(RouteStoreTest, ComparisonItemsFillTheCompanyAtPositionX) {
  auto store = std::make_shared<CMR::VirtualData>();
  store->AddRow("600036.sh", "招商银行");
  store->AddRow("000001.sz", "平安银行");
  store->AddRow("601166.sh", "兴业银行");
  auto raised = std::make_shared<VirtaulIndexData>("累计总募资（万元）", 1, "/ehr-interface/API/MarketRoute", 0xBD814E,
                                                   120, 0, "累计总募资");
  store->AddIndex(raised);
  V::DataAnalysis::ReqeustDataQueue queue;
  store->CreateRequests(queue);  // takes the symbol order the reply refers to
  ASSERT_EQ(queue.size(), 1u);
  // Code order: 000001.sz, 600036.sh, 601166.sh.
  // "y" in 万元; "amount" (元) gives the bar when present.
  ASSERT_TRUE(store->FillReply(
      ParseJson(R"({"field":[{"x":3,"y":"300.5","amount":"3005000"},{"x":1,"y":100},{"x":2,"y":null,"amount":7},)"
                R"({"x":9,"y":5}]})"),
      *queue[0]));
  // Shows "-" for a missing or invalid cell and the stored text otherwise, which carries two
  // decimals.
  auto value = [&](const char* code) {
    auto row = store->FindRow(code);
    auto it = row->cells.find(raised->column);
    return it == row->cells.end() || it->second->invalid ? std::string("-") : it->second->text;
  };
  EXPECT_EQ(value("601166.sh"), "3005000.00");
  EXPECT_EQ(value("000001.sz"), "1000000.00");
  EXPECT_EQ(value("600036.sh"), "-");  // no "y": no value, whatever the amount
}

// ---- the module against the sample services ----

const std::vector<std::pair<const char*, const char*>> kCompanies = {
    {"600519.sh", "贵州茅台"}, {"000858.sz", "五粮液"},   {"601318.sh", "中国平安"}, {"600036.sh", "招商银行"},
    {"000333.sz", "美的集团"}, {"000651.sz", "格力电器"}, {"600030.sh", "中信证券"}, {"601166.sh", "兴业银行"},
    {"000001.sz", "平安银行"}, {"600000.sh", "浦发银行"}, {"600276.sh", "恒瑞医药"}, {"002415.sz", "海康威视"},
};

// Each test builds a 1600x900 host window, creates the module by its registration name, points its
// data at the sample services and sizes it. The borders checked below are worked out for that
// size.
class RouteModuleTest : public verdan_test::ServicesFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, 1600, 900, FALSE);
    module_ = dynamic_cast<CMR::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_CMRDataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_->BaseUrl());
    MoveWindow(module_->GetSafeHwnd(), 0, 0, 1600, 900, TRUE);
    module_->OnSize(0, 1600, 900);
  }
  void TearDown() override {
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(parent_);
    HostFixture::TearDown();
  }
  // The block goes by raw pointer in WPARAM, so block_ keeps it alive while the posted message
  // waits in the queue. Running until idle delivers the message, and WaitCompleted then waits for
  // the downloads it starts.
  bool LoadBlock() {
    block_ = std::make_shared<HQ::StockList>();
    block_->SetCode("B01");
    block_->SetName("样本");
    for (const auto& c : kCompanies) block_->AddStock(c.first, c.second);
    PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(block_.get()), 0);
    MessageLoop::Instance().RunUntilIdle();
    return WaitCompleted();
  }
  // Done means no download is running and the splash is off. Returns false if that does not happen
  // within 30 seconds.
  bool WaitCompleted() {
    return MessageLoop::Instance().RunUntil(
        [this] { return !module_->GetData()->IsDownloading() && !module_->GetChart()->IsSplashEnabled(); },
        std::chrono::seconds(30));
  }
  // Pixels of the plot area that differ from white.
  int PlotPixels(const std::string& path, int bottom) {
    // Saves the module picture, reloads the PNG and counts non-white pixels inside the plot. With
    // left border 192 and top 200, the region starts at (193, 201), and 1525 lies just inside the
    // right border of 74. A wrong image size returns 0, so the caller's threshold fails rather
    // than reading outside the image.
    std::string error;
    EXPECT_TRUE(module_->SavePicture(path, &error)) << error;
    Quillon::UI::RenderedImage image;
    EXPECT_TRUE(Quillon::UI::LoadPngImage(path, image));
    EXPECT_EQ(image.width, 1600);
    EXPECT_EQ(image.height, 900);
    if (image.width != 1600 || image.height != 900) return 0;
    return verdan_test::CountPixels(image, 193, 201, 1525, bottom, verdan_test::NotWhite);
  }

  HWND parent_ = nullptr;
  CMR::ORBDataAnalysis* module_ = nullptr;
  std::shared_ptr<HQ::StockList> block_;
};

// Each page selection rebuilds the indicators and charts. Route items of type 149 must also carry
// white borders and 24-byte value items, the item size that the route tests later rely on when
// they cast the table.
TEST_F(RouteModuleTest, MenuNameAndPageIndicators) {
  EXPECT_EQ(module_->GetName(), "资本市场路线");
  ASSERT_EQ(module_->GetMenuCount(), 2);
  EXPECT_EQ(module_->GetMenuLabel(0), "幕资及机构退出轨迹");
  EXPECT_EQ(module_->GetMenuLabel(1), "幕资分红对比");

  struct Ind {
    const char* caption;
    const char* name;
    const char* api;
    COLORREF colour, selectedColour;
    int type, position;
  };
  struct Page {
    int menu;
    const char* title;
    std::vector<Ind> indexes;
  };
  // Page 0 has two route indicators. Page 1 has two bar indicators on one service plus a derived
  // ratio at position 8 with no api.
  const Page pages[] = {
      {0,
       "行业募资及大机构退出轨迹图(深沪)",
       {{"幕资", "幕资", "/ehr-interface/route/getRouteApi", 0xD59B5B, 0xE3AC6E, 149, 0},
        {"大机构退出", "大机构退出", "/ehr-interface/out/getOutApi", 0x5D99F1, 0x73A7F4, 149, 1}}},
      {1,
       "行业募资分红对比图(深沪)",
       {{"累计总募资（万元）", "累计总募资", "/ehr-interface/API/MarketRoute", 0xBD814E, 0, 120, 0},
        {"累计总分红（万元）", "累计总分红", "/ehr-interface/API/MarketRoute", 0x317DED, 0, 120, 1},
        {"分红超募资比例%", "分红超募资比例", "", 0x00C0FF, 0, 5, 8}}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.title);
    module_->OnMenuItemSelected(p.menu);
    EXPECT_EQ(module_->GetCurrentMenu(), module_->GetMenuLabel(p.menu));
    EXPECT_EQ(module_->GetChartTitle(), p.title);
    EXPECT_EQ(module_->GetTitleStatic()->GetWindowTextW(), p.title);
    const auto& indexes = module_->GetData()->GetIndexes();
    ASSERT_EQ(indexes.size(), p.indexes.size());
    ASSERT_EQ(module_->GetCharts().size(), p.indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
      const Ind& e = p.indexes[i];
      EXPECT_EQ(indexes[i]->caption, e.caption);
      EXPECT_EQ(indexes[i]->name, e.name);
      EXPECT_EQ(indexes[i]->api, e.api);
      EXPECT_EQ(indexes[i]->selected, 1);
      EXPECT_EQ(indexes[i]->colour, e.colour);
      EXPECT_EQ(indexes[i]->chartType, e.type);
      EXPECT_EQ(indexes[i]->position, e.position);
      if (e.type == 149) {
        EXPECT_EQ(indexes[i]->selectedColour, e.selectedColour);
        EXPECT_EQ(indexes[i]->borderColour, 0xFFFFFFu);
        EXPECT_EQ(indexes[i]->selectedBorderColour, 0xFFFFFFu);
        EXPECT_EQ(module_->GetCharts()[i]->paint->GetType(), 149);
        EXPECT_EQ(module_->GetCharts()[i]->values->GetTypeSize(), 24u);
      }
    }
  }
}

// The switch runs twice, so the route layout must come back after the comparison page has changed
// it. On the comparison page the bottom border is (900-259)/2+59 = 320+59 = 379.
TEST_F(RouteModuleTest, RoutePageLayoutAgainstComparisonLayout) {
  auto border = [&] { return module_->GetChart()->GetBorder(); };
  auto* list = module_->GetExtend("CHART_EXTEND_MULTILINE_LIST");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(module_->GetRouteExtend(), nullptr);
  for (int round = 0; round < 2; ++round) {
    module_->OnMenuItemSelected(0);
    module_->OnSize(0, 1600, 900);
    EXPECT_EQ(border().left, 192);
    EXPECT_EQ(border().top, 200);
    EXPECT_EQ(border().right, 74);
    EXPECT_EQ(border().bottom, 120);
    EXPECT_FALSE(module_->GetSecondFrame()->IsVisible());
    EXPECT_FALSE(list->IsVisible());
    EXPECT_FALSE(module_->GetExtend("SCROLLBAR_HORIZONTAL_OFFSET_STOCK")->IsVisible());
    EXPECT_TRUE(module_->GetRouteExtend()->IsVisible());

    module_->OnMenuItemSelected(1);
    module_->OnSize(0, 1600, 900);
    EXPECT_EQ(border().bottom, (900 - 259) / 2 + 59);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_FALSE(module_->GetRouteExtend()->IsVisible());
  }
}

// Every chart holds at most 40 positions, and its tooltip table has the same count. Each written
// value is positive, and its tooltip starts with the caption and has an amount line. More than 10
// filled positions across all charts show the sample data was really used.
TEST_F(RouteModuleTest, RoutePageFromTheSampleServicesAndItsPicture) {
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "renderer not built";
  ASSERT_TRUE(LoadBlock());
  ASSERT_TRUE(module_->IsRoutePage());
  int filled = 0;
  for (const auto& item : module_->GetCharts()) {
    SCOPED_TRACE(item->index->name);
    ASSERT_EQ(item->values->GetTypeSize(), 24u);
    EXPECT_GT(item->count, 0);
    EXPECT_LE(item->count, 40);
    ChartDataArray<tagRouteValueItem>* values = static_cast<ChartDataArray<tagRouteValueItem>*>(item->values.get());
    Quillon::UI::ChartData* tips = module_->GetRouteTooltips(item->index->column);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetCount(), item->count);
    for (int k = 0; k < item->count; ++k)
      if ((*values)[k].value != V::DataAnalysis::kRouteInvalidValue) {
        ++filled;
        EXPECT_GT((*values)[k].value, 0);
        std::string text = item->paint->GetTooltipText(k);
        EXPECT_EQ(text.find(item->index->caption + "："), 0u) << text;
        EXPECT_NE(text.find("\r\n金额："), std::string::npos) << text;
      }
  }
  EXPECT_GT(filled, 10);
  int frameCount = -1;
  module_->GetMainFrame()->GetAttribute("Frame_XPoint_Count", frameCount);
  EXPECT_EQ(frameCount, 40);
  // The first y range bound must be above 0, and the main frame shows no horizontal or vertical
  // info lines on the route page.
  EXPECT_GT(module_->GetYRange()[0], 0);
  EXPECT_EQ(module_->GetMainFrame()->GetHorizontalInfoCount(), 0);
  EXPECT_EQ(module_->GetMainFrame()->GetVerticalInfoCount(), 0);
  EXPECT_GT(PlotPixels(Home() + "route.png", 900 - 120), 5000);
}

// For each row, the ratio is (paid/raised − 1)·100, so raised 200 and paid 250 give 25. When
// either input is invalid, the ratio is invalid. Rows must be ordered by the first indicator,
// largest first. The plot bottom is 900−379 = 521.
TEST_F(RouteModuleTest, ComparisonPageBarsAndRatioFromTheSampleServices) {
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "renderer not built";
  ASSERT_TRUE(LoadBlock());
  module_->OnMenuItemSelected(1);
  ASSERT_TRUE(WaitCompleted());
  const auto& indexes = module_->GetData()->GetIndexes();
  ASSERT_EQ(indexes.size(), 3u);
  int ratios = 0, bars = 0;
  for (int pos = 0; pos < module_->GetData()->GetRowCount(); ++pos) {
    auto raised = module_->GetData()->GetCell(pos, indexes[0]->column);
    auto paid = module_->GetData()->GetCell(pos, indexes[1]->column);
    auto ratio = module_->GetData()->GetCell(pos, indexes[2]->column);
    ASSERT_TRUE(raised && paid && ratio);
    bars += !raised->invalid;
    if (raised->invalid || paid->invalid) {
      EXPECT_TRUE(ratio->invalid);
      continue;
    }
    ++ratios;
    EXPECT_NEAR(ratio->value, (paid->value / raised->value - 1) * 100, 1e-9);
  }
  EXPECT_GE(bars, 8);
  EXPECT_GE(ratios, 6);
  // Sorted by the first indicator, largest first.
  EXPECT_GE(module_->GetData()->GetCellValue(0, indexes[0]->column),
            module_->GetData()->GetCellValue(1, indexes[0]->column));
  EXPECT_GT(module_->GetCharts()[0]->count, 0);
  EXPECT_TRUE(module_->GetSecondFrame()->IsVisible());
  EXPECT_GT(PlotPixels(Home() + "compare.png", 900 - ((900 - 259) / 2 + 59)), 5000);
}

// SetStockList is called directly, so the download is still running when page 0 is asked for. The
// module refuses the switch and logs the refusal, and the same request succeeds once the download
// has finished.
TEST_F(RouteModuleTest, PageSwitchDuringADownloadIsRefused) {
  block_ = std::make_shared<HQ::StockList>();
  for (const auto& c : kCompanies) block_->AddStock(c.first, c.second);
  module_->OnMenuItemSelected(1);
  ASSERT_TRUE(WaitCompleted());
  module_->SetStockList(block_.get(), 0);
  ASSERT_TRUE(module_->GetData()->IsDownloading());
  module_->OnMenuItemSelected(0);
  EXPECT_EQ(module_->GetCurrentMenu(), "幕资分红对比");
  EXPECT_TRUE(HasLineContaining("download running, page 幕资及机构退出轨迹 not opened"));
  ASSERT_TRUE(WaitCompleted());
  module_->OnMenuItemSelected(0);
  EXPECT_EQ(module_->GetCurrentMenu(), "幕资及机构退出轨迹");
}

}  // namespace
