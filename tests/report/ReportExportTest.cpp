// The spreadsheet export: a workbook written from a report table is opened with a
// real reader (python3 openpyxl) and checked for sheet name, header texts with line
// breaks, cell texts as displayed, fills, fonts, borders, widths, heights and that
// no cell is a formula; the table is taken from the list as displayed.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>

#include "dialog/DialogDrivers.h"
#include "host/Chart.h"
#include "host/Module.h"
#include "host/Window.h"
#include "report/ORBVerdanRptNormal.h"
#include "report/PlanEditorPanel.h"
#include "report/ReportExport.h"
#include "report/VirtualListData.h"
#include "host/Spreadsheet.h"
#include "support/TestHome.h"
#include "support/Workbooks.h"

using namespace Quillon::ORB::VERDAN::ReportView;

namespace {

using verdan_test::ReadWorkbook;

// Height in points of a row of `lines` lines of the export's font.
double RowHeight(int lines) {
  return (lines * TavExcel9::GetFontHeight(ReportExport::kFontName, ReportExport::kFontSize) +
          ReportExport::kRowPadding) *
         72.0 / TavExcel9::GetScreenLogPixelsY();
}

class ReportExportTest : public verdan_test::HostFixture {
 protected:
  ReportExportTable Table() const {
    ReportExportTable t;
    t.captions = {"证券代码", "证券简称", "净利润\r2019年 年报"};
    t.widths = {90, 160, -1};
    t.headerFlags = {0, 0, 1};
    t.columnFlags = {0, 0, 2};
    t.cells = {{{"600000.sh"}, {"浦发银行", true, 0xE08B23}, {"1,234,567.50"}},
               {{"000001.sz"}, {"=1+1", true, 0xE08B23}, {"--"}}};
    return t;
  }
  std::string Path(const char* name) const { return Home() + name; }
};

TEST_F(ReportExportTest, WorkbookHoldsTheTableAsDisplayedWithItsStyling) {
  std::vector<int> progress;
  std::string error;
  ASSERT_TRUE(ReportExport::Write(
      Table(), "沪深财务报表", Path("out.xlsx"), [&](int p) { progress.push_back(p); }, error))
      << error;
  EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100, 100}));
  Json::Value wb = ReadWorkbook(Path("out.xlsx"));
  ASSERT_TRUE(wb.isObject()) << "openpyxl could not read the workbook";
  EXPECT_EQ(wb["sheets"][0].asString(), "沪深财务报表");
  EXPECT_FALSE(wb["gridlines"].asBool());
  const Json::Value& rows = wb["rows"];
  ASSERT_EQ(rows.size(), 3u);
  const char* expected[3][3] = {{"证券代码", "证券简称", "净利润\n2019年 年报"},
                                {"600000.sh", "浦发银行", "1,234,567.50"},
                                {"000001.sz", "=1+1", "--"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      const Json::Value& cell = rows[r][c];
      EXPECT_EQ(cell["v"].asString(), expected[r][c]);
      EXPECT_EQ(cell["t"].asString(), "s");  // text, never a formula or a number
      EXPECT_EQ(cell["font"].asString(), "微软雅黑");
      EXPECT_EQ(cell["size"].asDouble(), 12);
      EXPECT_FALSE(cell["bold"].asBool());
      EXPECT_TRUE(cell["wrap"].asBool());
      EXPECT_EQ(cell["fill"].asString(), r == 0 ? "FFC8C8C8" : "FFFFFFFF");
      if (r == 0) {
        EXPECT_EQ(cell["border"].asString(), "FFE6E6E6");
      }
    }
  // Name cells carry the list's text colour (0x00BBGGRR 0xE08B23 is RGB 238BE0).
  EXPECT_EQ(rows[1][1]["color"].asString(), "FF238BE0");
  EXPECT_TRUE(rows[1][0]["color"].isNull());
  // Widths: list pixels x 0.125, 100 pixels for a width the list does not give.
  EXPECT_NEAR(wb["widths"]["B"].asDouble(), 20.0, 0.8);
  EXPECT_NEAR(wb["widths"]["A"].asDouble(), 11.25, 0.8);
  EXPECT_NEAR(wb["widths"]["C"].asDouble(), 12.5, 0.8);
  // The two-line header holds two lines of the font; data rows are fitted to one
  // line (nothing wraps at these widths), and the standard font is the export's.
  EXPECT_NEAR(wb["heights"]["1"].asDouble(), RowHeight(2), 0.5);
  EXPECT_NEAR(wb["heights"]["2"].asDouble(), RowHeight(1), 0.75);
  EXPECT_NEAR(wb["heights"]["3"].asDouble(), RowHeight(1), 0.75);
  EXPECT_EQ(wb["normal"]["font"].asString(), "微软雅黑");
  EXPECT_EQ(wb["normal"]["size"].asDouble(), 12);
}

