// Command queries: record sets, host parameter substitution, the history capital
// query answered through the message loop and handed to the history provider.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Environment.h"
#include "host/Quotes.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "support/TestHome.h"

namespace {

// A history provider that keeps what reached it.
class RecordingHistory : public IGlobalStockHistoryData {
 public:
  // Only RecvHistory does anything here: it copies each reply it is handed and returns 1.
  std::shared_ptr<HistoryStockData> GetHistory(const tagStockIndex&) override { return nullptr; }
  int AddHistory(const tagStockIndex&) override { return 0; }
  int RequestHistory(const tagStockIndex&) override { return 0; }
  int RecvHistory(const TavCommandReply* reply) override {
    replies.push_back(*reply);
    return 1;
  }
  std::vector<TavCommandReply> replies;
};

class CommandQuery : public verdan_test::HostFixture {
 protected:
  // The sample quote tables are installed before any query. This fixture is registered as the
  // global history provider, and the host window's procedure counts each reply message and passes
  // it to DispatchCommandReply.
  void SetUp() override {
    verdan_test::HostFixture::SetUp();
    Quillon::Host::InstallQuoteTables(Quillon::Host::GenerateSampleSecurities());
    HQInterface::GetInstance()->SetGlobalStockHistoryData(&history_);
    frame_ = Quillon::Host::CreateHostWindow([this](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == WM_TAVCOMMAND_REPLY) {
        ++repliesSeen_;
        return Quillon::Host::DispatchCommandReply(wp, lp);
      }
      (void)h;
      return 0;
    });
  }
  // TearDown undoes SetUp in reverse order. The provider is unregistered before history_ is
  // destroyed along with the fixture.
  void TearDown() override {
    DestroyWindow(frame_);
    HQInterface::GetInstance()->SetGlobalStockHistoryData(nullptr);
    Quillon::Host::RemoveQuoteTables();
    verdan_test::HostFixture::TearDown();
  }
  // The query text goes under the same "!"/"@" key that VDALCodeReplaceORBParam reads. The return
  // is the query id: above 0 when the query is sent, and 0 when it is refused.
  int Query(const std::string& text, UINT command = TAV_COMMAND_HISTORY_CAPITAL) {
    SysKit_keyvar config;
    config.SetKey("!", "@", text);
    return TavCommandQuery(frame_, command, &config, 10000);
  }
  // Runs the loop and returns the one reply that reached the provider.
  TavCommandReply Received() {
    // Replies are not handled until the loop runs. Clearing the recorded replies afterwards lets
    // each call see only the reply to the query just before it.
    Quillon::Host::MessageLoop::Instance().RunUntilIdle();
    EXPECT_EQ(history_.replies.size(), 1u);
    TavCommandReply r = history_.replies.empty() ? TavCommandReply() : history_.replies.back();
    history_.replies.clear();
    return r;
  }

  RecordingHistory history_;
  HWND frame_ = nullptr;
  int repliesSeen_ = 0;
};

}  // namespace

