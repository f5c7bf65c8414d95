// The spreadsheet wrappers of this host: the automation calls build a document
// model (cells with their texts and styles, column widths, row heights, sheet
// names, gridlines) and _Workbook::SaveAs writes it through libxlsxwriter.
#include "host/Spreadsheet.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "host/Log.h"
#include "host/OutputFile.h"
#include "host/SysKit.h"
#include "xlsx/CellTextFit.h"

#ifdef VERDAN_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace TavExcel9 {

namespace {

#ifdef VERDAN_HAVE_XLSXWRITER
// A cell holds at most 32,767 characters; the writer drops a longer text whole. It
// is cut instead, with a marker, and the cut is logged.
constexpr size_t kMaxCellChars = 32767;
const char* const kCutMarker = "…[已截断]";

// Counts characters with CharCount and returns a text within the limit unchanged. A longer text
// keeps its first kMaxCellChars less the marker's own character count, then the marker, so the
// stored text comes back to the limit. The log gives the cell and the text's original count.
std::string WithinCellLimit(const std::string& text, int row, int col) {
  const size_t chars = Quillon::Text::CharCount(text);
  if (chars <= kMaxCellChars) return text;
  TavChartLog::LogWarning("[TavExcel9] cell (%d,%d) holds %zu characters: cut to %zu", row, col, chars, kMaxCellChars);
  return Quillon::Text::CutChars(text, kMaxCellChars - Quillon::Text::CharCount(kCutMarker)) + kCutMarker;
}
#endif

// The style of one cell as the automation setters leave it. Each field has its own unset value (-1
// for colours, 0 or empty for the rest), and FormatOf skips a field that holds it.
struct CellStyle {
  long fill = -1;  // colour reference, -1 none
  std::string fontName;
  double fontSize = 0;
  int fontWeight = 0;
  long fontColor = -1;
  bool wrap = false;
  int align = 0;   // automation constant, 0 unchanged
  int border = 0;  // pixel width, 0 none
  long borderColor = -1;

