// The host's quote and board tables: which securities a quote workspace lists, how
// a quote reply fills them, what the cells show, the sort of a header click; and,
// as documents in the window tree, quotes polled from the sample services, a row
// click that makes its security the workspace's current one, a double click on a
// board that opens its members.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chart/RenderWindow.h"
#include "core/LoopHooks.h"
#include "host/Chart.h"
#include "host/MDI.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/Window.h"
#include "support/TestHome.h"
#include "support/net_Services.h"
#include "window/Desktop.h"
#include "window/Geometry.h"
#include "window/BoardTable.h"
#include "window/QuoteTable.h"
#include "services/endpoints/MenuCatalog.h"

namespace {

namespace Host = Quillon::Host;
namespace UI = Quillon::UI;
using Host::BoardTable;
using Host::QuoteSheet;
using Host::QuoteTable;
using Loop = Quillon::Host::MessageLoop;
using window_test::P;
using window_test::R;

Host::SecurityRecord Sec(const char* code, const char* name, int market, int kind, int table, int id) {
  Host::SecurityRecord r;
  r.code = code;
  r.name = name;
  r.market = market;
  r.kind = kind;
  r.table = table;
  r.id = id;
  return r;
}

// Two Shanghai stocks, a Shenzhen stock, two indexes, a Hong Kong stock, a fund.
class QuoteTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        Host::InstallQuoteTables({Sec("000001.sh", "上证指数", 2, 2, 0, 1), Sec("600000.sh", "浦发银行", 2, 1, 0, 2),
                                  Sec("600030.sh", "中信证券", 2, 1, 0, 3), Sec("512610.sh", "医药ETF", 2, 4, 0, 4),
                                  Sec("000002.sz", "万科A", 2, 1, 1, 5), Sec("399001.sz", "深证成指", 2, 2, 1, 6),
                                  Sec("00001.hk", "长和", 3, 1, 5, 7)}),
        7);
  }
  void TearDown() override { Host::RemoveQuoteTables(); }
  const IQuotesData& Tables() { return *HQInterface::GetInstance()->GetQuotesData(); }
};

// What a cell shows: its text and colour (0x00BBGGRR, 0 for the list's own).
struct Cell {
  int row, column;
  const char* text;
  COLORREF color;
};
template <class Table>
void ExpectCells(const Table& t, const std::vector<Cell>& cells) {
  for (const Cell& c : cells) {
    EXPECT_EQ(t.Text(c.row, c.column), c.text) << c.row << "/" << c.column;
    EXPECT_EQ(t.Color(c.row, c.column), c.color) << c.row << "/" << c.column;
  }
}

std::vector<std::string> Codes(const QuoteTable& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.Count(); ++i) out.push_back(t.At(i).symbol);
  return out;
}

TEST_F(QuoteTableTest, SheetsListTheirSecuritiesInTableOrder) {
  struct Case {
    QuoteSheet sheet;
    std::vector<std::string> codes;
  } cases[] = {
      {QuoteSheet::ChinaStocks, {"600000.sh", "600030.sh", "000002.sz"}},
      {QuoteSheet::HongKongStocks, {"00001.hk"}},
      {QuoteSheet::Indexes, {"000001.sh", "399001.sz"}},
      {QuoteSheet::None, {}},
  };
  for (const Case& c : cases) {
    QuoteTable t;
    t.Fill(Tables(), c.sheet);
    EXPECT_EQ(Codes(t), c.codes);
  }
}

