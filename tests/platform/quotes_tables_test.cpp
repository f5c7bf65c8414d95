// Quote records and tables: loading at start-up, lookups, attributes, security
// orders, stock lists and history capital objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/Quotes.h"
#include "host/Securities.h"
#include "support/TestHome.h"

using Quillon::Host::SecurityRecord;

namespace {

// Of the eleven data lines, "bad line" and "600000.sz" on table 0 are rejected, which leaves nine
// records. The table column sets where each record goes: .sh records on table 0, .sz on 1, .hk on
// 5, one record each on 6, 9 and 12.
const char kSmallUniverse[] =
    "code,name,market,kind,table,id\n"
    "600030.sh,中信证券,2,1,0,11\n"
    "000001.sh,上证指数,2,2,0,10\n"
    "600000.sh,浦发银行,2,1,0,12\n"
    "000001.sz,平安银行,2,1,1,20\n"
    "HSI.hk,恒生指数,3,2,5,30\n"
    "00001.hk,长和,3,1,5,31\n"
    "USDCNY.fe,美元兑人民币,0,5,6,40\n"
    "cu2509.sh,沪铜2509,0,6,9,50\n"
    "M0000612.mi,CPI:当月同比,0,0,12,60\n"
    "bad line\n"
    "600000.sz,错后缀,2,1,0,70\n";

class QuoteTables : public verdan_test::HostFixture {
 protected:
  void TearDown() override {
    Quillon::Host::RemoveQuoteTables();
    verdan_test::HostFixture::TearDown();
  }
  IQuotesData* Load() {
    WriteHomeFile("config/securities.csv", kSmallUniverse);
    EXPECT_TRUE(Quillon::Host::LoadQuoteTables(Home()));
    return HQInterface::GetInstance()->GetQuotesData();
  }
};

std::vector<std::string> Symbols(const std::vector<tagStockIndex>& table) {
  std::vector<std::string> out;
  for (const auto& s : table) out.push_back(s.Symbol());
  return out;
}

// A record on table 0 with the given id, whose code gets the ".sh" suffix and whose name is the
// bare code.
tagStockIndex Stock(int32_t id, const char* code) {
  return Quillon::Host::MakeStockIndex(SecurityRecord{std::string(code) + ".sh", code, 2, 1, 0, id});
}

}  // namespace

TEST(QuoteRecord, LayoutAndFields) {
  tagStockIndex s = Quillon::Host::MakeStockIndex({"00001.hk", "长和", 3, 1, 5, 31});
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&s);
  // The first byte holds the table value 5, the same index that GetMarketTable takes.
  EXPECT_EQ(bytes[0], 5);  // the market number comes first
  EXPECT_TRUE(s.IsPresent());
  EXPECT_EQ(s.id, 31);
  EXPECT_EQ(s.Code(), "00001");
  EXPECT_EQ(s.Suffix(), "hk");
  EXPECT_EQ(s.Symbol(), "00001.hk");
  EXPECT_EQ(s.Name(), "长和");

  tagStockIndex copy;
  // Copying the raw bytes keeps the symbol, so the record carries its text inline.
  std::memcpy(&copy, &s, sizeof s);
  EXPECT_EQ(copy.Symbol(), "00001.hk");

  // A zero-filled record counts as absent and has an empty symbol.
  tagStockIndex none{};
  EXPECT_FALSE(none.IsPresent());
  EXPECT_EQ(none.Symbol(), "");
}

TEST(QuoteRecord, LongNamesAreCutOnCharacterBoundaries) {
  std::string name;
  for (int i = 0; i < 40; ++i) name += "长";  // 120 bytes
  tagStockIndex s = Quillon::Host::MakeStockIndex({"600000.sh", name, 2, 1, 0, 1});
  // A cut at 103 bytes would split the 35th three-byte character, so the name stops after 34 whole
  // characters.
  EXPECT_EQ(s.Name().size(), 102u);  // 34 whole characters fit in 103 bytes
  EXPECT_EQ(s.Name(), name.substr(0, 102));
}

TEST_F(QuoteTables, LoadedFromTheHomeInFileOrderPerTable) {
  IQuotesData* q = Load();
  ASSERT_NE(q, nullptr);
  // There are 15 tables, indexed 0 to 14, and an index outside that range reads as an empty table.
  // Each table keeps the file's order rather than sorting by code.
  EXPECT_EQ(q->GetMarketCount(), 15);
  EXPECT_EQ(q->GetStockCount(), 9);
  EXPECT_EQ(Symbols(q->GetMarketTable(0)), (std::vector<std::string>{"600030.sh", "000001.sh", "600000.sh"}));
  EXPECT_EQ(Symbols(q->GetMarketTable(5)), (std::vector<std::string>{"HSI.hk", "00001.hk"}));
  EXPECT_EQ(Symbols(q->GetMarketTable(9)), std::vector<std::string>{"cu2509.sh"});
  EXPECT_TRUE(q->GetMarketTable(3).empty());
  EXPECT_TRUE(q->GetMarketTable(15).empty());
  EXPECT_TRUE(q->GetMarketTable(-1).empty());
  EXPECT_TRUE(HasLine("[QuotesData::Load] Count=9,Path=" + Home() + "config/securities.csv"));
}