  // Joins every field into one string, so the format cache in SaveAs hands equal styles the same
  // lxw_format instead of adding one format per cell.
  std::string Key() const {
    std::ostringstream s;
    s << fill << '|' << fontName << '|' << fontSize << '|' << fontWeight << '|' << fontColor << '|' << wrap << '|'
      << align << '|' << border << '|' << borderColor;
    return s.str();
  }
};

// A cell enters the map as soon as any setter touches it. hasValue tells cells given a text by
// SetValue2 from cells that only carry a style; SaveAs writes the latter as blanks.
struct Cell {
  bool hasValue = false;
  std::string text;
  CellStyle style;
};

struct Sheet {
  std::string name;
  bool outlining = false;
  bool gridlines = true;
  // Keyed by (row, column), so the map is ordered row by row and FittedRowHeight can walk one row
  // from lower_bound up to the first key of the next row.
  std::map<std::pair<int, int>, Cell> cells;
  // Column widths are in character units (digit widths) and row heights in points. Columns and
  // rows without an entry keep the file's defaults.
  std::map<int, double> columnWidths;
  std::map<int, double> rowHeights;
};

struct Book {
  std::vector<Sheet> sheets;
  // StandardRowHeight, FitContext, the Normal style written by SaveAs and every cell without a
  // font of its own all use this font.
  std::string fontName = "Calibri";  // the Normal style's font
  double fontSize = 11;
};

// Room around a cell's text: the text area of a column is its width less
// kCellPaddingX pixels, a row is its text's height and kCellPaddingY pixels.
constexpr double kCellPaddingX = 8;
constexpr double kCellPaddingY = 4;
constexpr double kDefaultColumnWidth = 8.43;  // a file's width of a column without its own

// 96 pixels to the inch against 72 points: 20 px gives 15 points.
double PixelsToPoints(double px) { return px * 72.0 / 96.0; }

CellTextFit::FontSpec StandardFont(const Book& book) { return {book.fontName, book.fontSize, false}; }

// One line of the standard font plus the vertical padding, rounded up to whole pixels before
// conversion. A line height of 14.6 px gives ceil(18.6) = 19 px, which is 14.25 points.
double StandardRowHeight(const Book& book) {
  return PixelsToPoints(std::ceil(CellTextFit::LineHeight(StandardFont(book)) + kCellPaddingY));
}

// What fitting the rows of one sheet needs to know of its workbook.
struct FitContext {
  // Measured once per AutoFit call rather than once for every row.
  CellTextFit::FontSpec standard;
  double lineHeight;  // one line of the standard font: the least a row takes
  double digitWidth;  // the unit of column widths
  explicit FitContext(const Book& book)
      : standard(StandardFont(book)),
        lineHeight(CellTextFit::LineHeight(standard)),
        digitWidth(CellTextFit::DigitWidth(standard)) {}
};

// Height in points that row `row` of `sheet` needs for the texts of its cells in
// columns c0..c1 at the sheet's column widths.
double FittedRowHeight(const FitContext& fit, const Sheet& sheet, int row, int c0, int c1) {
  // Starting from one standard line gives a row with no text the same height as StandardRowHeight.
  double px = fit.lineHeight;
  for (auto it = sheet.cells.lower_bound({row, c0}); it != sheet.cells.end() && it->first.first == row; ++it) {
    if (it->first.second > c1) break;
    const Cell& cell = it->second;
    if (!cell.hasValue || cell.text.empty()) continue;
    CellTextFit::FontSpec font = fit.standard;
    if (!cell.style.fontName.empty()) font.name = cell.style.fontName;
    if (cell.style.fontSize > 0) font.points = cell.style.fontSize;
    // Weights of 700 and above count as bold, the same threshold FormatOf uses.
    font.bold = cell.style.fontWeight >= 700;
    auto w = sheet.columnWidths.find(it->first.second);
    // The column width in digit units times the digit width, less the padding. The default 8.43
    // with a 7 px digit gives 59.01 - 8 = 51.01 px.
    const double textWidth =
        (w != sheet.columnWidths.end() ? w->second : kDefaultColumnWidth) * fit.digitWidth - kCellPaddingX;
    // One line of the standard font is what the row has already.
    const bool standardFont =
        font.name == fit.standard.name && font.points == fit.standard.points && font.bold == fit.standard.bold;
    // In the standard font, a one-line text (bound not -1) needs no more than the row's starting
    // line when it does not wrap, or when it wraps but its bound fits the text width. Pango layout
    // is skipped for those cells.
    if (standardFont) {
      const double bound = CellTextFit::OneLineWidthBound(font, cell.text);
      if (bound >= 0 && (!cell.style.wrap || bound <= textWidth)) continue;
    }
    // Other fonts, texts with line breaks or characters the bound does not cover, and wrapped
    // texts wider than the column are laid out in full; the tallest cell sets the row.
    px = std::max(px, CellTextFit::TextHeight(font, cell.text, cell.style.wrap, textWidth));
  }
  // The padding is added and the pixels rounded up before conversion, as in StandardRowHeight.
  return PixelsToPoints(std::ceil(px + kCellPaddingY));
}

}  // namespace

// Shared through a shared pointer by every wrapper object made from one _Application. Each wrapper
// holds book and sheet indexes into it rather than pointers.
struct Document {
  std::mutex mutex;  // guards the members below
  bool visible = true;
  std::vector<Book> books;
  // The sheet that Window::SetDisplayGridlines acts on, set by Workbooks::Add, Worksheets::Add and
  // Worksheets::GetItem.
  int activeBook = -1, activeSheet = -1;

  // Returns null for an index out of range. Callers hold mutex, and the pointer stays valid only
  // while they hold it, since adding sheets can move the vector.
  Sheet* SheetAt(int book, int sheet) {
    if (book < 0 || book >= (int)books.size()) return nullptr;
    auto& sheets = books[(size_t)book].sheets;
    if (sheet < 0 || sheet >= (int)sheets.size()) return nullptr;
    return &sheets[(size_t)sheet];
  }
  // Runs f on every position of the rectangle and creates map entries through operator[] for
  // positions not yet present. A style set on an entire row therefore adds 16384 cells, and SaveAs
  // writes each of them as a blank with its format.
  template <class F>
  void ForCells(int book, int sheet, int r0, int c0, int r1, int c1, F f) {
    std::lock_guard<std::mutex> lock(mutex);
    Sheet* s = SheetAt(book, sheet);
    if (!s) return;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) f(s->cells[{r, c}]);
  }
};