TEST(RecordSet, LoadsFieldsRowsAndTypedCells) {
  TavRecordSet rs;
  // Cells come as strings, numbers or null. A date can be written as YYYY-MM-DD, as a yyyymmdd
  // number, or as YYYY/MM/DD with a time, which is dropped. A capital can be an integer, a float
  // such as 1.5e9, or a numeric string.
  ASSERT_TRUE(rs.LoadText(R"({"fields":["seccode","date","capital","note"],
      "rows":[["600000.sh","2024-03-15",29352080397,"x"],
              ["600000.sh",20230102,1.5e9],
              ["600000.sh","2022/07/01 00:00:00","812000000",null],
              ["600000.sh",null,"abc"]]})"));
  EXPECT_EQ(rs.GetFieldCount(), 4);
  EXPECT_EQ(rs.GetFieldName(2), "capital");
  EXPECT_EQ(rs.GetFieldIndex("note"), 3);
  EXPECT_FALSE(rs.HasField("volume"));
  EXPECT_EQ(rs.GetRowCount(), 4);

  int32_t date = 0;
  int64_t capital = 0;
  struct Case {
    int row;
    bool hasDate;
    int32_t date;
    bool hasCapital;
    int64_t capital;
  };
  // Row 3 has a null date and the text "abc" as capital, so both typed reads fail.
  const Case cases[] = {{0, true, 20240315, true, 29352080397LL},
                        {1, true, 20230102, true, 1500000000LL},
                        {2, true, 20220701, true, 812000000LL},
                        {3, false, 0, false, 0}};
  for (const Case& c : cases) {
    date = 0;
    capital = 0;
    EXPECT_EQ(rs.GetDate(c.row, "date", &date), c.hasDate) << c.row;
    if (c.hasDate) {
      EXPECT_EQ(date, c.date) << c.row;
    }
    EXPECT_EQ(rs.GetInt64(c.row, "capital", &capital), c.hasCapital) << c.row;
    if (c.hasCapital) {
      EXPECT_EQ(capital, c.capital) << c.row;
    }
  }
  // A cell is null when its row is too short, the row does not exist, or the field does not exist.
  EXPECT_TRUE(rs.IsNull(1, "note"));  // short row
  EXPECT_TRUE(rs.IsNull(2, "note"));
  EXPECT_TRUE(rs.IsNull(3, "date"));
  EXPECT_TRUE(rs.IsNull(9, "date"));
  EXPECT_TRUE(rs.IsNull(0, "volume"));
  EXPECT_EQ(rs.GetString(0, "seccode"), "600000.sh");
  // A numeric cell read as text gives its digits.
  EXPECT_EQ(rs.GetString(0, "capital"), "29352080397");
  EXPECT_EQ(rs.GetString(3, "date"), "");
}

TEST(RecordSet, DatesMustBeCalendarDates) {
  struct Case {
    const char* cell;
    bool ok;
    int32_t date;
  };
  // Day checks follow the leap rules. 2024 and 2000 have 29 February, while 2023 does not and
  // neither does 1900, which is divisible by 100 but not 400. Month 13 and 31 April are refused,
  // and so are an unpadded month, trailing text, mixed separators, an empty string and a fraction.
  const Case cases[] = {
      {"\"2024-02-29\"", true, 20240229},
      {"\"2023-02-29\"", false, 0},
      {"\"2024-13-01\"", false, 0},
      {"\"2024-04-31\"", false, 0},
      {"\"20240431\"", false, 0},
      {"20000229", true, 20000229},
      {"19000229", false, 0},
      {"\"2024-3-15\"", false, 0},
      {"\"2024-03-15x\"", false, 0},
      {"\"2024-03/15\"", false, 0},
      {"\"\"", false, 0},
      {"20240315.5", false, 0},
  };
  for (const Case& c : cases) {
    TavRecordSet rs;
    ASSERT_TRUE(rs.LoadText(std::string(R"({"fields":["date"],"rows":[[)") + c.cell + "]]}")) << c.cell;
    int32_t d = 0;
    EXPECT_EQ(rs.GetDate(0, "date", &d), c.ok) << c.cell;
    if (c.ok) {
      EXPECT_EQ(d, c.date) << c.cell;
    }
  }
}

TEST(RecordSet, MalformedDocumentsLeaveItEmpty) {
  const char* docs[] = {
      "",
      "not json",
      "[]",
      R"({"rows":[]})",
      R"({"fields":"seccode","rows":[]})",
      R"({"fields":[1],"rows":[]})",
      R"({"fields":["a"],"rows":[["x","y"]]})",
      R"({"fields":["a"],"rows":["x"]})",
      R"({"fields":["a"],"rows":[[{"b":1}]]})",
  };
  for (const char* doc : docs) {
    TavRecordSet rs;
    // Each malformed document is loaded over a good one, so the checks show that a failed load
    // empties the set rather than keeping the earlier content.
    ASSERT_TRUE(rs.LoadText(R"({"fields":["a"],"rows":[["x"]]})"));
    EXPECT_FALSE(rs.LoadText(doc)) << doc;
    EXPECT_EQ(rs.GetFieldCount(), 0) << doc;
    EXPECT_EQ(rs.GetRowCount(), 0) << doc;
  }
}

