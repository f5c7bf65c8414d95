// TavExcel9 cell limit: a spreadsheet cell holds at most 32,767 characters. A longer
// text (a server-sent description, say) is cut with a marker and a warning rather
// than dropped, and the limit counts characters, not bytes.
#include <gtest/gtest.h>

#include <string>

#include "host/Spreadsheet.h"
#include "support/TestHome.h"
#include "support/Workbooks.h"

namespace {

// Counts characters by counting bytes that are not UTF-8 continuation bytes (10xxxxxx). For
// example, "浦" is three bytes and counts as one.
size_t Utf8Chars(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Reserves the final size up front so that the 40000-fold repeat grows the string only once.
std::string Repeat(const std::string& piece, size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

class SpreadsheetCellLimitTest : public verdan_test::HostFixture {};

TEST_F(SpreadsheetCellLimitTest, OverlongTextIsCutWithAMarkerAndAWarning) {
  const std::string marker = "…[已截断]";
  struct Case {
    const char* what;
    std::string text;
    bool cut;
  } cases[] = {
      {"at the limit", Repeat("x", 32767), false},
      {"Latin over the limit", Repeat("x", 40000), true},
      {"Chinese over the limit (3 bytes a character)", Repeat("浦", 33000), true},
  };

  TavExcel9::_Application app;
  ASSERT_TRUE(app.CreateDispatch("Excel.Application"));
  TavExcel9::Workbooks books = app.GetWorkbooks();
  books.Add();
  TavExcel9::_Workbook book = books.GetItem(1);
  TavExcel9::_Worksheet sheet = book.GetWorksheets().GetItem(1);
  // Row r receives case r. The loop bound 3 has to match the number of cases and the rows read
  // back below.
  for (int row = 0; row < 3; ++row) sheet.GetRange(row, 0, row, 0).SetValue2({{cases[row].text}});
  const std::string path = Home() + "long.xlsx";
  std::string error;
  ASSERT_TRUE(book.SaveAs(path, error)) << error;

  Json::Value wb = verdan_test::ReadWorkbook(path);
  ASSERT_TRUE(wb.isObject()) << "openpyxl could not read " << path;
  for (int row = 0; row < 3; ++row) {
    const Case& c = cases[row];
    const std::string v = wb["rows"][row][0]["v"].asString();
    // Every row, cut or not, must hold exactly 32767 characters. For a cut row, the kept start and
    // the marker together fill the limit.
    EXPECT_EQ(Utf8Chars(v), 32767u) << c.what;
    if (!c.cut) {
      EXPECT_EQ(v, c.text) << c.what;
      continue;
    }
    ASSERT_GE(v.size(), marker.size()) << c.what;
    EXPECT_EQ(v.substr(v.size() - marker.size()), marker) << c.what;
    // Compares the byte prefix of the original with everything before the marker, so the kept part
    // cannot end inside a character.
    EXPECT_EQ(c.text.compare(0, v.size() - marker.size(), v, 0, v.size() - marker.size()), 0)
        << c.what << ": the kept part is the start of the text";
    // The warning gives the original character count: 40000 for the Latin case and 33000 for the
    // Chinese one.
    EXPECT_TRUE(HasLineContaining("holds " + std::to_string(Utf8Chars(c.text)) + " characters: cut to 32767"))
        << c.what;
  }
  // The text that sits exactly at the limit must produce no warning.
  EXPECT_FALSE(HasLineContaining("holds 32767 characters"));
}

}  // namespace