namespace {

std::string SafeSheetName(const std::string& name) {
  std::string out;
  for (char ch : name) out += std::string("[]:*?/\\").find(ch) == std::string::npos ? ch : '_';
  return Quillon::Text::CutChars(out, 31);
}

// "B12" -> row 11, column 1; false for other texts.
bool ParseCell(const std::string& name, int& row, int& col) {
  // Letters are read as bijective base 26, so "AA" gives 1*26 + 1 = 27, column 26 once made
  // zero-based. Only upper-case letters are taken.
  size_t i = 0;
  int c = 0;
  while (i < name.size() && name[i] >= 'A' && name[i] <= 'Z') c = c * 26 + (name[i++] - 'A' + 1);
  // Fails with no letters, with no digits after the letters, or past column 16384; "a1" and "B"
  // both fail.
  if (i == 0 || i == name.size() || c > 16384) return false;
  long r = 0;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    r = r * 10 + (name[i] - '0');
    // Rows stop at 1048576. "A0" fails below, because row numbers start at 1.
    if (r > 1048576) return false;
  }
  if (r < 1) return false;
  row = (int)r - 1;
  col = c - 1;
  return true;
}

}  // namespace

// --- Font, Interior ---

#define TAVEXCEL_FOR_CELLS(body) \
  if (doc_) doc_->ForCells(book_, sheet_, r0_, c0_, r1_, c1_, [&](Cell& cell) { body; })

void Font::SetName(const std::string& name) { TAVEXCEL_FOR_CELLS(cell.style.fontName = name); }
void Font::SetSize(double points) { TAVEXCEL_FOR_CELLS(cell.style.fontSize = points); }
void Font::SetWeight(int weight) { TAVEXCEL_FOR_CELLS(cell.style.fontWeight = weight); }
// The COLORREF keeps only its low 24 bits. It is stored as a long so that the -1 meaning none
// never collides with a colour.
void Font::SetColor(COLORREF color) { TAVEXCEL_FOR_CELLS(cell.style.fontColor = (long)(color & 0xFFFFFF)); }
void Interior::SetColor(COLORREF color) { TAVEXCEL_FOR_CELLS(cell.style.fill = (long)(color & 0xFFFFFF)); }

// --- Range ---

void Range::SetValue2(const std::vector<std::vector<std::string>>& values) {
  if (!doc_) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  Sheet* s = doc_->SheetAt(book_, sheet_);
  if (!s) return;
  for (int r = r0_; r <= r1_; ++r) {
    const size_t vr = (size_t)(r - r0_);
    for (int c = c0_; c <= c1_; ++c) {
      const size_t vc = (size_t)(c - c0_);
      Cell& cell = s->cells[{r, c}];
      // Values are indexed from the range's top-left corner. A position beyond a short or missing
      // inner vector gets no value and an empty text: a 2x3 range given {{"a","b"},{"c"}} clears
      // the third cell of row one and the last two cells of row two.
      cell.hasValue = vr < values.size() && vc < values[vr].size();
      cell.text = cell.hasValue ? values[vr][vc] : std::string();
    }
  }
}

void Range::SetWrapText(bool wrap) { TAVEXCEL_FOR_CELLS(cell.style.wrap = wrap); }
void Range::SetHorizontalAlignment(int align) { TAVEXCEL_FOR_CELLS(cell.style.align = align); }
void Range::SetBorders(int weight, COLORREF color) {
  // The weight is kept as given. FormatOf maps 1 to thin, 2 to medium, and 3 or more to thick.
  TAVEXCEL_FOR_CELLS(cell.style.border = weight; cell.style.borderColor = (long)(color & 0xFFFFFF));
}

void Range::SetRowHeight(double points) {
  if (!doc_) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  // SetRowHeight and AutoFit write the same map, so whichever of them runs last on a row decides
  // its height.
  if (Sheet* s = doc_->SheetAt(book_, sheet_))
    for (int r = r0_; r <= r1_; ++r) s->rowHeights[r] = points;
}

void Range::SetColumnWidth(double width) {
  if (!doc_) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  if (Sheet* s = doc_->SheetAt(book_, sheet_))
    for (int c = c0_; c <= c1_; ++c) s->columnWidths[c] = width;
}

Range Range::GetEntireRow() const {
  Range r = *this;
  r.c0_ = 0;
  // Columns 0..16383 are all 16384 columns of a sheet. The rows are kept, so the result covers the
  // range's rows whole.
  r.c1_ = 16383;
  return r;
}