TEST_F(QuoteTables, LookupByCodeBareCodeAndId) {
  IQuotesData* q = Load();
  ASSERT_NE(q, nullptr);
  struct Case {
    const char* code;
    const char* symbol;  // null: unknown
  };
  // A bare code resolves to a full symbol: "000001" gives 000001.sh even though 000001.sz is also
  // loaded. Matching is case-sensitive, and "600000.sz" is unknown because its line was rejected.
  const Case cases[] = {
      {"600000.sh", "600000.sh"}, {"000001.sz", "000001.sz"}, {"000001.sh", "000001.sh"},
      {"cu2509.sh", "cu2509.sh"}, {"000001", "000001.sh"},    {"00001", "00001.hk"},
      {"600000.sz", nullptr},     {"hsi.hk", nullptr},        {"", nullptr},
      {".sh", nullptr},
  };
  for (const Case& c : cases) {
    const tagStockIndex* s = q->GetIndex(c.code);
    const tagStockIndex* viaInterface = HQInterface::GetInstance()->GetStock(c.code);
    EXPECT_EQ(s, viaInterface) << c.code;
    if (!c.symbol) {
      EXPECT_EQ(s, nullptr) << c.code;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.code;
    EXPECT_EQ(s->Symbol(), c.symbol) << c.code;
  }
  const tagStockIndex* hsi = q->GetIndexByID(30);
  ASSERT_NE(hsi, nullptr);
  EXPECT_EQ(hsi->Name(), "恒生指数");
  // Id 70 belonged to the rejected 600000.sz line, so it finds nothing.
  EXPECT_EQ(q->GetIndexByID(70), nullptr);
}

TEST_F(QuoteTables, AbsentFileMeansNoTables) {
  ASSERT_NE(Load(), nullptr);
  WriteHomeFile("other/securities.csv", kSmallUniverse);
  // The file is not where the loader looks under that home. The failed load leaves no tables at
  // all rather than keeping the ones loaded before it.
  EXPECT_FALSE(Quillon::Host::LoadQuoteTables(Home() + "other"));
  EXPECT_EQ(HQInterface::GetInstance()->GetQuotesData(), nullptr);
  EXPECT_EQ(HQInterface::GetInstance()->GetStock("600000.sh"), nullptr);
}

TEST(QuoteTablesInstall, RepeatedAndInvalidRecordsAreLeftOut) {
  // The first record with a code or id wins. The later 600000.sh and the second record with id 1
  // are dropped, and so is the .sz code on table 0, which leaves two records.
  int n = Quillon::Host::InstallQuoteTables({
      {"600000.sh", "浦发银行", 2, 1, 0, 1},
      {"600000.sh", "重复", 2, 1, 0, 2},
      {"600030.sh", "同编号", 2, 1, 0, 1},
      {"600036.sz", "错表", 2, 1, 0, 3},
      {"HSI.hk", "恒生指数", 3, 2, 5, 4},
  });
  EXPECT_EQ(n, 2);
  IQuotesData* q = HQInterface::GetInstance()->GetQuotesData();
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->GetIndex("600000.sh")->Name(), "浦发银行");
  EXPECT_EQ(q->GetIndex("600030.sh"), nullptr);
  Quillon::Host::RemoveQuoteTables();
}

TEST_F(QuoteTables, StockAttributes) {
  IQuotesData* q = Load();
  ASSERT_NE(q, nullptr);
  struct Case {
    const char* code;
    BOOL ok;
    int market, kind;
  };
  // M0000612.mi is loaded but still yields FALSE and leaves both outputs at -1. USDCNY.fe, also
  // with market 0, succeeds.
  const Case cases[] = {
      {"600030.sh", TRUE, 2, 1}, {"000001.sh", TRUE, 2, 2}, {"00001.hk", TRUE, 3, 1},       {"HSI.hk", TRUE, 3, 2},
      {"USDCNY.fe", TRUE, 0, 5}, {"cu2509.sh", TRUE, 0, 6}, {"M0000612.mi", FALSE, -1, -1},
  };
  for (const Case& c : cases) {
    int market = -1, kind = -1;
    EXPECT_EQ(GetStockAttribute(q->GetIndex(c.code), &market, &kind), c.ok) << c.code;
    EXPECT_EQ(market, c.market) << c.code;
    EXPECT_EQ(kind, c.kind) << c.code;
  }
  tagStockIndex none{};
  int market = -1, kind = -1;
  EXPECT_FALSE(GetStockAttribute(&none, &market, &kind));
  EXPECT_FALSE(GetStockAttribute(nullptr, &market, &kind));
}

