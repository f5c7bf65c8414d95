// Workspace quote context and stock history context.
#include <gtest/gtest.h>

#include "host/Environment.h"
#include "host/Module.h"
#include "host/Profile.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/Window.h"
#include "quotes/GlobalHQData.h"
#include "quotes/GlobalStockHistoryData.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;

namespace {

// Installs quote tables built from the default universe before each test and removes them after.
// The universe is generated once per process, through the static local.
class QuoteContextTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    static const std::vector<Quillon::Host::SecurityRecord> universe = Quillon::Host::GenerateSampleSecurities();
    Quillon::Host::InstallQuoteTables(universe);
  }
  void TearDown() override {
    Quillon::Host::RemoveQuoteTables();
    HostFixture::TearDown();
  }
  std::string ConfigFile() { return Home() + "locache/config/verdan.config.ini"; }
  std::string Read(const char* section, const std::string& key) {
    return GetPrivateProfileString(section, key, "<none>", ConfigFile());
  }
};

TEST_F(QuoteContextTest, DefaultsWithoutConfiguration) {
  V::GlobalHQData data;
  data.LoadAll();
  // Turns off the save in the destructor, so that the defaults checked here do not write a
  // configuration file.
  data.SetSaveOnDestroy(false);
  EXPECT_EQ("000001@analyst01", data.GetPortfolioID());
  EXPECT_EQ("000001@analyst01", data.GetPortfolioName());
  EXPECT_EQ("000001@analyst01", g_ORBEnvirormentVariables.GetVariable("@@PortID"));
  EXPECT_EQ("000001@analyst01", g_ORBEnvirormentVariables.GetVariable("#sys#port#"));
  EXPECT_EQ("000001@analyst01", g_ORBEnvirormentVariables.GetVariable("@@PortName"));
  EXPECT_EQ("600000.sh", data.CurrentStock().Symbol());
  // Every row of DefaultStocks() must be answered by GetLastStock for its own market and kind.
  for (const auto& row : V::GlobalHQData::DefaultStocks()) {
    const tagStockIndex* s = data.GetLastStock("", "", row.market, row.kind);
    ASSERT_NE(nullptr, s) << row.code;
    EXPECT_EQ(row.code, s->Symbol());
  }
  ASSERT_EQ(1u, data.DefaultOrders().size());
  // The single default order holds as many securities as the installed quote tables.
  EXPECT_EQ(HQInterface::GetInstance()->GetQuotesData()->GetStockCount(), data.DefaultOrders()[0]->GetCount());
  EXPECT_TRUE(HasLineContaining("[GlobalHQData::LoadDefaltStockOrder] Count="));
}

TEST_F(QuoteContextTest, ConfiguredSecuritiesAndUnknownCodesFallBack) {
  // The Name key sets the current stock, and Name_<market>_<kind> keys set the last stock per
  // market and kind. NOPE.hk is not in the tables, so market 3 kind 2 keeps its default, HSI.hk.
  WriteHomeFile("locache/config/verdan.config.ini",
                "[Portfolio]\nID=000777@analyst01\nName=成长组合\n[Stock]\nName=000002.sz\n"
                "Name_3_2=NOPE.hk\nName_2_1=600519.sh\n");
  V::GlobalHQData data;
  data.LoadAll();
  data.SetSaveOnDestroy(false);
  EXPECT_EQ("000777@analyst01", data.GetPortfolioID());
  EXPECT_EQ("成长组合", data.GetPortfolioName());
  EXPECT_EQ("000002.sz", data.CurrentStock().Symbol());
  EXPECT_EQ("HSI.hk", data.GetLastStock("", "", 3, 2)->Symbol());
  EXPECT_EQ("600519.sh", data.GetLastStock("", "", 2, 1)->Symbol());
}

TEST_F(QuoteContextTest, SetStockRemembersMarketKindAndMarketZero) {
  V::GlobalHQData data;
  data.LoadAll();
  data.SetSaveOnDestroy(false);
  // SetStock returns 0 for an unknown code and 1 on success. A successful call records the stock
  // under its own market and kind and under kind 0 of that market, and leaves the market's other
  // kinds alone.
  EXPECT_EQ(0, data.SetStock("C", "M", "NOSUCH.sh"));
  EXPECT_EQ(1, data.SetStock("CReport", "报表", "601318.sh"));
  EXPECT_TRUE(HasLine("[GlobalHQData::SetStock] ClassName=CReport,ModuleName=报表,Symbol=601318.sh"));
  EXPECT_EQ("601318.sh", data.CurrentStock().Symbol());
  EXPECT_EQ("601318.sh", data.GetLastStock("", "", 2, 1)->Symbol());
  EXPECT_EQ("601318.sh", data.GetLastStock("", "", 2, 0)->Symbol());
  EXPECT_EQ("000001.sh", data.GetLastStock("", "", 2, 2)->Symbol());  // untouched
  const tagStockIndex* got = data.GetStock("CView", "行情");
  EXPECT_EQ("601318.sh", got->Symbol());
}