TEST_F(QuoteTableTest, WorkspaceFilesNameTheirSheetByKey) {
  verdan_test::TempDir dir;
  struct Case {
    const char* content;
    QuoteSheet sheet;
  } cases[] = {
      {"[Workspace]\r\nKey=hq/hs_quote.vws\r\nRevision=1\r\n", QuoteSheet::ChinaStocks},
      {"[Workspace]\nKey = hq/hk_quote.vws \n", QuoteSheet::None},  // the key line is "Key=", as written
      {"[Workspace]\nKey=hq/hk_quote.vws\n", QuoteSheet::HongKongStocks},
      {"[Workspace]\r\nKey=hq/global_index.vws\r\n", QuoteSheet::Indexes},
      {"[Workspace]\r\nKey=hq/blocks/industry.vws\r\n", QuoteSheet::None},
      {"[Workspace]\r\nRows=20\r\n", QuoteSheet::None},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir.path() + "w" + std::to_string(n++) + ".vws";
    std::ofstream(path) << c.content;
    EXPECT_EQ(Host::QuoteSheetOfWorkspaceFile(path), c.sheet) << c.content;
  }
  EXPECT_EQ(Host::QuoteSheetOfWorkspaceFile(dir.path() + "missing.vws"), QuoteSheet::None);
}

TEST_F(QuoteTableTest, RepliesFillTheirRowsAndCellsShowThem) {
  QuoteTable t;
  t.Fill(Tables(), QuoteSheet::ChinaStocks);
  // Before any reply every quote cell is "--".
  EXPECT_EQ(t.Text(0, QuoteTable::kPrice), "--");
  EXPECT_EQ(t.Text(0, QuoteTable::kCode), "600000");
  EXPECT_EQ(t.Text(0, QuoteTable::kName), "浦发银行");
  EXPECT_EQ(t.Color(0, QuoteTable::kPrice), 0u);

  const std::string reply =
      R"({"code":0,"quotes":[)"
      R"({"code":"600000.sh","preclose":10.00,"open":10.10,"high":10.50,"low":9.95,"price":10.25,"volume":123456700,"amount":1265432100.5},)"
      R"({"code":"000002.sz","preclose":8.00,"open":7.90,"high":8.00,"low":7.50,"price":7.60,"volume":5200,"amount":41000},)"
      R"({"code":"600030.sh","preclose":20.00,"price":"oops"},)"
      R"({"code":"999999.sh","preclose":1,"price":1}],"unknown":["999999.sh"]})";
  EXPECT_EQ(t.Apply(reply), 2);
  EXPECT_EQ(t.Apply(reply), 0);  // the same values again change nothing

  ExpectCells(t, {
                     {0, QuoteTable::kPrice, "10.25", 0x001D1DE0},
                     {0, QuoteTable::kChange, "+0.25", 0x001D1DE0},
                     {0, QuoteTable::kRatio, "+2.50%", 0x001D1DE0},
                     {0, QuoteTable::kOpen, "10.10", 0x001D1DE0},
                     {0, QuoteTable::kLow, "9.95", 0x00229922},
                     {0, QuoteTable::kPreClose, "10.00", 0},
                     {0, QuoteTable::kVolume, "123.46万", 0},
                     {0, QuoteTable::kAmount, "12.65亿", 0},
                     {1, QuoteTable::kPrice, "--", 0},
                     {1, QuoteTable::kRatio, "--", 0},
                     {2, QuoteTable::kPrice, "7.60", 0x00229922},
                     {2, QuoteTable::kChange, "-0.40", 0x00229922},
                     {2, QuoteTable::kRatio, "-5.00%", 0x00229922},
                     {2, QuoteTable::kHigh, "8.00", 0},
                     {2, QuoteTable::kVolume, "52", 0},
                     {2, QuoteTable::kAmount, "4.10万", 0},
                 });

  for (const char* bad : {"", "not json", R"({"code":1,"quotes":[]})", R"({"code":0})", "[1,2]"})
    EXPECT_EQ(t.Apply(bad), -1) << bad;
  EXPECT_EQ(t.Text(0, QuoteTable::kPrice), "10.25");  // a bad reply keeps what was shown
}

