// TavGrid9: a grid of text cells with a header, addressed by row and column index.
// Every row has one text per column and one data value.
#pragma once

#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace UI {

class TavGrid9 {
 public:
  TavGrid9();
  ~TavGrid9();
  TavGrid9(const TavGrid9&) = delete;
  TavGrid9& operator=(const TavGrid9&) = delete;

  // Creates the grid's window as a child of parent at rc.
  BOOL InitInstance(HWND parent, const RECT& rc, UINT id = 0);
  HWND GetSafeHwnd() const { return hwnd_; }

  // Inserts a column before col (col >= count appends); every row gets an empty
  // cell there. Returns the new column's index, -1 when col is negative.
  int InsertColumn(int col, const std::string& caption, int width = 100, int align = 0);
  // Changes an existing column's caption, and its width when width >= 0.
  BOOL SetColumn(int col, const std::string& caption, int width = -1);
  BOOL DeleteColumn(int col);
  int GetColumnCount() const { return (int)columns_.size(); }
  std::string GetColumnCaption(int col) const;
  int GetColumnWidth(int col) const;

  // Inserts a row before row (row >= count appends) with text in column 0; returns
  // its index, -1 when row is negative.
  int InsertItem(int row, const std::string& text);
  BOOL SetItemText(int row, int col, const std::string& text);
  // Empty when out of range.
  std::string GetItemText(int row, int col) const;
  BOOL SetItemData(int row, uintptr_t data);
  // 0 when out of range.
  uintptr_t GetItemData(int row) const;
  BOOL DeleteItem(int row);
  BOOL DeleteAllItems();
  int GetRowCount() const { return (int)rows_.size(); }

  // Selected row, -1 for none; kept on its row across inserts and deletes above it.
  void SetSelectedRow(int row);
  int GetSelectedRow() const { return selected_; }

  // Merged columns show a run of equal adjacent cells as one cell.
  BOOL ColumnMerge(int col, BOOL merge = TRUE);
  BOOL IsColumnMerged(int col) const;
  // Rows covered by the cell at (row, col): 1 for a plain cell, the run length at
  // the first row of a merged run, 0 for the later rows of a run (and out of range).
  int GetMergeSpan(int row, int col) const;

  // Asks for a repaint of the grid's window.
  void Invalidate();

 private:
  struct Column {
    std::string caption;
    int width = 100;
    int align = 0;
    bool merged = false;
  };
  struct Row {
    std::vector<std::string> cells;
    uintptr_t data = 0;
  };
  HWND hwnd_ = nullptr;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int selected_ = -1;
};

}  // namespace UI
}  // namespace Quillon
