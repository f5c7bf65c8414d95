// Exporting a report of 2,000 rows x 12 columns to a workbook (texts as the list
// shows them, styling, rows fitted to their text) next to the floor: the same
// texts and styles written by the same workbook writer without fitting any row.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/Spreadsheet.h"
#include "report/ReportExport.h"

namespace RV = Quillon::ORB::VERDAN::ReportView;

namespace {

// Twelve columns: the code column, the name column and ten data columns whose values MakeTable
// formats.
constexpr int kRows = 2000;
constexpr int kColumns = 12;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Builds the table once, outside any timing. Row r gets the code "%06d.sh" of 600000 + r, so r = 5
// gives "600005.sh". Its name column cycles through the four names with the colour 0xE08B23. Each
// data cell is "--" when (r + c) % 17 == 0, as for r = 15, c = 2.
RV::ReportExportTable MakeTable() {
  RV::ReportExportTable t;
  t.AddColumn("证券代码", 90);
  t.AddColumn("证券简称", 100);
  // Each data caption carries a "\r" between its two parts.
  for (int c = 2; c < kColumns; ++c) t.AddColumn("指标" + std::to_string(c) + "\r2026年 三季度", 150);
  const char* const names[] = {"峤石证券", "昀谷证券", "中国东方航空股份有限公司", "汀川证券-U"};
  for (int r = 0; r < kRows; ++r) {
    std::vector<RV::ReportExportCell> line(kColumns);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%06d.sh", 600000 + r);
    line[0].text = buf;
    line[1].text = names[r % 4];
    line[1].hasColor = true;
    line[1].color = 0xE08B23;
    for (int c = 2; c < kColumns; ++c) {
      if ((r + c) % 17 == 0) {
        line[(size_t)c].text = "--";
        continue;
      }
      // For r = 0, c = 2 this yields "659,002,006.02": (0 + 209458) % 900 + 1 = 659, then 2, 6 and
      // 2 padded. The leading group stays within 1..900, so the text always fits in buf.
      std::snprintf(buf, sizeof buf, "%d,%03d,%03d.%02d", (r * 7919 + c * 104729) % 900 + 1, (r * 31 + c) % 1000,
                    (r * 17 + c * 3) % 1000, (r + c) % 100);
      line[(size_t)c].text = buf;
    }
    // The row vector is copied into the table, so the next iteration starts from a fresh line.
    t.cells.push_back(line);
  }
  return t;
}

// The floor: the same cells, captions, fonts, fills and widths, rows left unfitted.
bool WriteUnfitted(const RV::ReportExportTable& t, const std::string& path) {
  // Returns false when the workbook application cannot be created; nothing else below is checked
  // except the save.
  TavExcel9::_Application app;
  if (!app.CreateDispatch("Excel.Application")) return false;
  TavExcel9::Workbooks books = app.GetWorkbooks();
  books.Add();
  TavExcel9::_Workbook book = books.GetItem(1);
  book.SetStandardFont(RV::ReportExport::kFontName, RV::ReportExport::kFontSize);
  TavExcel9::_Worksheet sheet = book.GetWorksheets().GetItem(1);
  // Row 0 of the block holds the captions and rows 1..n the cell texts, matching the range that
  // spans n + 1 rows.
  std::vector<std::vector<std::string>> values;
  values.push_back(t.captions);
  for (const auto& line : t.cells) {
    std::vector<std::string> texts;
    for (const auto& c : line) texts.push_back(c.text);
    values.push_back(texts);
  }
  const int n = (int)t.cells.size(), cols = (int)t.captions.size();
  // Row and column bounds are inclusive: 0..n covers the header plus 2,000 data rows.
  TavExcel9::Range all = sheet.GetRange(0, 0, n, cols - 1);
  all.GetFont().SetName(RV::ReportExport::kFontName);
  all.GetFont().SetSize(RV::ReportExport::kFontSize);
  sheet.GetRange(0, 0, 0, cols - 1).GetInterior().SetColor(RV::ReportExport::kHeaderFill);
  sheet.GetRange(1, 0, n, cols - 1).GetInterior().SetColor(RV::ReportExport::kDataFill);
  // One font call per data row, 2,000 in all. It reads the colour without checking hasColor, which
  // every row of this table sets.
  for (int i = 1; i <= n; ++i) sheet.GetRange(i, 1, i, 1).GetFont().SetColor(t.cells[(size_t)i - 1][1].color);
  // Widths are scaled by 0.125, so 90 becomes 11.25 and 150 becomes 18.75.
  for (int c = 0; c < cols; ++c) sheet.GetRange(0, c, 0, c).SetColumnWidth(t.widths[(size_t)c] * 0.125);
  all.SetValue2(values);
  // Wrapping is switched on, but no row height is fitted, which is what separates this floor from
  // the export.
  all.SetWrapText(true);
  std::string error;
  return book.SaveAs(path, error);
}

}  // namespace

int main(int argc, char** argv) {
  // A missing, zero, negative or non-numeric count falls back to 3 rounds.
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds <= 0) rounds = 3;
  const RV::ReportExportTable table = MakeTable();
  char dir[] = "/tmp/verdan-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string floorPath = std::string(dir) + "/floor.xlsx", exportPath = std::string(dir) + "/export.xlsx";
  std::printf("report export: %d rows x %d columns\n", kRows, kColumns);
  // Each timing keeps the minimum over rounds, starting from a 1e9 sentinel.
  double bestFloor = 1e9, bestExport = 1e9;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    if (!WriteUnfitted(table, floorPath)) return 1;
    bestFloor = std::min(bestFloor, Seconds(t0));
    auto t1 = std::chrono::steady_clock::now();
    std::string error;
    if (!RV::ReportExport::Write(table, "报表", exportPath, nullptr, error)) {
      std::fprintf(stderr, "export failed: %s\n", error.c_str());
      return 1;
    }
    bestExport = std::min(bestExport, Seconds(t1));
  }
  std::printf("writer, rows unfitted : %8.3f s\n", bestFloor);
  std::printf("export, rows fitted   : %8.3f s\n", bestExport);
  // A value above 1 is the cost of fitting rows relative to the plain writer.
  std::printf("ratio                 : %8.2f\n", bestExport / bestFloor);
  // The files are removed before rmdir, which only succeeds on an empty directory.
  std::remove(floorPath.c_str());
  std::remove(exportPath.c_str());
  rmdir(dir);
  return 0;
}
