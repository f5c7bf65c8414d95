// The host's quote table: the document the host shows for its own quote
// workspaces (沪深行情, 港股行情, 全球指数). One row per security of the quote tables
// that the workspace lists, the latest quotes of the edition's quote service for
// the rows in sight (polled while the table is shown), a header click sorts, a
// click on a row makes its security the current one of the workspace quote
// context.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/ChartData.h"
#include "host/Module.h"
#include "host/Types.h"

class IQuotesData;
class ORBPanelContainer;
class TavModule9;
struct tagStockIndex;

namespace Quillon {
namespace UI {
class ChartContainer;
class IExtendPainting;
}  // namespace UI
namespace Host {

constexpr const char* kQuoteTableType = "__@Tutu_Host_QuoteTable__";
constexpr int kQuoteTablePanelKind = 60;

// The securities a quote workspace lists.
enum class QuoteSheet { None, ChinaStocks, HongKongStocks, Indexes };
// The sheet of a workspace file, from its "Key=" line ("hq/hs_quote.vws" Shanghai
// and Shenzhen stocks, "hq/hk_quote.vws" Hong Kong stocks, "hq/global_index.vws"
// indexes); None for any other file or one that cannot be read.
QuoteSheet QuoteSheetOfWorkspaceFile(const std::string& path);

// Where the quote tables ask for quotes: "<apiBase>/verdan/quotes".
void SetQuoteServiceBase(const std::string& apiBase);

// Where quotes are asked for ("<apiBase>/verdan/quotes"); empty before SetQuoteServiceBase.
std::string QuoteServiceUrl();
// 12345 -> "12345", 1234567 -> "123.46万", 123456789012 -> "1234.57亿".
std::string LargeNumberText(double v);
// Red for a rise, green for a fall, 0 for neither (0x00BBGGRR).
COLORREF ChangeColor(double change);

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

// The rows and what they show, apart from any window.
class QuoteTable {
 public:
  enum Column { kCode, kName, kPrice, kChange, kRatio, kOpen, kHigh, kLow, kPreClose, kVolume, kAmount, kColumnCount };
  static const char* Caption(int column);
  static int Width(int column);

  struct Row {
    int32_t id = 0;
    std::string symbol;  // "600000.sh"
    std::string code;    // "600000"
    std::string name;
    bool quoted = false;
    double preClose = 0, open = 0, high = 0, low = 0, price = 0;
    double volume = 0;  // shares
    double amount = 0;  // yuan
  };

  // The sheet's securities in the order of the quote tables.
  void Fill(const IQuotesData& tables, QuoteSheet sheet);
  // The given securities that are in the quote tables, in the order of the tables.
  void FillSymbols(const IQuotesData& tables, const std::vector<std::string>& symbols);
  int Count() const { return (int)rows_.size(); }
  const Row& At(int row) const { return rows_[(size_t)row]; }
  // Symbols of rows [first, first + count) (clipped to the table).
  std::vector<std::string> Symbols(int first, int count) const;
  // A reply of the quote service: the rows it quotes take its values. The number of
  // rows whose values changed; -1 when the reply is not a quote reply.
  int Apply(const std::string& body);

  // A header click: the same column again turns the order round; another column
  // sorts descending for numbers, ascending for code and name. Rows without a
  // value for the column stay below the others, in table order.
  void SortBy(int column);
  // Sorts again by the same column and direction (after new quotes).
  void Resort() {
    if (order_.column >= 0) Sort();
  }
  int SortColumn() const { return order_.column; }
  // The column's caption with the sort mark when it is the sorted column.
  std::string Header(int column) const;

  // The text of a cell ("--" for a quote not received yet) and its colour: prices
  // above the previous close red, below green (0x00BBGGRR), others 0.
  std::string Text(int row, int column) const;
  COLORREF Color(int row, int column) const;

 private:
  void FillWhere(const IQuotesData& tables, const std::function<bool(const tagStockIndex&)>& take);
  bool HasValue(const Row& r, int column) const;
  double Value(const Row& r, int column) const;
  void Sort();

  std::vector<Row> rows_;
  SortOrder order_;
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

// Asks the quote service for the symbols' quotes; the reply (an HttpMsgData) comes
// to window as message. False when nothing was asked (no service, no symbols).
bool RequestQuotes(const std::vector<std::string>& symbols, HWND window, UINT message);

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

// A quote table document: a panel container (kind kQuoteTablePanelKind) in parent
// at rc holding one quote table module for the sheet; the container's name is the
// workspace's. Null when the sheet is None.
ORBPanelContainer* CreateQuoteTablePanel(QuoteSheet sheet, const std::string& workspace, HWND parent, const RECT& rc,
                                         UINT id);

}  // namespace Host
}  // namespace Quillon