TEST_F(QuoteTableTest, HeaderClicksSortWithUnquotedRowsBelow) {
  QuoteTable t;
  t.Fill(Tables(), QuoteSheet::ChinaStocks);
  ASSERT_EQ(t.Apply(R"({"code":0,"quotes":[{"code":"600000.sh","preclose":10,"price":10.5},)"
                    R"({"code":"000002.sz","preclose":8,"price":7.6}]})"),
            2);
  // The first click on a quote column sorts descending, the second ascending; the
  // unquoted 600030.sh stays last both ways.
  t.SortBy(QuoteTable::kRatio);
  EXPECT_EQ(Codes(t), (std::vector<std::string>{"600000.sh", "000002.sz", "600030.sh"}));
  EXPECT_EQ(t.Header(QuoteTable::kRatio), "涨幅▼");
  EXPECT_EQ(t.Header(QuoteTable::kPrice), "最新");
  t.SortBy(QuoteTable::kRatio);
  EXPECT_EQ(Codes(t), (std::vector<std::string>{"000002.sz", "600000.sh", "600030.sh"}));
  EXPECT_EQ(t.Header(QuoteTable::kRatio), "涨幅▲");
  // New quotes: sorting again by the same column keeps its direction.
  ASSERT_EQ(t.Apply(R"({"code":0,"quotes":[{"code":"000002.sz","preclose":8,"price":8.8}]})"), 1);
  t.Resort();
  EXPECT_EQ(Codes(t), (std::vector<std::string>{"600000.sh", "000002.sz", "600030.sh"}));
  EXPECT_EQ(t.Header(QuoteTable::kRatio), "涨幅▲");
  // Code sorts ascending first; cells follow their rows.
  t.SortBy(QuoteTable::kCode);
  EXPECT_EQ(Codes(t), (std::vector<std::string>{"000002.sz", "600000.sh", "600030.sh"}));
  EXPECT_EQ(t.Text(0, QuoteTable::kPrice), "8.80");
  t.SortBy(QuoteTable::kCode);
  EXPECT_EQ(Codes(t), (std::vector<std::string>{"600030.sh", "600000.sh", "000002.sz"}));
  // A later reply keeps the order; the values move with their rows.
  ASSERT_EQ(t.Apply(R"({"code":0,"quotes":[{"code":"600030.sh","preclose":20,"price":21}]})"), 1);
  EXPECT_EQ(t.Text(0, QuoteTable::kPrice), "21.00");
}

// The workspace quote context as the module installs it: what SetStock was given.
class RecordingHQData : public IGlobalHQData {
 public:
  int SetStock(const utility::string_t& c, const utility::string_t& m, const utility::string_t& s) override {
    calls.push_back(c + "|" + m + "|" + s);
    return 1;
  }
  int SetStock(const utility::string_t&, const utility::string_t&, const tagStockIndex&) override { return 0; }
  const tagStockIndex* GetLastStock(const utility::string_t&, const utility::string_t&, int, int) override {
    return nullptr;
  }
  const tagStockIndex* GetStock(const utility::string_t&, const utility::string_t&) override { return current; }
  void SetPortfolioID(const utility::string_t&) override {}
  void SetPortfolioName(const utility::string_t&) override {}
  utility::string_t GetPortfolioID() override { return {}; }
  BOOL GetNextStock(const tagStockIndex&, int&, tagStockIndex&) override { return FALSE; }
  BOOL GetPrevStock(const tagStockIndex&, int&, tagStockIndex&) override { return FALSE; }
  void SetCustomOrder(std::shared_ptr<StockOrder>) override {}
  int Reserved10(intptr_t, intptr_t, intptr_t) override { return 0; }
  int UpdateWorkspaceHQData(const utility::string_t&, HWND, WPARAM, LPARAM) override { return 0; }
  int Reserved12() override { return 0; }
  std::shared_ptr<StockOrder> GetCustomOrder() override { return nullptr; }
  void SetCurrentList(std::shared_ptr<HQ::StockList>) override {}
  std::shared_ptr<HQ::StockList> GetCurrentList() override { return nullptr; }
  int IsValidAvgPriceIndex(int) override { return 0; }
  int Reserved19() override { return 0; }
  const MarketSuffix* GetMarketSuffix(int, int) override { return nullptr; }
  std::vector<std::string> calls;
  const tagStockIndex* current = nullptr;  // what GetStock answers
};

