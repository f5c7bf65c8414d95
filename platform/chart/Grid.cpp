// TavGrid9: rows and columns of text cells.
#include "host/Grid.h"

#include "chart/WidgetRegistry.h"
#include "host/Window.h"

namespace Quillon {
namespace UI {

// Each grid registers itself in the widget registry; the destructor unregisters it and destroys
// its window if that still exists.
TavGrid9::TavGrid9() { Widgets::AddGrid(this); }

TavGrid9::~TavGrid9() {
  Widgets::RemoveGrid(this);
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

BOOL TavGrid9::InitInstance(HWND parent, const RECT& rc, UINT) {
  // A grid creates its window once, so a second call returns FALSE. The window procedure answers 0
  // to every message, and the window is moved to rc without repainting and then shown.
  if (hwnd_) return FALSE;
  hwnd_ =
      Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, parent, "TavGrid9", "");
  if (!hwnd_) return FALSE;
  MoveWindow(hwnd_, (int)rc.left, (int)rc.top, (int)(rc.right - rc.left), (int)(rc.bottom - rc.top), FALSE);
  ::ShowWindow(hwnd_, SW_SHOW);
  return TRUE;
}

int TavGrid9::InsertColumn(int col, const std::string& caption, int width, int align) {
  if (col < 0) return -1;
  // An index past the end appends; every row gets an empty cell at the same index, keeping each
  // row's cells as long as columns_, which the cell accessors rely on when they index by column.
  if (col > (int)columns_.size()) col = (int)columns_.size();
  Column c;
  c.caption = caption;
  c.width = width;
  c.align = align;
  columns_.insert(columns_.begin() + col, c);
  for (Row& r : rows_) r.cells.insert(r.cells.begin() + col, std::string());
  return col;
}

BOOL TavGrid9::SetColumn(int col, const std::string& caption, int width) {
  if (col < 0 || col >= (int)columns_.size()) return FALSE;
  columns_[(size_t)col].caption = caption;
  // A negative width keeps the old width.
  if (width >= 0) columns_[(size_t)col].width = width;
  return TRUE;
}

BOOL TavGrid9::DeleteColumn(int col) {
  if (col < 0 || col >= (int)columns_.size()) return FALSE;
  columns_.erase(columns_.begin() + col);
  for (Row& r : rows_) r.cells.erase(r.cells.begin() + col);
  return TRUE;
}

std::string TavGrid9::GetColumnCaption(int col) const {
  return col >= 0 && col < (int)columns_.size() ? columns_[(size_t)col].caption : std::string();
}

int TavGrid9::GetColumnWidth(int col) const {
  return col >= 0 && col < (int)columns_.size() ? columns_[(size_t)col].width : 0;
}

int TavGrid9::InsertItem(int row, const std::string& text) {
  if (row < 0) return -1;
  // A row past the end appends; the text goes into the first cell only when columns exist, and a
  // selection at or after the insertion index shifts by one so it stays on the same row.
  if (row > (int)rows_.size()) row = (int)rows_.size();
  Row r;
  r.cells.resize(columns_.size());
  if (!r.cells.empty()) r.cells[0] = text;
  rows_.insert(rows_.begin() + row, std::move(r));
  if (selected_ >= row) ++selected_;
  return row;
}

BOOL TavGrid9::SetItemText(int row, int col, const std::string& text) {
  if (row < 0 || row >= (int)rows_.size() || col < 0 || col >= (int)columns_.size()) return FALSE;
  rows_[(size_t)row].cells[(size_t)col] = text;
  return TRUE;
}

std::string TavGrid9::GetItemText(int row, int col) const {
  if (row < 0 || row >= (int)rows_.size() || col < 0 || col >= (int)columns_.size()) return std::string();
  return rows_[(size_t)row].cells[(size_t)col];
}

BOOL TavGrid9::SetItemData(int row, uintptr_t data) {
  if (row < 0 || row >= (int)rows_.size()) return FALSE;
  rows_[(size_t)row].data = data;
  return TRUE;
}

uintptr_t TavGrid9::GetItemData(int row) const {
  return row >= 0 && row < (int)rows_.size() ? rows_[(size_t)row].data : 0;
}

BOOL TavGrid9::DeleteItem(int row) {
  if (row < 0 || row >= (int)rows_.size()) return FALSE;
  rows_.erase(rows_.begin() + row);
  // Deleting the selected row clears the selection; a selection after it shifts back by one.
  if (selected_ == row)
    selected_ = -1;
  else if (selected_ > row)
    --selected_;
  return TRUE;
}

BOOL TavGrid9::DeleteAllItems() {
  rows_.clear();
  selected_ = -1;
  return TRUE;
}

// Out-of-range rows clear the selection to -1.
void TavGrid9::SetSelectedRow(int row) { selected_ = row >= 0 && row < (int)rows_.size() ? row : -1; }

BOOL TavGrid9::ColumnMerge(int col, BOOL merge) {
  if (col < 0 || col >= (int)columns_.size()) return FALSE;
  columns_[(size_t)col].merged = merge != FALSE;
  return TRUE;
}

BOOL TavGrid9::IsColumnMerged(int col) const {
  return col >= 0 && col < (int)columns_.size() && columns_[(size_t)col].merged ? TRUE : FALSE;
}

int TavGrid9::GetMergeSpan(int row, int col) const {
  // Returns 0 for out-of-range cells and for cells that continue a run from the row above, 1 in
  // unmerged columns, and otherwise the number of consecutive rows from here with equal text:
  // texts A, A, B give spans 2, 0 and 1.
  if (row < 0 || row >= (int)rows_.size() || col < 0 || col >= (int)columns_.size()) return 0;
  if (!columns_[(size_t)col].merged) return 1;
  const std::string& text = rows_[(size_t)row].cells[(size_t)col];
  if (row > 0 && rows_[(size_t)row - 1].cells[(size_t)col] == text) return 0;
  int n = 1;
  while (row + n < (int)rows_.size() && rows_[(size_t)(row + n)].cells[(size_t)col] == text) ++n;
  return n;
}

void TavGrid9::Invalidate() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace UI
}  // namespace Quillon