// This is run without tables: setting a stock fails, no default order is built, and no last stock
// is found.
TEST_F(QuoteContextTest, WithoutQuoteTablesNothingIsSetOrLoaded) {
  Quillon::Host::RemoveQuoteTables();
  V::GlobalHQData data;
  data.LoadAll();
  data.SetSaveOnDestroy(false);
  EXPECT_EQ(0, data.SetStock("C", "M", "600000.sh"));
  EXPECT_TRUE(data.DefaultOrders().empty());
  EXPECT_EQ(nullptr, data.GetLastStock("", "", 2, 1));
  EXPECT_EQ("000001@analyst01", data.GetPortfolioID());  // the portfolio needs no tables
}

TEST_F(QuoteContextTest, MarketSuffixTable) {
  V::GlobalHQData data;
  struct Case {
    int index, selector;
    const char* suffix;
    int number;
  } cases[] = {{0, 0, "sh", 0},  {8, 0, "cf", 101},   {9, 0, "sh", 102},  {11, 0, "cz", 99},
               {14, 0, "gd", 0}, {15, 0, nullptr, 0}, {0, 1, nullptr, 0}, {-1, 0, nullptr, 0}};
  // The expected cases show that index 15, index -1 and selector 1 give nullptr. Index 9 shares
  // the suffix "sh" with index 0 but carries number 102.
  for (auto& c : cases) {
    const auto* s = data.GetMarketSuffix(c.index, c.selector);
    if (!c.suffix) {
      EXPECT_EQ(nullptr, s) << c.index << "/" << c.selector;
      continue;
    }
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ(c.suffix, s->suffix);
    EXPECT_EQ(c.number, s->number);
  }
}

TEST_F(QuoteContextTest, ValidAveragePriceIndexesIgnoreLineEnds) {
  // The file has CRLF line ends, one empty line, and " 3 " with spaces. The count of 3 shows that
  // the empty line is skipped and that the spaces are trimmed.
  WriteHomeFile("syswsp/analyst01/__@Admin@__/ValidAvgPriceIndex.txt", "1001\r\n1002\r\n\r\n 3 \r\n");
  V::GlobalHQData data;
  data.LoadValidAvgPriceIndex();
  EXPECT_EQ(3u, data.ValidAvgPriceCount());
  EXPECT_EQ(1, data.IsValidAvgPriceIndex(1002));
  EXPECT_EQ(1, data.IsValidAvgPriceIndex(3));
  EXPECT_EQ(0, data.IsValidAvgPriceIndex(0));
}

TEST_F(QuoteContextTest, SaveRoundTripKeepsPortfolioAndSecurities) {
  {
    // The inner scope ends the object here, and its destructor writes the configuration that the
    // reads below check.
    V::GlobalHQData data;
    data.LoadAll();
    data.SetStock("", "", "00700.hk");
    data.SetPortfolioID("000123@analyst01");
    data.SetPortfolioName("港股组合");
  }  // saved by the destructor
  EXPECT_EQ("000123@analyst01", Read("Portfolio", "ID"));
  EXPECT_EQ("港股组合", Read("Portfolio", "Name"));
  EXPECT_EQ("00700.hk", Read("Stock", "Name"));
  EXPECT_EQ("00700.hk", Read("Stock", "Name_3_1"));
  // Only the Hong Kong stock kind was set, so Name_3_2 is saved with its default value.
  EXPECT_EQ("HSI.hk", Read("Stock", "Name_3_2"));
  V::GlobalHQData again;
  again.LoadAll();
  again.SetSaveOnDestroy(false);
  EXPECT_EQ("00700.hk", again.CurrentStock().Symbol());
  // After reloading, kind 0 of market 3 also answers with the stock that was set last.
  EXPECT_EQ("00700.hk", again.GetLastStock("", "", 3, 0)->Symbol());
  EXPECT_EQ("港股组合", again.GetPortfolioName());
}

TEST_F(QuoteContextTest, PortfolioIdIsCutTo63Characters) {
  V::GlobalHQData data;
  // An 80-character ID is kept as its first 63 characters, and the @@PortID variable receives the
  // shortened value.
  data.SetPortfolioID(std::string(80, '9'));
  EXPECT_EQ(63u, data.GetPortfolioID().size());
  EXPECT_EQ(std::string(63, '9'), g_ORBEnvirormentVariables.GetVariable("@@PortID"));
}