TEST(HostParameters, ReplacedFromTheEnvironmentStore) {
  g_ORBEnvirormentVariables.Clear();
  g_ORBEnvirormentVariables.AddVariables("@@UserName", "analyst01");
  g_ORBEnvirormentVariables.AddVariables("@@User", "short");
  g_ORBEnvirormentVariables.AddVariables("@@PortID", "@@UserName");
  struct Case {
    const char* in;
    const char* out;
  };
  // A name followed by more letters uses the longest stored name that matches: "@@UserNameX"
  // becomes "analyst01X" and not "shortNameX". Unknown names stay as they are. The leading "@" of
  // "@@@UserName" is kept because the match starts at the next "@".
  const Case cases[] = {
      {"capital?seccode=600000.sh&user=@@UserName", "capital?seccode=600000.sh&user=analyst01"},
      {"@@User-@@UserNameX-@@Unknown", "short-analyst01X-@@Unknown"},
      {"@@PortID", "@@UserName"},  // values are not scanned again
      {"@@@UserName@", "@analyst01@"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SysKit_keyvar config;
    config.SetKey("!", "@", c.in);
    ASSERT_TRUE(VDALCodeReplaceORBParam(&config));
    EXPECT_EQ(config.GetKey("!", "@"), c.out) << c.in;
  }
  EXPECT_FALSE(VDALCodeReplaceORBParam(nullptr));
  // The variables live in a global store, so they are cleared before the next test.
  g_ORBEnvirormentVariables.Clear();
}

TEST_F(CommandQuery, HistoryCapitalReplyArrivesThroughTheLoop) {
  // The placeholder in the query template is filled with a full code before the query is sent.
  int id = Query(Quillon::Text::ReplaceAll(Quillon::Host::kHistoryCapitalQuery, "@seccode@", "600000.sh"));
  ASSERT_GT(id, 0);
  // The reply is queued and handled only when the loop runs.
  EXPECT_TRUE(history_.replies.empty());  // nothing before the loop runs
  TavCommandReply reply = Received();
  EXPECT_EQ(repliesSeen_, 1);
  EXPECT_EQ(reply.queryId, id);
  EXPECT_EQ(reply.command, (UINT)0x10010);
  EXPECT_EQ(reply.status, 0);

  TavRecordSet rs;
  ASSERT_TRUE(rs.Load(reply));
  ASSERT_TRUE(rs.HasField("seccode") && rs.HasField("date") && rs.HasField("capital"));
  ASSERT_GE(rs.GetRowCount(), 1);
  int32_t last = 0;
  // Dates must rise strictly from row to row. A capital must be positive, and only the last row
  // may leave it out.
  for (int row = 0; row < rs.GetRowCount(); ++row) {
    EXPECT_EQ(rs.GetString(row, "seccode"), "600000.sh");
    int32_t date = 0;
    ASSERT_TRUE(rs.GetDate(row, "date", &date)) << row;
    EXPECT_GT(date, last) << row;
    last = date;
    int64_t capital = 0;
    if (rs.GetInt64(row, "capital", &capital))
      EXPECT_GT(capital, 0) << row;
    else
      EXPECT_EQ(row, rs.GetRowCount() - 1) << "only the announced last change has no capital";
  }

  // The same question gets the same answer; a bare code names the same stock.
  Query("capital?seccode=600000");
  EXPECT_EQ(Received().data, reply.data);
  // The reply was taken once.
  EXPECT_EQ(Quillon::Host::TakeCommandReply(id), nullptr);
}

TEST_F(CommandQuery, SomeStocksEndWithAnAnnouncedChangeWithoutCapital) {
  // Across the Shanghai table both series shapes occur.
  int withNull = 0, complete = 0;
  const auto& table = HQInterface::GetInstance()->GetQuotesData()->GetMarketTable(0);
  // The loop stops once both series shapes have been seen. Only records whose attrKind is 1 are
  // queried.
  for (size_t i = 0; i < table.size() && (withNull == 0 || complete == 0); ++i) {
    if (table[i].attrKind != 1) continue;
    Query("capital?seccode=" + table[i].Symbol());
    TavRecordSet rs;
    ASSERT_TRUE(rs.Load(Received()));
    ASSERT_GE(rs.GetRowCount(), 1);
    (rs.IsNull(rs.GetRowCount() - 1, "capital") ? withNull : complete)++;
  }
  EXPECT_GT(withNull, 0);
  EXPECT_GT(complete, 0);
}

TEST_F(CommandQuery, FailuresAndSecuritiesWithoutCapital) {
  struct Case {
    const char* query;
    UINT command;
    int status;
    int rows;  // -1: no record set
  };
  // The first two cases answer with status 0 and an empty record set. Each of the other cases
  // comes back as an error status with error text and no record set. Every query still gets a
  // positive id, because failures arrive as replies rather than as a 0 return.
  const Case cases[] = {
      {"capital?seccode=000001.sh", TAV_COMMAND_HISTORY_CAPITAL, 0, 0},  // an index has no capital
      {"capital?seccode=USDCNY.fe", TAV_COMMAND_HISTORY_CAPITAL, 0, 0},
      {"capital?seccode=999999.sh", TAV_COMMAND_HISTORY_CAPITAL, TAV_STATUS_UNKNOWN_SECURITY, -1},
      {"capital?seccode=", TAV_COMMAND_HISTORY_CAPITAL, TAV_STATUS_BAD_QUERY, -1},
      {"capital?seccode=@seccode@", TAV_COMMAND_HISTORY_CAPITAL, TAV_STATUS_UNKNOWN_SECURITY, -1},
      {"prices?seccode=600000.sh", TAV_COMMAND_HISTORY_CAPITAL, TAV_STATUS_BAD_QUERY, -1},
      {"", TAV_COMMAND_HISTORY_CAPITAL, TAV_STATUS_BAD_QUERY, -1},
  };
  for (const Case& c : cases) {
    ASSERT_GT(Query(c.query, c.command), 0) << c.query;
    TavCommandReply reply = Received();
    EXPECT_EQ(reply.status, c.status) << c.query;
    if (c.rows >= 0) {
      TavRecordSet rs;
      ASSERT_TRUE(rs.Load(reply)) << c.query;
      EXPECT_EQ(rs.GetRowCount(), c.rows) << c.query;
    } else {
      EXPECT_FALSE(reply.error.empty()) << c.query;
    }
  }

  // Another command is answered with an error status and is not a history reply.
  int id = Query("capital?seccode=600000.sh", 0x10011);
  ASSERT_GT(id, 0);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(history_.replies.empty());
  EXPECT_EQ(repliesSeen_, (int)(sizeof cases / sizeof cases[0]) + 1);

  // Without quote tables the host cannot answer.
  Quillon::Host::RemoveQuoteTables();
  Query("capital?seccode=600000.sh");
  EXPECT_EQ(Received().status, TAV_STATUS_NO_QUOTE_TABLES);
}

TEST_F(CommandQuery, NoWindowOrConfigurationNoQuery) {
  SysKit_keyvar config;
  config.SetKey("!", "@", "capital?seccode=600000.sh");
  // A null window, a null configuration or a destroyed window makes TavCommandQuery return 0, and
  // no reply is queued for any of them.
  EXPECT_EQ(TavCommandQuery(nullptr, TAV_COMMAND_HISTORY_CAPITAL, &config, 10000), 0);
  EXPECT_EQ(TavCommandQuery(frame_, TAV_COMMAND_HISTORY_CAPITAL, nullptr, 10000), 0);
  HWND gone = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  DestroyWindow(gone);
  EXPECT_EQ(TavCommandQuery(gone, TAV_COMMAND_HISTORY_CAPITAL, &config, 10000), 0);
  // Without a history provider a reply reaches nobody.
  HQInterface::GetInstance()->SetGlobalStockHistoryData(nullptr);
  Query("capital?seccode=600000.sh");
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  // The window still receives the reply, which is the first one counted in this test because the
  // refused queries sent none. With no provider set, nothing records it.
  EXPECT_EQ(repliesSeen_, 1);
  EXPECT_TRUE(history_.replies.empty());
}