double Range::GetRowHeight() const {
  if (!doc_) return 0;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  Sheet* s = doc_->SheetAt(book_, sheet_);
  if (!s) return 0;
  auto it = s->rowHeights.find(r0_);
  // Reads only the range's first row. A row never set reports the book's StandardRowHeight, which
  // SaveAs also writes as the sheet default; book_ is in range here because SheetAt succeeded.
  return it != s->rowHeights.end() ? it->second : StandardRowHeight(doc_->books[(size_t)book_]);
}

void Range::AutoFit() {
  if (!doc_) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  Sheet* s = doc_->SheetAt(book_, sheet_);
  if (!s) return;
  const FitContext fit(doc_->books[(size_t)book_]);
  // Every row of the range gets a height, and a row with no cells gets the standard height. Only
  // columns c0..c1 are measured.
  for (int r = r0_; r <= r1_; ++r) s->rowHeights[r] = FittedRowHeight(fit, *s, r, c0_, c1_);
}

Interior Range::GetInterior() const {
  Interior i;
  // Copies the range's CellBlock part (document, indexes and bounds), so the returned object's
  // setters apply to the same cells.
  static_cast<CellBlock&>(i) = *this;
  return i;
}

Font Range::GetFont() const {
  Font f;
  static_cast<CellBlock&>(f) = *this;
  return f;
}

// --- Worksheet(s) ---

void _Worksheet::SetName(const std::string& name) {
  // The name is cleaned before the doc_ check. A name that is empty after cleaning leaves the
  // sheet's name unchanged.
  const std::string safe = SafeSheetName(name);
  if (!doc_ || safe.empty()) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  if (Sheet* s = doc_->SheetAt(book_, sheet_)) s->name = safe;
}

std::string _Worksheet::GetName() const {
  if (!doc_) return std::string();
  std::lock_guard<std::mutex> lock(doc_->mutex);
  Sheet* s = doc_->SheetAt(book_, sheet_);
  return s ? s->name : std::string();
}

void _Worksheet::SetEnableOutlining(bool on) {
  if (!doc_) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  if (Sheet* s = doc_->SheetAt(book_, sheet_)) s->outlining = on;
}

Range _Worksheet::GetRange(const std::string& from, const std::string& to) const {
  int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  // An address that does not parse makes the range cell A1 alone.
  if (!ParseCell(from, r0, c0) || !ParseCell(to, r1, c1)) r0 = c0 = r1 = c1 = 0;
  return GetRange(r0, c0, r1, c1);
}

Range _Worksheet::GetRange(int row0, int col0, int row1, int col1) const {
  Range r;
  r.doc_ = doc_;
  r.book_ = book_;
  r.sheet_ = sheet_;
  // The corners may come in any order: (4,2,0,0) gives rows 0..4 and columns 0..2.
  r.r0_ = std::min(row0, row1);
  r.r1_ = std::max(row0, row1);
  r.c0_ = std::min(col0, col1);
  r.c1_ = std::max(col0, col1);
  return r;
}

long Worksheets::GetCount() const {
  if (!doc_) return 0;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  return book_ < (int)doc_->books.size() ? (long)doc_->books[(size_t)book_].sheets.size() : 0;
}

_Worksheet Worksheets::GetItem(long index) const {
  _Worksheet w;
  if (!doc_) return w;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  // index is 1-based. An index with no sheet returns a wrapper without a document, and that
  // wrapper's calls do nothing.
  if (!doc_->SheetAt(book_, (int)index - 1)) return w;
  w.doc_ = doc_;
  w.book_ = book_;
  w.sheet_ = (int)index - 1;
  // Fetching a sheet also makes it the active sheet for Window::SetDisplayGridlines.
  doc_->activeBook = book_;
  doc_->activeSheet = w.sheet_;
  return w;
}

_Worksheet Worksheets::Add() {
  if (!doc_) return _Worksheet();
  long n;
  {
    std::lock_guard<std::mutex> lock(doc_->mutex);
    if (book_ >= (int)doc_->books.size()) return _Worksheet();
    auto& sheets = doc_->books[(size_t)book_].sheets;
    Sheet s;
    // The sheet is named after the new count, so a book with two sheets gets "Sheet3". If a
    // renamed sheet already has that name, SaveAs falls back to the writer's own name.
    s.name = "Sheet" + std::to_string(sheets.size() + 1);
    sheets.push_back(s);
    n = (long)sheets.size();
  }
  // The lock was released first, because GetItem takes the same non-recursive mutex.
  return GetItem(n);
}