TEST_F(QuoteContextTest, NextAndPreviousSearchTheCustomOrderFirst) {
  V::GlobalHQData data;
  data.LoadAll();
  data.SetSaveOnDestroy(false);
  IQuotesData* q = HQInterface::GetInstance()->GetQuotesData();
  auto custom = std::make_shared<StockOrder>();
  custom->AddStock(*q->GetIndex("600000.sh"));
  custom->AddStock(*q->GetIndex("00700.hk"));
  data.SetCustomOrder(custom);

  int orderId = 0;
  tagStockIndex next{};
  // The custom order is searched first. It holds 600000.sh and then 00700.hk, so the next stock is
  // 00700.hk and orderId becomes the custom order's ID.
  ASSERT_TRUE(data.GetNextStock(*q->GetIndex("600000.sh"), orderId, next));
  EXPECT_EQ("00700.hk", next.Symbol());
  EXPECT_EQ(custom->GetID(), orderId);

  // Not in the custom order: a default order answers and names itself.
  orderId = 0;
  // 000002.sz is not in the custom order, so the first default order answers and sets orderId to
  // its own ID.
  const tagStockIndex* other = q->GetIndex("000002.sz");
  ASSERT_TRUE(data.GetPrevStock(*other, orderId, next));
  EXPECT_EQ(data.DefaultOrders()[0]->GetID(), orderId);
  EXPECT_NE(other->id, next.id);
}

// ---- stock history ----

class StockHistoryTest : public QuoteContextTest {
 protected:
  // Creates a window whose procedure passes WM_TAVCOMMAND_REPLY messages to DispatchCommandReply,
  // and makes it the main frame so that replies reach history_. TearDown undoes these steps in
  // reverse order, unregistering history_ before the window is destroyed.
  void SetUp() override {
    QuoteContextTest::SetUp();
    frame_ = Quillon::Host::CreateHostWindow([](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == WM_TAVCOMMAND_REPLY) return Quillon::Host::DispatchCommandReply(wp, lp);
      return 0;
    });
    Quillon::Host::SetMainFrame(frame_);
    history_.Clear();
    HQInterface::GetInstance()->SetGlobalStockHistoryData(&history_);
  }
  void TearDown() override {
    HQInterface::GetInstance()->SetGlobalStockHistoryData(nullptr);
    Quillon::Host::SetMainFrame(nullptr);
    DestroyWindow(frame_);
    QuoteContextTest::TearDown();
  }
  HWND frame_ = nullptr;
  V::GlobalStockHistoryData history_;
};

TEST_F(StockHistoryTest, AddHistoryRequestsAndReceivesTheSeries) {
  WriteHomeFile("syswsp/__@Admin@__/HistoryCapital.txt", Quillon::Host::kHistoryCapitalQuery);
  ASSERT_TRUE(history_.LoadTemplate(Home() + "syswsp/__@Admin@__/HistoryCapital.txt"));
  const tagStockIndex* s = HQInterface::GetInstance()->GetStock("600000.sh");
  ASSERT_NE(nullptr, s);
  // Returns 1 when it creates the object for a security and 0 when that security already has one.
  EXPECT_EQ(1, history_.AddHistory(*s));
  EXPECT_EQ(0, history_.AddHistory(*s));  // one object per security
  auto h = history_.GetHistory(*s);
  ASSERT_TRUE(h);
  EXPECT_EQ("600000", h->GetName());
  // Runs the message loop until it is idle, so the request's reply is delivered and the series is
  // filled.
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_GT(h->GetCount(), 0);
  int32_t date = 0;
  int64_t capital = 0;
  ASSERT_TRUE(h->GetItem(0, &date, &capital));
  EXPECT_GT(date, 19000101);
  EXPECT_GT(capital, 0);
}

TEST_F(StockHistoryTest, RepliesThatCannotBeUsedAreRefused) {
  const tagStockIndex* s = HQInterface::GetInstance()->GetStock("600000.sh");
  TavCommandReply failed;
  failed.status = 1;
  // A reply is refused when its status is nonzero, when no history object exists for its security,
  // or when the capital field is missing.
  EXPECT_EQ(0, history_.RecvHistory(&failed));
  TavCommandReply noObject;  // the security has no history object yet
  noObject.data = R"({"fields":["seccode","date","capital"],"rows":[["600000.sh","2020-01-02",100]]})";
  EXPECT_EQ(0, history_.RecvHistory(&noObject));
  // Without a loaded template no request is sent, so the reply below is the only data this object
  // receives.
  history_.AddHistory(*s);  // no template: no request, but the object exists
  TavCommandReply missingField;
  missingField.data = R"({"fields":["seccode","date"],"rows":[["600000.sh","2020-01-02"]]})";
  EXPECT_EQ(0, history_.RecvHistory(&missingField));
  TavCommandReply good;
  good.data = R"({"fields":["seccode","date","capital"],"rows":[["600000.sh","2020-01-02",100],)"
              R"(["600000.sh","2021-06-30",null],["600000.sh","2022-07-01",250]]})";
  // The row with a null capital is dropped, which leaves two items.
  EXPECT_EQ(1, history_.RecvHistory(&good));
  auto h = history_.GetHistory(*s);
  ASSERT_EQ(2, h->GetCount());
  // GetCapital(date) answers with the latest item on or before the date. 20221231 finds the
  // 2022-07-01 row (250), and 20210101 finds the 2020-01-02 row (100).
  EXPECT_EQ(250, h->GetCapital(20221231));
  EXPECT_EQ(100, h->GetCapital(20210101));
}

}  // namespace