TEST_F(ReportExportTest, HeaderOnlyTableAndSheetNames) {
  struct Case {
    const char* title;
    const char* sheet;
    std::vector<std::string> captions;
    int headerLines;
  };
  const Case cases[] = {
      {"", "Sheet1", {"证券代码", "证券简称"}, 1},
      {" 报表", "Sheet1", {"证券代码", "证券简称"}, 1},  // a title starting with a blank is not used
      {"a/b:c[1]", "a_b_c_1_", {"证券代码", "净利润\r2019年"}, 2},
      {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二",
       "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一",
       {"证券代码"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ReportExportTable t;
    t.captions = c.captions;
    std::string error;
    std::vector<int> progress;
    ASSERT_TRUE(ReportExport::Write(
        t, c.title, Path("h.xlsx"), [&](int p) { progress.push_back(p); }, error))
        << error;
    EXPECT_EQ(progress, std::vector<int>{100});
    Json::Value wb = ReadWorkbook(Path("h.xlsx"));
    ASSERT_TRUE(wb.isObject());
    EXPECT_EQ(wb["sheets"][0].asString(), c.sheet);
    ASSERT_EQ(wb["rows"].size(), 1u);
    EXPECT_EQ(wb["rows"][0].size(), c.captions.size());
    EXPECT_NEAR(wb["heights"]["1"].asDouble(), RowHeight(c.headerLines), 0.5);
  }
}

TEST_F(ReportExportTest, WriteFailuresAreReported) {
  std::string error;
  ReportExportTable none;
  EXPECT_FALSE(ReportExport::Write(none, "", Path("none.xlsx"), nullptr, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(ReportExport::Write(Table(), "", Path("missing-dir/out.xlsx"), nullptr, error));
  EXPECT_NE(error.find("missing-dir"), std::string::npos);
  FILE* f = std::fopen(Path("missing-dir").c_str(), "r");
  EXPECT_EQ(f, nullptr);
}

TEST_F(ReportExportTest, CaptureTakesTheListInDisplayOrder) {
  Quillon::UI::ChartContainer chart;
  RECT rc{0, 0, 800, 600};
  ASSERT_TRUE(chart.Create(nullptr, rc));
  auto table = std::make_shared<VirtualListData>();
  Quillon::UI::IExtendPainting* list =
      chart.CreateChartExtendPaint(Quillon::UI::CHART_EXTEND_MULTILINE_LIST_TYPE, "L", table.get());
  table->AddSecurity("600000.sh", "浦发银行");
  table->AddSecurity("000001.sz", "平安银行");
  const int id = table->AddColumn(std::make_shared<ReportIndexData>("净利润", "G1", kValueDecimal, "double"));
  table->PrepareCells();
  DownloadTaskItem item;
  item.columnIds = {id};
  item.valuetypes = {kValueDecimal};
  Json::Value reply;
  reply["index"] = "G1";
  reply["symbol"].append("000001.sz");
  reply["data"].append(1234567.5);
  table->FillJsonData(reply, item);
  table->Sort(0);  // by code, descending
  list->SetColumnCount(3);
  list->SetColumn(0, "证券代码↓", 90);
  list->SetColumn(1, "证券简称", 100);
  list->SetColumn(2, "净利润\r", 160);
  ReportExportTable t = ReportExport::Capture(*table, *list);
  EXPECT_EQ(t.captions, (std::vector<std::string>{"证券代码↓", "证券简称", "净利润\r"}));
  EXPECT_EQ(t.widths, (std::vector<int>{90, 100, 160}));
  ASSERT_EQ(t.cells.size(), 2u);
  // Display order after the header click: 000001.sz first.
  EXPECT_EQ(t.cells[0][0].text, "000001.sz");
  EXPECT_EQ(t.cells[1][0].text, "600000.sh");
  table->GetItem(0, 2);
  EXPECT_EQ(t.cells[0][2].text, table->GetCellText());
  EXPECT_EQ(t.cells[0][2].text.rfind("1,234,567.5", 0), 0u);
  EXPECT_EQ(t.cells[1][2].text, "--");
  EXPECT_TRUE(t.cells[1][1].hasColor);
  EXPECT_EQ(t.cells[1][1].color, VirtualListData::kNameColor);
  EXPECT_FALSE(t.cells[1][0].hasColor);
  table->DetachView();
}

// The plan editor's export command: the file name is asked, the grid is written
// on a background task through the same writer (captions, grid widths, texts).
TEST_F(ReportExportTest, PlanEditorExportsItsGrid) {
  using namespace Quillon::ORB::VERDAN;
  auto driver = std::make_shared<Quillon::Host::ScriptedDialogDriver>();
  Quillon::Host::SetDialogDriver(driver);
  ORBPanelContainer container(48);
  ORBVerdanRptNormal* editor = verdan_test::OpenPlanEditor(container);
  ASSERT_NE(editor, nullptr);
  editor->AddSecurity("600000.sh", "浦发银行");
  editor->AddSecurity("000001.sz", "=1+1");
  editor->AddIndex(std::make_shared<ReportIndexData>("营业收入", "G1", kValueDecimal, "double"));
  editor->AddIndex(std::make_shared<ReportIndexData>("简称", "G2", kValueString, "string"));

  // Cancelled: nothing written, nothing running.
  driver->Push(Quillon::Host::ScriptedAnswer::Escape());
  SendMessage(editor->GetSafeHwnd(), kRptCmdExport, 0, 0);
  EXPECT_FALSE(editor->IsExporting());

  const std::string path = Path("plan");
  driver->Push(Quillon::Host::ScriptedAnswer::Press(1001).Field(1, path));
  SendMessage(editor->GetSafeHwnd(), kRptCmdExport, 0, 0);
  EXPECT_TRUE(editor->IsExporting());
  ASSERT_TRUE(Quillon::Host::MessageLoop::Instance().RunUntil([&] { return !editor->IsExporting(); },
                                                              std::chrono::seconds(20)));
  EXPECT_TRUE(ReportExport::LastResult().ok) << ReportExport::LastResult().error;
  EXPECT_EQ(ReportExport::LastResult().path, path + ".xlsx");
  Json::Value wb = ReadWorkbook(path + ".xlsx");
  ASSERT_TRUE(wb.isObject());
  const Json::Value& rows = wb["rows"];
  ASSERT_EQ(rows.size(), 3u);
  const char* expected[3][4] = {{"代码", "名称", "营业收入", "简称"},
                                {"600000.sh", "浦发银行", nullptr, nullptr},
                                {"000001.sz", "=1+1", nullptr, nullptr}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      if (expected[r][c]) {
        EXPECT_EQ(rows[r][c]["v"].asString(), expected[r][c]);
        EXPECT_EQ(rows[r][c]["t"].asString(), "s");
      } else {
        EXPECT_TRUE(rows[r][c]["v"].isNull());  // no preview yet: empty cells
      }
      EXPECT_EQ(rows[r][c]["font"].asString(), "微软雅黑");
    }
  // The grid's widths (90, 110, 120 pixels) x 0.125; every row fitted.
  EXPECT_NEAR(wb["widths"]["A"].asDouble(), 11.25, 0.8);
  EXPECT_NEAR(wb["widths"]["B"].asDouble(), 13.75, 0.8);
  EXPECT_NEAR(wb["widths"]["C"].asDouble(), 15.0, 0.8);
  for (const char* row : {"1", "2", "3"}) EXPECT_NEAR(wb["heights"][row].asDouble(), RowHeight(1), 0.75) << row;
  EXPECT_EQ(wb["sheets"][0].asString(), "Sheet1");  // no plan loaded: no name
  Quillon::Host::SetDialogDriver(nullptr);
}

}  // namespace