// Documents in a window tree against the sample services and the sample market's
// quote tables: a root window 1000 x 600 and a quote context that records SetStock.
class TableDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    Loop::Instance().Reset();
    services_ = Quillon::Testing::NetStartServices();
    ASSERT_TRUE(services_->IsRunning());
    Host::InstallQuoteTables(Host::GenerateSampleSecurities());
    Host::SetQuoteServiceBase(services_->BaseUrl());
    HQInterface::GetInstance()->SetGlobalHQData(&hq_);
    root_ = Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, "Root");
    MoveWindow(root_, 0, 0, 1000, 600, FALSE);
    ShowWindow(root_, SW_SHOW);
  }
  void TearDown() override {
    HQInterface::GetInstance()->SetGlobalHQData(nullptr);
    DestroyWindow(root_);
    Host::SetQuoteServiceBase("");
    Host::RemoveQuoteTables();
    Loop::Instance().Reset();
  }

  // The list a table document shows.
  static UI::IExtendPainting* ListOf(ORBPanelContainer* panel, const char* name) {
    if (!panel || panel->Modules().size() != 1u) return nullptr;
    UI::ChartContainer* chart = nullptr;
    for (HWND w : Host::ChildWindows(panel->Modules()[0]->GetSafeHwnd()))
      chart = chart ? chart : UI::ChartFromWindow(w);
    return chart ? static_cast<UI::IExtendPainting*>(chart->FindPaint(name)) : nullptr;
  }
  static std::string CellText(UI::IExtendPainting* list, int row, int col) {
    std::vector<UI::tagVirtualListItem> items;
    return list->GetListCell(row, col, items) && !items.empty() ? items[0].text : std::string();
  }
  // The middle of a row of the list, in the coordinates of a list at (0, 0).
  static POINT RowPoint(UI::IExtendPainting* list, int row, long x = 100) {
    const UI::ListGeometry g = UI::ListGeometryOf(list);
    return P(x, (long)(g.headerHeight + g.rowHeight * (row + 0.5)));
  }
  // A board workspace file of the sample services.
  std::string BoardFile(const std::string& key) {
    const std::string path = dir_.path() + "board.vws";
    std::ofstream(path) << Quillon::Services::WorkspaceFileContent(services_->Data(), key);
    return path;
  }

  std::unique_ptr<Quillon::Services::SampleServices> services_;
  RecordingHQData hq_;
  HWND root_ = nullptr;
  verdan_test::TempDir dir_;
};

using QuoteTableDocument = TableDocument;
using BoardTableDocument = TableDocument;

