// TavExcel9: the host's spreadsheet automation wrappers.
//
// The objects follow the spreadsheet automation model (application, workbooks,
// workbook, worksheets, worksheet, range, window, interior, font) and are cheap
// handles onto one document held by the application object. On this host the
// document is written to an .xlsx file by `_Workbook::SaveAs`; the operations and
// their order are those a caller would make against a running spreadsheet program,
// so a caller written for one works for the other.
//
//   TavExcel9::_Application app;
//   if (!app.CreateDispatch("Excel.Application")) return;   // no spreadsheet support
//   app.SetVisible(false);
//   TavExcel9::Workbooks books = app.GetWorkbooks();
//   books.Add();
//   TavExcel9::_Workbook book = books.GetItem(1);
//   TavExcel9::_Worksheet sheet = book.GetWorksheets().GetItem(1);
//   TavExcel9::Range r = sheet.GetRange("A1", "B2");
//   r.SetValue2({{"a", "b"}, {"c", "d"}});                  // texts, never formulas
//   book.SaveAs("/tmp/out.xlsx", error);
//
// Colours are colour references (0x00BBGGRR) as in the automation model. Cell values
// are always stored as text cells.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

namespace TavExcel9 {

// Horizontal alignment constants of the automation model.
enum : int { xlHAlignCenter = -4108, xlHAlignRight = -4152, xlHAlignLeft = -4131, xlHAlignGeneral = 1 };

struct Document;  // the workbook set behind one application object

// A rectangle of cells of one worksheet (0-based, inclusive) that the range,
// its font and its interior act on.
class CellBlock {
 public:
  int FirstRow() const { return r0_; }
  int LastRow() const { return r1_; }
  int FirstColumn() const { return c0_; }
  int LastColumn() const { return c1_; }

 protected:
  friend class _Worksheet;
  std::shared_ptr<Document> doc_;
  int book_ = 0, sheet_ = 0, r0_ = 0, c0_ = 0, r1_ = 0, c1_ = 0;
};

class Font : public CellBlock {
 public:
  void SetName(const std::string& name);
  void SetSize(double points);
  // 400 normal, 700 bold.
  void SetWeight(int weight);
  void SetColor(COLORREF color);
};

class Interior : public CellBlock {
 public:
  void SetColor(COLORREF color);
};

class Range : public CellBlock {
 public:
  // Writes rows x columns texts from the top-left cell; extra values beyond the
  // range are ignored, missing ones leave cells empty.
  void SetValue2(const std::vector<std::vector<std::string>>& values);
  void SetWrapText(bool wrap);
  void SetHorizontalAlignment(int align);
  // Thin border of the given pixel width around every cell of the range.
  void SetBorders(int weight, COLORREF color);
  // Height in points of every row of the range.
  void SetRowHeight(double points);
  // Height in points of the range's first row: the height set or fitted, else the
  // standard height (one line of the workbook's standard font).
  double GetRowHeight() const;
  // Width in characters of every column of the range.
  void SetColumnWidth(double width);
  Range GetEntireRow() const;
  // Every row of the range takes the height its content needs at the current
  // column widths: each cell's text in its font, in as many lines as its own line
  // breaks and, for a wrapping cell, its column width give; the tallest cell sets
  // the row's height. A row without text gets the standard height.
  void AutoFit();
  Interior GetInterior() const;
  Font GetFont() const;
};

class _Worksheet {
 public:
  // Worksheet names are cut to 31 characters and characters a workbook does not
  // allow in them ([]:*?/\) become '_'; an empty name keeps the old one.
  void SetName(const std::string& name);
  std::string GetName() const;
  void SetEnableOutlining(bool on);
  // "A1"-style cell names; false ranges (bad names) address A1.
  Range GetRange(const std::string& from, const std::string& to) const;
  Range GetRange(int row0, int col0, int row1, int col1) const;
  bool IsValid() const { return doc_ != nullptr; }

 private:
  friend class Worksheets;
  std::shared_ptr<Document> doc_;
  int book_ = 0, sheet_ = 0;
};

class Worksheets {
 public:
  long GetCount() const;
  // 1-based; an invalid worksheet when out of range.
  _Worksheet GetItem(long index) const;
  // Appends a worksheet after the last one and returns it.
  _Worksheet Add();

 private:
  friend class _Workbook;
  std::shared_ptr<Document> doc_;
  int book_ = 0;
};

class _Workbook {
 public:
  Worksheets GetWorksheets() const;
  // The font of the workbook's Normal style (Calibri 11 in a new workbook): cells
  // without a font of their own use it, and the width of its widest digit is the
  // unit of column widths.
  void SetStandardFont(const std::string& name, double points);
  // Writes the workbook as an .xlsx file (atomically: temporary file, then rename).
  bool SaveAs(const std::string& path, std::string& error) const;
  bool IsValid() const { return doc_ != nullptr; }

 private:
  friend class Workbooks;
  std::shared_ptr<Document> doc_;
  int book_ = 0;
};

class Workbooks {
 public:
  // A new workbook with one worksheet "Sheet1".
  _Workbook Add();
  long GetCount() const;
  _Workbook GetItem(long index) const;  // 1-based

 private:
  friend class _Application;
  std::shared_ptr<Document> doc_;
};

class Window {
 public:
  void SetDisplayGridlines(bool on);

 private:
  friend class _Application;
  std::shared_ptr<Document> doc_;
};

class _Application {
 public:
  // "Excel.Application": false when this host cannot write spreadsheets.
  bool CreateDispatch(const std::string& progId);
  void SetVisible(bool visible);
  bool GetVisible() const;
  Workbooks GetWorkbooks() const;
  // The window of the last active worksheet.
  Window GetActiveWindow() const;

 private:
  std::shared_ptr<Document> doc_;
};

// "A1" name of a 0-based cell.
std::string GetCellIndex(int row, int col);
// The screen's vertical pixels per inch.
int GetScreenLogPixelsY();
// Height in pixels of a line of text in a font (Latin and Chinese on the line) at
// the screen's pixels per inch.
int GetFontHeight(const std::string& name, double points);

}  // namespace TavExcel9
