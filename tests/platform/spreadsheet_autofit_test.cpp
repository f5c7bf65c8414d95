// TavExcel9 row auto-fit: a row takes the height of its tallest cell, counting
// the lines its text breaks into at the column's width, and column widths count
// digits of the workbook's standard font.
#include <gtest/gtest.h>

#include <string>

#include "host/Spreadsheet.h"
#include "xlsx/CellTextFit.h"

namespace {

class SpreadsheetAutoFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.CreateDispatch("Excel.Application"));
    TavExcel9::Workbooks books = app.GetWorkbooks();
    books.Add();
    book = books.GetItem(1);
    book.SetStandardFont(kFont, kPoints);
    sheet = book.GetWorksheets().GetItem(1);
  }

  // Writes `text` into A1 (wrapped or not) in a column `width` units wide and
  // returns the fitted height of row 1.
  double Fit(const std::string& text, double width, bool wrap, double points = kPoints) {
    TavExcel9::Range cell = sheet.GetRange(0, 0, 0, 0);
    cell.SetColumnWidth(width);
    cell.SetValue2({{text}});
    cell.SetWrapText(wrap);
    cell.GetFont().SetName(kFont);
    cell.GetFont().SetSize(points);
    cell.GetEntireRow().AutoFit();
    return cell.GetRowHeight();
  }

  static constexpr const char* kFont = "微软雅黑";
  static constexpr double kPoints = 12;
  TavExcel9::_Application app;
  TavExcel9::_Workbook book;
  TavExcel9::_Worksheet sheet;
};

TEST_F(SpreadsheetAutoFitTest, RowsTakeTheLinesTheirTextNeeds) {
  // A row is at least one line of the standard font (Latin and Chinese) high;
  // lines of Latin text alone are lower than lines with Chinese.
  const double chinese = Fit("浦发银行", 20, true);
  const double twoLatin = Fit("0\n0", 20, false);
  const double latin = Fit("0\n0\n0", 20, false) - twoLatin;
  ASSERT_GT(latin, 0);
  ASSERT_GE(chinese, latin);
  auto linesOf = [&](double points, bool isChinese) {
    return isChinese ? points / chinese : 2 + (points - twoLatin) / latin;
  };
  // Without text a row has the standard height: one line of the standard font.
  EXPECT_NEAR(sheet.GetRange(5, 0, 5, 0).GetRowHeight(), chinese, 0.75);

  struct Case {
    const char* what;
    std::string text;
    double width;
    bool wrap;
    bool chinese;
    double minLines, maxLines;
  };
  // Column widths count digits: 10 units hold 9 digits (the text area is the
  // column less a few pixels) and 4 to 6 Chinese characters.
  const Case cases[] = {
      {"fits", "3,923,106.800000", 20, true, true, 1, 1},  // one line: the standard height
      {"own line break", "营业收入\n2026年 三季度", 30, false, true, 2, 2},
      {"a long number breaks between digits", "123456789012345678901234567890", 10, true, false, 4, 4},
      {"Chinese wraps at the column", "中国东方航空股份有限公司控股集团", 10, true, true, 3, 4},
      {"not wrapping stays on one line", "中国东方航空股份有限公司控股集团", 10, false, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double lines = linesOf(Fit(c.text, c.width, c.wrap), c.chinese);
    EXPECT_GE(lines, c.minLines - 0.2);
    EXPECT_LE(lines, c.maxLines + 0.2);
  }

  // The tallest cell sets the row; fitting again after a widening shrinks it.
  Fit("中国东方航空股份有限公司控股集团", 10, true);
  sheet.GetRange(0, 1, 0, 1).SetValue2({{"短"}});
  sheet.GetRange(0, 0, 0, 1).GetEntireRow().AutoFit();
  EXPECT_GT(sheet.GetRange(0, 0, 0, 0).GetRowHeight(), chinese * 2);
  sheet.GetRange(0, 0, 0, 0).SetColumnWidth(60);
  sheet.GetRange(0, 0, 0, 1).GetEntireRow().AutoFit();
  EXPECT_NEAR(sheet.GetRange(0, 0, 0, 0).GetRowHeight(), chinese, 0.75);
}

TEST_F(SpreadsheetAutoFitTest, ColumnWidthsCountDigitsOfTheStandardFont) {
  // A column one unit wider than a number's digits holds it on one line, in the
  // standard font at any size: the unit follows the font.
  const double one = Fit("0", 20, true);
  for (const std::string digits : {"12345678", "1234567890123456", "123456789012345678901234"}) {
    SCOPED_TRACE(digits);
    EXPECT_NEAR(Fit(digits, (double)digits.size() + 1, true), one, 0.75);
    EXPECT_GT(Fit(digits, (double)digits.size() / 2, true), one * 1.5);
  }
  book.SetStandardFont(kFont, 20);
  const double big = Fit("0", 20, true, 20);
  EXPECT_GT(big, one * 1.4);
  EXPECT_NEAR(Fit("1234567890123456", 17, true, 20), big, 0.75);
}

// Rows whose cells plainly fit on one line are not laid out; the quick bound must
// never call a text one line that a layout wraps.
TEST(CellTextFitTest, OneLineBoundHoldsEveryTextOnOneLine) {
  using namespace TavExcel9::CellTextFit;
  const FontSpec fonts[] = {{"微软雅黑", 12, false}, {"Calibri", 11, false}, {"微软雅黑", 12, true}};
  const char* const texts[] = {
      "3,923,106.800000", "-9,223,372,036,854,775,808", "WWWWMMMM@@@@", "iiii....", "浦发银行", "四川矿业-U",
      "万科Ａ（集团）",   "2026年 三季度 (本位币)",     "--",           " "};
  for (const FontSpec& font : fonts)
    for (const char* text : texts) {
      SCOPED_TRACE(font.name + " " + text);
      const double bound = OneLineWidthBound(font, text);
      ASSERT_GT(bound, 0);
      int lines = 0;
      TextHeight(font, text, true, bound, &lines);
      EXPECT_EQ(lines, 1);
    }
  // Line breaks and characters the bound does not know are laid out.
  for (const char* text : {"a\nb", "tab\there", "emoji 😀", "ﾊﾝｶｸ", "é"})
    EXPECT_LT(OneLineWidthBound(fonts[0], text), 0) << text;
}

}  // namespace