// The document in a window tree, against the sample services: the rows in sight
// get their quotes; a press on a header sorts, a press on a row selects it and
// tells the quote context.
TEST_F(QuoteTableDocument, QuotesArriveAndRowClicksSetTheCurrentSecurity) {
  ORBPanelContainer* panel =
      Host::CreateQuoteTablePanel(QuoteSheet::ChinaStocks, "沪深行情", root_, R(0, 0, 1000, 600), 7);
  ASSERT_NE(panel, nullptr);
  ShowWindow(panel->m_hWnd, SW_SHOW);  // as the frame shows a new tab's panel
  ASSERT_EQ(panel->Modules().size(), 1u);
  UI::IExtendPainting* list = ListOf(panel, "HostQuoteTable");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetInt("V_List_Count", 0), 3297);  // the sample market's Shanghai and Shenzhen stocks

  // The rows in sight are asked for; the loop runs until their quotes are drawn.
  auto cell = [&](int row, int col) { return CellText(list, row, col); };
  int first = 0, shown = 0;
  list->GetVisibleRows(first, shown);
  ASSERT_GT(shown, 10);
  cell(0, QuoteTable::kPrice);  // drawing asks for them
  ASSERT_TRUE(Loop::Instance().RunUntil([&] { return cell(shown - 1, QuoteTable::kPrice) != "--"; },
                                        std::chrono::milliseconds(20000)));
  EXPECT_EQ(cell(shown, QuoteTable::kPrice), "--");  // below the sight: not asked
  EXPECT_GT(atof(cell(0, QuoteTable::kPrice).c_str()), 0.5);

  // A press on the 涨幅 header: every row is asked for, then the rows are sorted.
  Quillon::Host::Desktop::DesktopView view(root_);
  const UI::ListGeometry g = UI::ListGeometryOf(list);
  long x = (long)g.numberWidth;
  for (int c = 0; c < QuoteTable::kRatio; ++c) x += g.widths[(size_t)c];
  view.Press(P(x + 10, (long)g.headerHeight / 2), 1, 1);
  ASSERT_TRUE(Loop::Instance().RunUntil([&] { return list->GetColumnCaption(QuoteTable::kRatio) == "涨幅▼"; },
                                        std::chrono::milliseconds(20000)));
  double previous = 1e9;
  for (int row : {0, 1, 2, 100, 1000, 3296}) {
    std::string ratio = cell(row, QuoteTable::kRatio);
    ASSERT_NE(ratio, "--") << row;
    EXPECT_LE(atof(ratio.c_str()), previous) << row;
    previous = atof(ratio.c_str());
  }

  // A press on the third row: selected, and the quote context told.
  const std::string code = cell(2, QuoteTable::kCode);
  view.Press(P(200, (long)(g.headerHeight + g.rowHeight * 2.5)), 1, 1);
  Loop::Instance().RunUntilIdle();
  EXPECT_EQ(list->GetInt("CE_L_Select_Index", -1), 2);
  ASSERT_EQ(hq_.calls.size(), 1u);
  EXPECT_EQ(hq_.calls[0].substr(0, hq_.calls[0].rfind('.')),
            std::string("沪深行情|") + Host::kQuoteTableType + "|" + code);

  ORBPanelCreateFactory::DestroyORBPanelContainer(panel);
}

// The workspace's security changed (a keyboard wizard choice, a tab brought
// forward): the table selects its row and scrolls it into sight; a security it
// does not list leaves the selection alone.
TEST_F(QuoteTableDocument, TheWorkspaceSecurityIsSelectedAndScrolledIntoSight) {
  ORBPanelContainer* panel =
      Host::CreateQuoteTablePanel(QuoteSheet::ChinaStocks, "沪深行情", root_, R(0, 0, 1000, 600), 7);
  ASSERT_NE(panel, nullptr);
  ShowWindow(panel->m_hWnd, SW_SHOW);
  UI::IExtendPainting* list = ListOf(panel, "HostQuoteTable");
  ASSERT_NE(list, nullptr);
  HWND module = panel->Modules()[0]->GetSafeHwnd();
  IQuotesData* tables = HQInterface::GetInstance()->GetQuotesData();
  ASSERT_NE(tables, nullptr);
  const std::string far = CellText(list, 2000, QuoteTable::kCode);
  const tagStockIndex* stock = tables->GetIndex(far + (far[0] == '6' ? ".sh" : ".sz"));
  ASSERT_NE(stock, nullptr) << far;

  hq_.current = stock;
  PostMessage(module, 25856, 0, 0);
  Loop::Instance().RunUntilIdle();
  EXPECT_EQ(list->GetInt("CE_L_Select_Index", -1), 2000);
  int first = 0, shown = 0;
  list->GetVisibleRows(first, shown);
  EXPECT_LE(first, 2000);
  EXPECT_GT(first + shown, 2000);

  // A Hong Kong stock is not in this table: the selection stays.
  hq_.current = tables->GetIndex("00005.hk");
  ASSERT_NE(hq_.current, nullptr);
  PostMessage(module, 25856, 0, 0);
  Loop::Instance().RunUntilIdle();
  EXPECT_EQ(list->GetInt("CE_L_Select_Index", -1), 2000);

  hq_.current = nullptr;
  ORBPanelCreateFactory::DestroyORBPanelContainer(panel);
}