// --- Workbook(s) ---

void _Workbook::SetStandardFont(const std::string& name, double points) {
  // An empty name or a size that is not positive is ignored.
  if (!doc_ || name.empty() || points <= 0) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  if (book_ >= (int)doc_->books.size()) return;
  Book& book = doc_->books[(size_t)book_];
  book.fontName = name;
  book.fontSize = points;
}

Worksheets _Workbook::GetWorksheets() const {
  Worksheets w;
  w.doc_ = doc_;
  w.book_ = book_;
  return w;
}

_Workbook Workbooks::Add() {
  _Workbook b;
  if (!doc_) return b;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  // A new book starts with one sheet and becomes the active book, with that sheet active.
  Book book;
  Sheet sheet;
  sheet.name = "Sheet1";
  book.sheets.push_back(sheet);
  doc_->books.push_back(book);
  b.doc_ = doc_;
  b.book_ = (int)doc_->books.size() - 1;
  doc_->activeBook = b.book_;
  doc_->activeSheet = 0;
  return b;
}

long Workbooks::GetCount() const {
  if (!doc_) return 0;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  return (long)doc_->books.size();
}

_Workbook Workbooks::GetItem(long index) const {
  _Workbook b;
  // GetCount takes the lock itself, so this method does not hold it. index is 1-based.
  if (!doc_ || index < 1 || index > GetCount()) return b;
  b.doc_ = doc_;
  b.book_ = (int)index - 1;
  return b;
}

void Window::SetDisplayGridlines(bool on) {
  if (!doc_) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  // Acts on whichever sheet was made active last. With none, activeBook is -1 and SheetAt returns
  // null.
  if (Sheet* s = doc_->SheetAt(doc_->activeBook, doc_->activeSheet)) s->gridlines = on;
}

// --- Application ---

bool _Application::CreateDispatch(const std::string& progId) {
#ifdef VERDAN_HAVE_XLSXWRITER
  // Only this program id gives a document. Without libxlsxwriter every call fails, doc_ stays
  // null, and all the wrappers do nothing.
  if (progId != "Excel.Application") return false;
  doc_ = std::make_shared<Document>();
  return true;
#else
  (void)progId;
  return false;
#endif
}

void _Application::SetVisible(bool visible) {
  if (!doc_) return;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  doc_->visible = visible;
}

bool _Application::GetVisible() const {
  if (!doc_) return false;
  std::lock_guard<std::mutex> lock(doc_->mutex);
  return doc_->visible;
}

Workbooks _Application::GetWorkbooks() const {
  Workbooks w;
  w.doc_ = doc_;
  return w;
}

Window _Application::GetActiveWindow() const {
  Window w;
  w.doc_ = doc_;
  return w;
}

