// Exported workbooks as a spreadsheet application shows them: LibreOffice Calc
// (headless) converts the workbooks of report lists and of the plan editor to
// PDF, and the page text read back with pdftotext must hold every cell text
// whole inside its own row and every caption line: a value the list shows on
// one line stays on one line, a long name wraps inside a row high enough for
// it, a two-line caption is not cut. One LibreOffice start converts them all.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/ORBVerdanRptNormal.h"
#include "report/PlanEditorPanel.h"
#include "report/ReportExport.h"
#include "report/VirtualListData.h"
#include "support/TestHome.h"
#include "support/Workbooks.h"

using namespace Quillon::ORB::VERDAN;
using namespace Quillon::ORB::VERDAN::ReportView;

namespace {

std::string NoSpace(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\r' || c == '\n'; }), s.end());
  return s;
}

std::string Unescape(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& e : entities) s = Quillon::Text::ReplaceAll(s, e.first, e.second);
  return s;
}

// The words of the first page as pdftotext -bbox-layout places them.
struct Word {
  std::string text;
  double x0, y0, x1, y1;
};

std::vector<Word> FirstPageWords(const std::string& bbox) {
  std::vector<Word> words;
  const std::regex word(R"re(<word xMin="([^"]*)" yMin="([^"]*)" xMax="([^"]*)" yMax="([^"]*)">(.*)</word>)re");
  std::istringstream in(bbox);
  std::string line;
  std::smatch m;
  int pages = 0;
  while (std::getline(in, line) && pages < 2) {
    if (line.find("<page ") != std::string::npos) ++pages;
    if (pages == 1 && std::regex_search(line, m, word))
      words.push_back({Unescape(m[5].str()), std::atof(m[1].str().c_str()), std::atof(m[2].str().c_str()),
                       std::atof(m[3].str().c_str()), std::atof(m[4].str().c_str())});
  }
  return words;
}

// One exported table and what the page must show of it.
struct Expected {
  std::string file;
  std::vector<std::string> captions;           // "\r" between caption lines
  std::vector<std::vector<std::string>> rows;  // cell texts, display order
  std::vector<std::string> wrapped;            // texts that may take several lines
};

// Checks the first page of one workbook. Cells are left-aligned and sit at the
// bottom of their rows: a column starts where its caption's first word starts,
// and a row's band ends at the bottom of its code. The words of each cell, read
// in order, must give its whole text inside its own row's band; a cell that is
// not expected to wrap is one line, and a row of such cells is one line of the
// laid-out text.
void CheckPage(const Expected& e, const std::string& layout, const std::string& bbox) {
  SCOPED_TRACE(e.file + ", page text:\n" + layout);
  ASSERT_FALSE(layout.empty());
  const std::vector<Word> words = FirstPageWords(bbox);
  auto isWrapped = [&](const std::string& t) {
    return std::find(e.wrapped.begin(), e.wrapped.end(), t) != e.wrapped.end();
  };

  // Column starts from the captions' first words; the header's bottom from the
  // first caption (one line, at the bottom of the header row).
  std::vector<double> starts;
  double headerBottom = 0;
  for (const auto& caption : e.captions) {
    const std::string first = caption.substr(0, caption.find('\r'));
    auto it = std::find_if(words.begin(), words.end(), [&](const Word& w) {
      return first.compare(0, w.text.size(), w.text) == 0 && (starts.empty() || w.x0 > starts.back() + 1);
    });
    ASSERT_NE(it, words.end()) << "caption missing: " << first;
    starts.push_back(it->x0);
    if (starts.size() == 1) headerBottom = it->y1;
  }
  starts.push_back(1e9);
  // The texts of column c's words in a band of y (top exclusive, bottom inclusive).
  auto cellText = [&](size_t c, double top, double bottom, std::set<double>* lines) {
    std::string t;
    for (const auto& w : words) {
      const double mid = (w.y0 + w.y1) / 2;
      if (w.x0 < starts[c] - 2 || w.x0 >= starts[c + 1] - 2 || mid <= top || mid > bottom) continue;
      t += w.text;
      if (lines) lines->insert(std::round(w.y0));
    }
    return t;
  };

  // Every caption, all its lines, in the header.
  for (size_t c = 0; c < e.captions.size(); ++c) {
    SCOPED_TRACE(e.captions[c]);
    EXPECT_EQ(cellText(c, 0, headerBottom + 1, nullptr), NoSpace(e.captions[c])) << "caption cut";
    std::istringstream parts(Quillon::Text::ReplaceAll(e.captions[c], "\r", "\n"));
    std::string part;
    while (std::getline(parts, part))
      if (!part.empty() && !isWrapped(e.captions[c])) {
        EXPECT_NE(layout.find(part), std::string::npos) << part;
      }
  }

  double top = headerBottom + 1;
  size_t searchFrom = 0;
  for (size_t r = 0; r < e.rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    const std::vector<std::string>& row = e.rows[r];
    auto code = std::find_if(words.begin(), words.end(),
                             [&](const Word& w) { return w.text == row[0] && (w.y0 + w.y1) / 2 > top; });
    ASSERT_NE(code, words.end()) << "row missing: " << row[0];
    const double bottom = code->y1 + 1;
    bool singleLines = true;
    for (size_t c = 0; c < row.size() && c + 1 < starts.size(); ++c) {
      std::set<double> lines;
      EXPECT_EQ(cellText(c, top, bottom, &lines), NoSpace(row[c])) << "cell not whole in its row";
      if (!isWrapped(row[c])) {
        EXPECT_LE(lines.size(), 1u) << row[c] << " wraps";
      }
      singleLines = singleLines && !isWrapped(row[c]);
    }
    top = bottom;
    // A row of one-line cells is one line of the laid-out text, in column order.
    if (!singleLines) continue;
    bool found = false;
    while (!found && searchFrom < layout.size()) {
      size_t end = layout.find('\n', searchFrom);
      if (end == std::string::npos) end = layout.size();
      const std::string line = layout.substr(searchFrom, end - searchFrom);
      searchFrom = end + 1;
      size_t pos = 0;
      found = std::all_of(row.begin(), row.end(), [&](const std::string& text) {
        pos = line.find(text, pos);
        if (pos == std::string::npos) return false;
        pos += text.size();
        return true;
      });
    }
    EXPECT_TRUE(found) << "no line holds the row's cells in order";
  }
}