// Boards from a workspace file: members outside the quote tables and repeated ones
// are left out; the figures follow the members' quotes; a header click sorts with
// boards without quotes below.
TEST_F(QuoteTableTest, BoardFiguresFollowTheirMembersQuotes) {
  verdan_test::TempDir dir;
  const std::string path = dir.path() + "industry.vws";
  std::ofstream(path) << "[Workspace]\r\nKey=hq/blocks/industry.vws\r\n"
                         "Board=银行|600000.sh,000002.sz,999999.sh,600000.sh\r\n"
                         "Board=券商|600030.sh\r\nBoard=|600030.sh\r\nBoard=空\r\n";
  const std::vector<Host::BoardMembers> boards = Host::BoardsOfWorkspaceFile(path);
  ASSERT_EQ(boards.size(), 3u);
  EXPECT_TRUE(Host::BoardsOfWorkspaceFile(dir.path() + "missing.vws").empty());

  BoardTable t;
  t.Fill(Tables(), boards);
  ASSERT_EQ(t.Count(), 3);
  EXPECT_EQ(t.Symbols(), (std::vector<std::string>{"600000.sh", "600030.sh", "000002.sz"}));
  EXPECT_EQ(t.Text(0, BoardTable::kAverage), "--");
  EXPECT_EQ(t.LeaderSymbol(0), "");
  ASSERT_EQ(t.Apply(R"({"code":0,"quotes":[)"
                    R"({"code":"600000.sh","preclose":10,"price":10.25,"amount":1265432100},)"
                    R"({"code":"000002.sz","preclose":8,"price":7.6,"amount":41000}]})"),
            2);
  ExpectCells(t, {
                     {0, BoardTable::kName, "银行", 0},
                     {0, BoardTable::kMembers, "2", 0},
                     {0, BoardTable::kAverage, "-1.25%", 0x00229922},
                     {0, BoardTable::kRisers, "1", 0x001D1DE0},
                     {0, BoardTable::kFallers, "1", 0x00229922},
                     {0, BoardTable::kAmount, "12.65亿", 0},
                     {0, BoardTable::kLeader, "浦发银行", 0x001D1DE0},
                     {0, BoardTable::kLeaderRatio, "+2.50%", 0x001D1DE0},
                     {1, BoardTable::kMembers, "1", 0},
                     {1, BoardTable::kAverage, "--", 0},
                     {2, BoardTable::kMembers, "0", 0},
                     {2, BoardTable::kLeader, "--", 0},
                 });
  EXPECT_EQ(t.LeaderSymbol(0), "600000.sh");
  EXPECT_EQ(t.Apply("not json"), -1);
  // A fall that rounds to nothing shows as no change.
  ASSERT_EQ(t.Apply(R"({"code":0,"quotes":[{"code":"600000.sh","preclose":10,"price":10.0004},)"
                    R"({"code":"000002.sz","preclose":8,"price":7.9996}]})"),
            2);
  EXPECT_EQ(t.Text(0, BoardTable::kAverage), "0.00%");
  EXPECT_EQ(t.Color(0, BoardTable::kAverage), 0u);

  // 券商 rises more than 银行 on average once quoted; 空 has no quotes and stays below.
  ASSERT_EQ(t.Apply(R"({"code":0,"quotes":[{"code":"600030.sh","preclose":20,"price":20.2}]})"), 1);
  t.SortBy(BoardTable::kAverage);
  EXPECT_EQ(t.Header(BoardTable::kAverage), "平均涨幅▼");
  EXPECT_EQ(t.At(0).name, "券商");
  EXPECT_EQ(t.At(1).name, "银行");
  EXPECT_EQ(t.At(2).name, "空");
  t.SortBy(BoardTable::kAverage);
  EXPECT_EQ(t.At(0).name, "银行");
  EXPECT_EQ(t.At(2).name, "空");
  // A new quote moves the order.
  ASSERT_EQ(t.Apply(R"({"code":0,"quotes":[{"code":"600030.sh","preclose":20,"price":18}]})"), 1);
  EXPECT_EQ(t.At(0).name, "券商");
}

