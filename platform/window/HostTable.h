// What the host's own tables (the quote table, the board table) have in common:
// rows described by a column table (caption, width, how a cell reads, shows and
// sorts, its colour), the sort of a header click, the cells handed to a list, and
// the document that holds such a list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/ChartData.h"
#include "host/Module.h"
#include "host/Types.h"

class ORBPanelContainer;
class TavModule9;

namespace Quillon {
namespace UI {
class ChartContainer;
class IExtendPainting;
}  // namespace UI
namespace Host {

// 12345 -> "12345", 1234567 -> "123.46万", 123456789012 -> "1234.57亿".
std::string LargeNumberText(double v);
// Red for a rise, green for a fall, 0 for neither (0x00BBGGRR).
COLORREF ChangeColor(double change);
// The non-empty parts of s between the separators.
std::vector<std::string> SplitOn(const std::string& s, char separator);
// The parts joined with the separator between them.
std::string JoinOn(const std::vector<std::string>& parts, char separator);
// What a cell without a value shows.
extern const char* const kNoValueText;

// The sort of a host table: a header click on the sorted column turns the order
// round; on another column it sorts descending, a text column ascending.
struct SortOrder {
  int column = -1;
  bool descending = false;
  void Click(int c, bool textColumn) {
    if (c == column) {
      descending = !descending;
    } else {
      column = c;
      descending = !textColumn;
    }
  }
  // The caption with the sort mark when c is the sorted column.
  std::string Header(int c, const char* caption) const;
};

// A column of a host table. `has` says whether a row has a value in it: a row
// without one shows kNoValueText, has no colour and sorts below the others. A text
// column sorts by its text, ascending on the first click; any other by `value`,
// descending on the first click.
template <class Row>
struct HostColumn {
  const char* caption;
  int width;
  bool text;
  bool (*has)(const Row&);
  double (*value)(const Row&);      // the sort key (null for a text column)
  std::string (*show)(const Row&);  // the cell's text
  COLORREF (*color)(const Row&);    // null: drawn in the list's colour
};

// Rows under a column table. `order` gives a row's place in the table's own order:
// rows with equal values (and rows without one) keep that order under any sort.
template <class Row>
class HostRows {
 public:
  using Column = HostColumn<Row>;

  HostRows(const Column* columns, int count, int64_t (*order)(const Row&))
      : columns_(columns), count_(count), order_(order) {}

  int ColumnCount() const { return count_; }
  const char* Caption(int column) const { return Valid(column) ? columns_[column].caption : ""; }
  int Width(int column) const { return Valid(column) ? columns_[column].width : 0; }

  int Count() const { return (int)rows_.size(); }
  const Row& At(int row) const { return rows_[(size_t)row]; }

  // A header click: the same column again turns the order round.
  void SortBy(int column) {
    if (!Valid(column)) return;
    sort_.Click(column, columns_[column].text);
    Sort();
  }
  // Sorts again by the same column and direction (after the values moved).
  void Resort() {
    if (sort_.column >= 0) Sort();
  }
  int SortColumn() const { return sort_.column; }
  // The column's caption with the sort mark when it is the sorted column.
  std::string Header(int column) const { return sort_.Header(column, Caption(column)); }

  // The cell's text ("" outside the table) and colour (0: the list's).
  std::string Text(int row, int column) const {
    if (row < 0 || row >= Count() || !Valid(column)) return std::string();
    const Column& c = columns_[column];
    const Row& r = rows_[(size_t)row];
    return c.has(r) ? c.show(r) : kNoValueText;
  }
  COLORREF Color(int row, int column) const {
    if (row < 0 || row >= Count() || !Valid(column)) return 0;
    const Column& c = columns_[column];
    const Row& r = rows_[(size_t)row];
    return c.color && c.has(r) ? c.color(r) : 0;
  }

 protected:
  void Sort() {
    const Column& c = columns_[sort_.column];
    const bool down = sort_.descending;
    auto order = order_;
    std::stable_sort(rows_.begin(), rows_.end(), [order](const Row& a, const Row& b) { return order(a) < order(b); });
    std::stable_sort(rows_.begin(), rows_.end(), [&c, down](const Row& a, const Row& b) {
      const bool ha = c.has(a), hb = c.has(b);
      if (ha != hb) return ha;  // rows without a value go below
      if (!ha) return false;
      if (c.text) {
        const std::string x = c.show(a), y = c.show(b);
        return down ? y < x : x < y;
      }
      const double x = c.value(a), y = c.value(b);
      return down ? x > y : x < y;
    });
  }

  std::vector<Row> rows_;

 private:
  bool Valid(int column) const { return column >= 0 && column < count_; }

  const Column* columns_;
  int count_;
  int64_t (*order_)(const Row&);
  SortOrder sort_;
};

// The cells of a host table for its list: the text and colour of (row, column).
class HostTableListData : public UI::ChartData {
 public:
  HostTableListData(std::function<int()> count, int columns, std::function<std::string(int, int)> text,
                    std::function<COLORREF(int, int)> color)
      : count_(std::move(count)), columns_(columns), text_(std::move(text)), color_(std::move(color)) {}
  UI::VirtualListItemBuffer* GetItem(int row, int col) override;
  int GetIndex(int row) override { return row + 1; }
  // Called with each row asked for (it is about to be drawn).
  void OnRow(std::function<void(int)> f) { row_ = std::move(f); }

 private:
  std::function<int()> count_;
  int columns_;
  std::function<std::string(int, int)> text_;
  std::function<COLORREF(int, int)> color_;
  std::function<void(int)> row_;
  UI::VirtualListItemBuffer cell_;
};

// The body of a service reply (the HttpMsgData in lp, released here); empty unless
// the reply is an HTTP 200.
std::string TakeReplyBody(LPARAM lp);

// Lays a multi-line list over the whole client area of window: the chart container
// and its list showing data. False when either cannot be created.
bool CreateHostList(UI::ChartContainer& chart, HWND window, const char* name, UI::ChartData* data,
                    UI::IExtendPainting*& list);

// Registers a host table module type and the panel kind that holds it.
void RegisterHostTableModule(const char* type, TavModule9* (*create)());
template <int PanelKind>
void RegisterHostTable(const char* type, TavModule9* (*create)()) {
  RegisterHostTableModule(type, create);
  ORBPanelCreateFactory::Register(
      PanelKind, []() -> ORBPanelContainer* { return new ORBPanelContainer(PanelKind); },
      [](ORBPanelContainer* p) { delete p; });
}
// A panel container of the kind in parent at rc holding one module of the type,
// named after the workspace, with the attribute set for the module to read.
ORBPanelContainer* CreateHostTablePanel(int panelKind, const char* type, const std::string& workspace,
                                        const char* attribute, const std::string& value, HWND parent, const RECT& rc,
                                        UINT id);

}  // namespace Host
}  // namespace Quillon