class ReportExportCalcTest : public verdan_test::HostFixture {
 protected:
  // A report list as the report view holds it: the table, its list with the
  // view's fixed columns and captions, filled as a download fills it and given
  // the widths the values raised.
  struct ReportList {
    std::unique_ptr<Quillon::UI::ChartContainer> chart;
    std::shared_ptr<VirtualListData> table;
    Quillon::UI::IExtendPainting* list = nullptr;
    ~ReportList() {
      if (table) table->DetachView();
    }
  };

  struct Column {
    std::string caption;  // name "\r" parameter summary
    int valuetype;
    std::vector<Json::Value> values;  // one per row
  };

  std::unique_ptr<ReportList> MakeList(const std::vector<std::pair<std::string, std::string>>& rows,
                                       const std::vector<Column>& columns) {
    auto l = std::make_unique<ReportList>();
    l->chart = std::make_unique<Quillon::UI::ChartContainer>();
    RECT rc{0, 0, 1000, 700};
    EXPECT_TRUE(l->chart->Create(nullptr, rc));
    l->table = std::make_shared<VirtualListData>();
    l->list = l->chart->CreateChartExtendPaint(Quillon::UI::CHART_EXTEND_MULTILINE_LIST_TYPE, "L", l->table.get());
    l->table->AttachView(l->chart.get(), l->list, nullptr);
    for (const auto& r : rows) l->table->AddSecurity(r.first, r.second);
    std::vector<int> ids;
    for (size_t i = 0; i < columns.size(); ++i)
      ids.push_back(l->table->AddColumn(
          std::make_shared<ReportIndexData>(columns[i].caption.substr(0, columns[i].caption.find('\r')),
                                            "G" + std::to_string(i), columns[i].valuetype, "double")));
    l->list->SetColumnCount((int)columns.size() + 2);
    l->list->SetColumn(0, "证券代码", 90);
    l->list->SetColumn(1, "证券简称", 100);
    for (size_t i = 0; i < columns.size(); ++i) l->list->SetColumn((int)i + 2, columns[i].caption, 100);
    l->table->PrepareCells();
    for (size_t i = 0; i < columns.size(); ++i) {
      Json::Value reply;
      reply["index"] = "G" + std::to_string(i);
      reply["symbol"] = Json::arrayValue;
      reply["data"] = Json::arrayValue;
      for (size_t r = 0; r < rows.size(); ++r) {
        reply["symbol"].append(rows[r].first);
        reply["data"].append(r < columns[i].values.size() ? columns[i].values[r] : Json::Value());
      }
      DownloadTaskItem item;
      item.columnIds = {ids[i]};
      item.valuetypes = {columns[i].valuetype};
      l->table->FillJsonData(reply, item);
    }
    l->table->ApplyColumnWidths();
    return l;
  }

  // Exports a list and returns what the page must show: the list's texts.
  Expected Export(ReportList& l, const std::string& name, std::vector<std::string> wrapped = {}) {
    Expected e;
    e.file = Home() + name + ".xlsx";
    ReportExportTable t = ReportExport::Capture(*l.table, *l.list);
    std::string error;
    EXPECT_TRUE(ReportExport::Write(t, name, e.file, nullptr, error)) << error;
    e.captions = t.captions;
    for (const auto& line : t.cells) {
      std::vector<std::string> texts;
      for (const auto& c : line) texts.push_back(c.text);
      e.rows.push_back(texts);
    }
    e.wrapped = std::move(wrapped);
    return e;
  }
};