// The sample services' board workspaces as documents: one row per industry of the
// industry tree and per label of the tag tree, figures computed from the polled
// quotes, a press on a board makes its leading member the current security.
TEST_F(BoardTableDocument, SampleBoardsGetFiguresAndRowClicksSetTheLeader) {
  struct Case {
    const char* key;
    const char* workspace;
    int minRows;
  } cases[] = {{"hq/blocks/industry.vws", "行业板块", 30}, {"hq/blocks/concept.vws", "概念板块", 100}};
  for (const Case& c : cases) {
    ORBPanelContainer* panel = Host::CreateBoardTablePanel(BoardFile(c.key), c.workspace, root_, R(0, 0, 1000, 600), 9);
    ASSERT_NE(panel, nullptr) << c.key;
    ShowWindow(panel->m_hWnd, SW_SHOW);
    UI::IExtendPainting* list = ListOf(panel, "HostBoardTable");
    ASSERT_NE(list, nullptr);
    const int rows = list->GetInt("V_List_Count", 0);
    EXPECT_GE(rows, c.minRows) << c.key;
    auto cell = [&](int row, int col) { return CellText(list, row, col); };
    ASSERT_TRUE(Loop::Instance().RunUntil([&] { return cell(0, BoardTable::kAverage) != "--"; },
                                          std::chrono::milliseconds(20000)))
        << c.key;
    for (int row = 0; row < rows; ++row) {
      const int members = atoi(cell(row, BoardTable::kMembers).c_str());
      EXPECT_GT(members, 0) << c.key << " " << cell(row, BoardTable::kName);
      EXPECT_LE(atoi(cell(row, BoardTable::kRisers).c_str()) + atoi(cell(row, BoardTable::kFallers).c_str()), members);
      EXPECT_GE(atof(cell(row, BoardTable::kLeaderRatio).c_str()), atof(cell(row, BoardTable::kAverage).c_str()));
    }

    Quillon::Host::Desktop::DesktopView view(root_);
    hq_.calls.clear();
    view.Press(RowPoint(list, 0), 1, 1);
    Loop::Instance().RunUntilIdle();
    EXPECT_EQ(list->GetInt("CE_L_Select_Index", -1), 0);
    ASSERT_EQ(hq_.calls.size(), 1u) << c.key;
    EXPECT_EQ(hq_.calls[0].rfind(std::string(c.workspace) + "|" + Host::kBoardTableType + "|", 0), 0u) << hq_.calls[0];
    ORBPanelCreateFactory::DestroyORBPanelContainer(panel);
  }
}