TEST(StockOrderTest, NextAndPreviousWrapAroundByIdentifier) {
  auto order = std::make_shared<StockOrder>();
  auto other = std::make_shared<StockOrder>();
  EXPECT_GT(order->GetID(), 0);
  EXPECT_NE(order->GetID(), other->GetID());

  // Ids 1 to 3 with codes 600001 to 600003. Adding id 2 again fails whatever its code is.
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(order->AddStock(Stock(i, ("60000" + std::to_string(i)).c_str())));
  EXPECT_FALSE(order->AddStock(Stock(2, "600002")));  // already in the order
  EXPECT_FALSE(order->AddStock(tagStockIndex{}));     // no security
  EXPECT_EQ(order->GetCount(), 3);

  struct Case {
    int from;
    int next, prev;
  };
  // Next and previous wrap around the ends: next of 3 is 1 and previous of 1 is 3.
  const Case cases[] = {{1, 2, 3}, {2, 3, 1}, {3, 1, 2}};
  for (const Case& c : cases) {
    tagStockIndex from = Stock(c.from, "any");  // matched by identifier, not by text
    tagStockIndex got{};
    ASSERT_TRUE(order->GetNextStock(from, got)) << c.from;
    EXPECT_EQ(got.id, c.next);
    ASSERT_TRUE(order->GetPrevStock(from, got)) << c.from;
    EXPECT_EQ(got.id, c.prev);
  }
  tagStockIndex got{};
  EXPECT_FALSE(order->GetNextStock(Stock(9, "600009"), got));
  EXPECT_FALSE(order->GetPrevStock(tagStockIndex{}, got));

  other->AddStock(Stock(1, "600001"));
  // An order with one member has no other stock to step to, so stepping fails.
  EXPECT_FALSE(other->GetNextStock(Stock(1, "600001"), got));  // its only member

  order->Clear();
  EXPECT_EQ(order->GetCount(), 0);
  EXPECT_EQ(order->Find(Stock(1, "600001")), -1);
  EXPECT_TRUE(order->AddStock(Stock(1, "600001")));
}

TEST(StockListTest, Operations) {
  HQ::StockList list;
  list.SetName("银行");
  list.SetCode("bank.png");
  list.AddStock("600000.sh", "浦发银行");
  list.AddStock("600036.sh");
  list.SetValue("cid", "1001");
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetStock(0), "600000.sh");
  EXPECT_EQ(list.GetStockName(0), "浦发银行");
  EXPECT_EQ(list.GetStock(1), "600036.sh");
  EXPECT_EQ(list.GetStockName(1), "");
  // Indexes outside 0 to count-1 give an empty string, as does a stock added without a name.
  EXPECT_EQ(list.GetStock(2), "");
  EXPECT_EQ(list.GetStock(-1), "");
  EXPECT_EQ(list.GetName(), "银行");
  EXPECT_EQ(list.GetCode(), "bank.png");
  EXPECT_EQ(list.GetValue("cid"), "1001");
  EXPECT_EQ(list.GetValue("industry"), "");
  list.ClearStock();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetName(), "银行");  // clearing the securities keeps the list's own fields
}

TEST(HistoryCapital, RecordsArePacked12BytesLittleEndian) {
  tagHistoryCapital rec[2];
  rec[0].date = 20240315;
  rec[0].capital = 29352080397LL;
  rec[1].date = 19991110;
  rec[1].capital = 1500000000LL;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(rec);
  int32_t date;
  int64_t capital;
  // The second record starts at byte 12: its date takes 4 bytes and its capital follows at 16,
  // with no padding between them.
  std::memcpy(&date, b + 12, 4);
  std::memcpy(&capital, b + 16, 8);
  EXPECT_EQ(date, 19991110);
  EXPECT_EQ(capital, 1500000000LL);
  // 20240315 = 0x0134D6BB, stored low byte first.
  EXPECT_EQ(b[0], 0xBB);
  EXPECT_EQ(b[3], 0x01);

  HistoryStockData h("600000");
  EXPECT_EQ(h.GetName(), "600000");
  EXPECT_EQ(h.SetHistoryCapitalData(rec, 2), 2);
  int32_t d;
  int64_t c;
  // Records are stored sorted by date, so the record given second comes back as item 0.
  ASSERT_TRUE(h.GetItem(0, &d, &c));  // put in date order
  EXPECT_EQ(d, 19991110);
  EXPECT_EQ(c, 1500000000LL);
  ASSERT_TRUE(h.GetItem(1, &d, &c));
  EXPECT_EQ(d, 20240315);
  EXPECT_FALSE(h.GetItem(2, &d, &c));

  struct Case {
    int32_t day;
    int64_t capital;
  };
  // A day before the first change gives 0. Any later day gives the capital of the latest change on
  // or before it: 20240314 still gets the 1999 value.
  const Case cases[] = {{19991109, 0},
                        {19991110, 1500000000LL},
                        {20240314, 1500000000LL},
                        {20240315, 29352080397LL},
                        {20991231, 29352080397LL}};
  for (const Case& k : cases) EXPECT_EQ(h.GetCapital(k.day), k.capital) << k.day;

  // A null array stores nothing and also drops the two records set before.
  EXPECT_EQ(h.SetHistoryCapitalData(nullptr, 3), 0);
  EXPECT_EQ(h.GetCount(), 0);
}