std::string GetCellIndex(int row, int col) {
  std::string letters;
  // Bijective base 26 from the right. Column 27 gives c = 28 and the letter at (27 % 26), 'B';
  // then c = 1 gives 'A'. The result is "AB", and with row 0 it is "AB1".
  for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), (char)('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

// The same 96 pixels per inch that CellTextFit measures at.
int GetScreenLogPixelsY() { return 96; }

int GetFontHeight(const std::string& name, double points) {
  // One line of the font, rounded up to whole pixels.
  return (int)std::ceil(CellTextFit::LineHeight({name, points, false}));
}

// --- writing ---

#ifdef VERDAN_HAVE_XLSXWRITER
namespace {

lxw_color_t Rgb(long colorref) {
  const unsigned long c = (unsigned long)colorref;
  // A COLORREF keeps red in its low byte and libxlsxwriter wants red in the high byte, so the
  // outer bytes swap: 0x0000FF becomes 0xFF0000.
  return (lxw_color_t)(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// st is taken by value, so filling in the book's font does not touch the cell. Because the key is
// made after that step, a cell without a font and a cell set to the standard font share one
// format.
lxw_format* FormatOf(lxw_workbook* wb, CellStyle st, const Book& book, std::map<std::string, lxw_format*>& cache) {
  // A cell without a font of its own shows in the standard font.
  if (st.fontName.empty()) st.fontName = book.fontName;
  if (st.fontSize <= 0) st.fontSize = book.fontSize;
  const std::string key = st.Key();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  lxw_format* f = workbook_add_format(wb);
  if (st.fill >= 0) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, Rgb(st.fill));
  }
  if (!st.fontName.empty()) format_set_font_name(f, st.fontName.c_str());
  if (st.fontSize > 0) format_set_font_size(f, st.fontSize);
  if (st.fontWeight >= 700) format_set_bold(f);
  if (st.fontColor >= 0) format_set_font_color(f, Rgb(st.fontColor));
  if (st.wrap) format_set_text_wrap(f);
  // An align of 0, or any constant not matched below, leaves the format's default alignment.
  if (st.align == xlHAlignCenter) format_set_align(f, LXW_ALIGN_CENTER);
  if (st.align == xlHAlignRight) format_set_align(f, LXW_ALIGN_RIGHT);
  if (st.align == xlHAlignLeft) format_set_align(f, LXW_ALIGN_LEFT);
  if (st.border > 0) {
    format_set_border(f, st.border >= 3 ? LXW_BORDER_THICK : st.border == 2 ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    if (st.borderColor >= 0) format_set_border_color(f, Rgb(st.borderColor));
  }
  cache[key] = f;
  return f;
}

}  // namespace
#endif

bool _Workbook::SaveAs(const std::string& path, std::string& error) const {
#ifdef VERDAN_HAVE_XLSXWRITER
  if (!doc_) {
    error = "no workbook";
    return false;
  }
  // The lock is held for the whole write, so no automation call changes the document partway
  // through.
  std::lock_guard<std::mutex> lock(doc_->mutex);
  if (book_ >= (int)doc_->books.size()) {
    error = "no workbook";
    return false;
  }
  const Book& book = doc_->books[(size_t)book_];
  // Beside the target under a short name (a 255-byte target name still saves).
  const std::string tmp = Quillon::Path::TemporaryBeside(path);
  // The workbook is written to the temporary file. The target is touched only by ReplaceWith, and
  // only after a successful close.
  lxw_workbook* wb = workbook_new(tmp.c_str());
  if (!wb) {
    error = "cannot create " + path;
    return false;
  }
  // The Normal style is the workbook's first format.
  if (lxw_format* normal = STAILQ_FIRST(wb->formats)) {
    format_set_font_name(normal, book.fontName.c_str());
    format_set_font_size(normal, book.fontSize);
  }
  // Written as each sheet's default row height, so rows without a height of their own match the
  // height that AutoFit and GetRowHeight use.
  const double standardHeight = StandardRowHeight(book);
  std::map<std::string, lxw_format*> cache;
  for (const Sheet& s : book.sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.c_str());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);  // a duplicate name: the next "SheetN"
    // A sheet the writer refuses under both names is left out of the file.
    if (!ws) continue;
    if (!s.gridlines) worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
    worksheet_set_default_row(ws, standardHeight, LXW_FALSE);
    for (const auto& w : s.columnWidths)
      worksheet_set_column(ws, (lxw_col_t)w.first, (lxw_col_t)w.first, w.second, nullptr);
    for (const auto& h : s.rowHeights) worksheet_set_row(ws, (lxw_row_t)h.first, h.second, nullptr);
    for (const auto& kv : s.cells) {
      const lxw_row_t r = (lxw_row_t)kv.first.first;
      const lxw_col_t c = (lxw_col_t)kv.first.second;
      // Every cell in the map gets its format, including cells that only ever had a style.
      lxw_format* f = FormatOf(wb, kv.second.style, book, cache);
      if (kv.second.hasValue && !kv.second.text.empty())
        worksheet_write_string(ws, r, c, WithinCellLimit(kv.second.text, (int)r, (int)c).c_str(), f);
      else
        worksheet_write_blank(ws, r, c, f);
    }
  }
  // workbook_close does the actual writing and frees wb. On failure, the partial temporary file is
  // removed.
  lxw_error rc = workbook_close(wb);
  if (rc != LXW_NO_ERROR) {
    error = std::string("cannot write ") + path + ": " + lxw_strerror(rc);
    std::remove(tmp.c_str());
    return false;
  }
  // Renamed over the target only when it is missing or a regular file.
  std::string why;
  if (!Quillon::Path::ReplaceWith(tmp, path, why)) {
    error = "cannot replace " + path + ": " + why;
    return false;
  }
  return true;
#else
  (void)path;
  error = "this host has no spreadsheet writer";
  return false;
#endif
}

}  // namespace TavExcel9