// A double click on a board, in the frame's document area: the board's members in a
// quote table of their own, in a tab titled with the board's name; a second double
// click on that board brings the tab back rather than opening another. The press
// before it still makes the board's leader the current security.
TEST_F(BoardTableDocument, DoubleClickOpensTheBoardsMembersInOneTab) {
  TavMDIFrameWnd frame;
  ASSERT_TRUE(frame.Create("Verdan", R(0, 0, 1000, 600)));
  ShowWindow(frame.m_hWnd, SW_SHOW);
  MoveWindow(frame.m_hWndMDIClient, 0, 0, 1000, 600, FALSE);
  Host::SetMainFrame(frame.m_hWnd);
  frame.SetMessageHandler(
      [&](UINT msg, WPARAM wp, LPARAM) -> LRESULT { return Host::OpenBoardMembers(frame, msg, wp) ? 1 : 0; });

  const std::string file = BoardFile("hq/blocks/industry.vws");
  ORBPanelContainer* panel =
      Host::CreateBoardTablePanel(file, "行业板块", frame.m_hWndMDIClient, R(0, 0, 1000, 600), 9);
  ASSERT_NE(panel, nullptr);
  TavMDIChildWnd* boards = frame.AddDocument("[行业板块]", panel, true);
  UI::IExtendPainting* list = ListOf(panel, "HostBoardTable");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(Loop::Instance().RunUntil([&] { return CellText(list, 0, BoardTable::kAverage) != "--"; },
                                        std::chrono::milliseconds(20000)));
  Quillon::Host::Desktop::DesktopView view(frame.m_hWnd, &frame);
  auto doubleClick = [&](int row) {
    view.Press(RowPoint(list, row), 1, 1);
    view.Press(RowPoint(list, row), 1, 2);
    Loop::Instance().RunUntilIdle();
  };

  // The second board: its members, as the workspace file lists them.
  const std::string board = CellText(list, 1, BoardTable::kName);
  std::vector<std::string> codes;
  for (const Host::BoardMembers& b : Host::BoardsOfWorkspaceFile(file))
    if (b.name == board)
      for (const std::string& s : b.symbols) codes.push_back(s.substr(0, s.find('.')));
  std::sort(codes.begin(), codes.end());
  ASSERT_FALSE(codes.empty()) << board;
  ASSERT_EQ(CellText(list, 1, BoardTable::kMembers), std::to_string(codes.size()));

  hq_.calls.clear();
  doubleClick(1);
  ASSERT_EQ(frame.Documents().size(), 2u);
  TavMDIChildWnd* members = frame.GetActiveDocument();
  ASSERT_NE(members, boards);
  EXPECT_EQ(members->m_strTitle, "[" + board + "]");
  ASSERT_EQ(hq_.calls.size(), 1u);  // the first press: the board's leader
  EXPECT_EQ(hq_.calls[0].rfind(std::string("行业板块|") + Host::kBoardTableType + "|", 0), 0u) << hq_.calls[0];

  UI::IExtendPainting* memberList = ListOf(members->m_pContainer, "HostQuoteTable");
  ASSERT_NE(memberList, nullptr);
  const int rows = memberList->GetInt("V_List_Count", 0);
  ASSERT_EQ(rows, (int)codes.size());
  std::vector<std::string> shown;
  for (int row = 0; row < rows; ++row) shown.push_back(CellText(memberList, row, QuoteTable::kCode));
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, codes);
  ASSERT_TRUE(Loop::Instance().RunUntil([&] { return CellText(memberList, 0, QuoteTable::kPrice) != "--"; },
                                        std::chrono::milliseconds(20000)));
  // A member's row click makes it the current security of the board's tab.
  hq_.calls.clear();
  view.Press(RowPoint(memberList, 0), 1, 1);
  Loop::Instance().RunUntilIdle();
  ASSERT_EQ(hq_.calls.size(), 1u);
  EXPECT_EQ(
      hq_.calls[0].rfind(board + "|" + Host::kQuoteTableType + "|" + CellText(memberList, 0, QuoteTable::kCode), 0), 0u)
      << hq_.calls[0];

  // Back on the boards: the same board again brings its tab to the front; another
  // board opens a tab of its own.
  ASSERT_TRUE(frame.ActivateDocument(boards));
  doubleClick(1);
  EXPECT_EQ(frame.Documents().size(), 2u);
  EXPECT_EQ(frame.GetActiveDocument(), members);
  ASSERT_TRUE(frame.ActivateDocument(boards));
  doubleClick(2);
  ASSERT_EQ(frame.Documents().size(), 3u);
  EXPECT_EQ(frame.GetActiveDocument()->m_strTitle, "[" + CellText(list, 2, BoardTable::kName) + "]");

  // A record that is gone or lists no members opens nothing.
  EXPECT_EQ(Host::OpenBoardMembers(frame, Host::kMsgOpenBoardMembers, 987654), nullptr);
  const int id = g_ORBMessageDataChace.GetNewIdentify();
  g_ORBMessageDataChace.AddMessageData(id, "空板块");
  EXPECT_EQ(Host::OpenBoardMembers(frame, Host::kMsgOpenBoardMembers, (WPARAM)id), nullptr);
  EXPECT_EQ(frame.Documents().size(), 3u);

  Host::SetMainFrame(nullptr);
  frame.CloseAllDocuments();
}

}  // namespace