TEST_F(ReportExportCalcTest, CalcShowsEveryCellWholeInItsRowAndEveryCaptionLine) {
  std::vector<Expected> pages;

  // Wide values (the list widened their columns) under two-line captions.
  auto wide = MakeList({{"600000.sh", "浦发银行"}, {"000001.sz", "平安银行"}, {"600519.sh", "贵州茅台"}},
                       {{"营业收入\r2026年", kValueDecimal, {3923106.8, -912787.91, Json::Value()}},
                        {"股东户数\r2026年 三季度", kValueInt64, {Json::Int64(-9123456789012LL), 12, "88"}}});
  pages.push_back(Export(*wide, "宽数值"));
  EXPECT_GT(wide->list->GetColumnWidth(2), 100);  // raised by "3,923,106.800000"

  // A long name wraps in the name column, inside its own row.
  const std::string longName = "中国东方航空股份有限公司控股集团";
  auto names = MakeList({{"600115.sh", longName}, {"000002.sz", "万科Ａ"}, {"601111.sh", "中国国航"}},
                        {{"营业收入\r2026年", kValueDecimal, {1.5, 22.25, 333.125}},
                         {"所属行业\r申万", kValueString, {"航空运输", "房地产开发", "航空运输"}}});
  pages.push_back(Export(*names, "长名称", {longName}));

  // Columns and no rows: the header alone, captions wrapped at the default width.
  auto empty = MakeList(
      {}, {{"营业收入\r2026年 三季度 (本位币)", kValueDecimal, {}}, {"每股收益\r2026年 年报", kValueDecimal, {}}});
  pages.push_back(Export(*empty, "空表", {"营业收入\r2026年 三季度 (本位币)", "每股收益\r2026年 年报"}));
  EXPECT_TRUE(pages.back().rows.empty());

  // A 20-row report, sorted by its first indicator.
  const char* const kNames[] = {"浦发银行", "平安银行", "万科Ａ",   "贵州茅台", "中国平安", "招商银行", "五粮液",
                                "格力电器", "美的集团", "海康威视", "比亚迪",   "宁德时代", "隆基绿能", "中信证券",
                                "长江电力", "中国中免", "药明康德", "恒瑞医药", "紫金矿业", "中国神华"};
  std::vector<std::pair<std::string, std::string>> rows;
  Column revenue{"营业收入\r2026年 三季度", kValueDecimal, {}};
  Column eps{"每股收益\r2026年 年报", kValueDecimal, {}};
  for (int i = 0; i < 20; ++i) {
    rows.push_back({std::to_string(600000 + i * 37) + ".sh", kNames[i]});
    revenue.values.push_back(i == 7 ? Json::Value() : Json::Value((i * 7919 % 9000 + 1) * 1234.567));
    eps.values.push_back(Json::Value(std::to_string((i * 37 % 23) - 5) + "." + std::to_string(i * 13 % 100)));
  }
  auto report = MakeList(rows, {revenue, eps});
  report->table->Sort(2);
  pages.push_back(Export(*report, "报表20行"));
  ASSERT_EQ(pages.back().rows.size(), 20u);

  // The plan editor's grid through the same writer.
  {
    ORBPanelContainer container(48);
    ORBVerdanRptNormal* editor = verdan_test::OpenPlanEditor(container);
    ASSERT_NE(editor, nullptr);
    editor->AddSecurity("600000.sh", "浦发银行");
    editor->AddSecurity("600115.sh", longName);
    editor->AddIndex(std::make_shared<ReportIndexData>("营业收入", "G1", kValueDecimal, "double"));
    ReportExportTable t = editor->GetExportTable();
    t.cells[0][2].text = "3,923,106.80";  // as the data preview fills the grid
    t.cells[1][2].text = "--";
    Expected e;
    e.file = Home() + "方案.xlsx";
    std::string error;
    ASSERT_TRUE(ReportExport::Write(t, "方案", e.file, nullptr, error)) << error;
    e.captions = {"代码", "名称", "营业收入"};
    e.rows = {{"600000.sh", "浦发银行", "3,923,106.80"}, {"600115.sh", longName, "--"}};
    e.wrapped = {longName};
    pages.push_back(e);
  }

  std::vector<std::string> files;
  for (const auto& p : pages) files.push_back(p.file);
  std::string error;
  ASSERT_TRUE(verdan_test::ConvertToPdf(files, Home() + "pdf", Home() + "lo-profile", error)) << error;
  for (const auto& p : pages) {
    std::string pdf = p.file.substr(p.file.find_last_of('/') + 1);
    pdf = Home() + "pdf/" + pdf.substr(0, pdf.size() - 5) + ".pdf";
    CheckPage(p, verdan_test::PdfText(pdf, "-layout"), verdan_test::PdfText(pdf, "-bbox-layout"));
  }
}

}  // namespace
