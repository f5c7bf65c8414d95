// The window module of a host table document: a list over the whole module window
// showing a table (a HostRows), its header clicks, row clicks and double clicks, and
// the quote service polled while the document is shown. A table document derives
// from it and says what a reply, a click and a poll do.
#pragma once

#include <string>
#include <vector>

#include "host/Chart.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/Quotes.h"
#include "host/Window.h"
#include "window/HostTable.h"
#include "window/QuoteTable.h"

namespace Quillon {
namespace Host {

template <class Table>
class HostTableModule : public TavModule9 {
 public:
  // The list is named listName (a chart paint); log names the table in log lines.
  HostTableModule(const char* listName, const char* log)
      : data_([this] { return table_.Count(); }, table_.ColumnCount(),
              [this](int r, int c) { return table_.Text(r, c); }, [this](int r, int c) { return table_.Color(r, c); }),
        listName_(listName),
        log_(log) {}

  BOOL OnCreate() override {
    Fill();
    if (!CreateHostList(chart_, m_hWnd, listName_, &data_, list_)) return FALSE;
    Created();
    Refresh();
    SetTimer(m_hWnd, kTimerPoll, kPollMs);
    return TRUE;
  }

  void OnNcDestory() override { KillTimer(m_hWnd, kTimerPoll); }

  void OnSize(UINT, int cx, int cy) override {
    if (!chart_.GetSafeHwnd()) return;
    MoveWindow(chart_.GetSafeHwnd(), 0, 0, cx, cy, TRUE);
    chart_.SizeChange(cx, cy);
    chart_.RecalcLayout();
    Resized();
  }

  void OnTimer(UINT_PTR id) override {
    if (id == kTimerPoll && Shown()) Poll();
  }

  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case kMsgQuotes: {
        const std::string body = TakeReplyBody(lp);
        inFlight_ = false;
        const int changed = body.empty() ? -1 : table_.Apply(body);
        if (changed < 0 && !body.empty()) TavChartLog::LogWarning("[%s] unreadable quote reply", log_);
        Quoted(changed);
        return 1;
      }
      case kMsgListHeaderClick:
        // A header press is (column, list); a double click on a row is (list, column).
        if (IsList(lp) && (int)wp >= 0 && (int)wp < table_.ColumnCount())
          HeaderClick((int)wp);
        else if (IsList((LPARAM)wp))
          DoubleClick();
        return 1;
      case kMsgListRowClick:
        if (IsList(lp) && (int)wp >= 0 && (int)wp < table_.Count()) RowClick((int)wp);
        return 1;
      default:
        return TavModule9::OnMessage(msg, wp, lp);
    }
  }

 protected:
  static constexpr UINT kMsgQuotes = WM_USER + 0x3810;  // reply of the quote service
  static constexpr UINT kMsgListRowClick = 0x842D;      // (row, list)
  static constexpr UINT kMsgListHeaderClick = 0x8439;   // (column, list); a double click is (list, column)
  static constexpr UINT_PTR kTimerPoll = 1;
  static constexpr UINT kPollMs = 3000;

  // Fills the table (before the list exists) and, after the list is made, whatever
  // the document does first.
  virtual void Fill() = 0;
  virtual void Created() {}
  // The poll timer while the document is shown; after a resize.
  virtual void Poll() = 0;
  virtual void Resized() {}
  // A quote reply was applied: the number of rows it changed, -1 for none read.
  virtual void Quoted(int changed) = 0;
  virtual void HeaderClick(int column) = 0;
  // A press on a row of the table; a double click on the row pressed before.
  virtual void RowClick(int row) = 0;
  virtual void DoubleClick() {}
  // The row shown selected, -1 for none.
  virtual int SelectedRow() const = 0;

  // Columns, rows and selection to the list, then a repaint.
  void Refresh() {
    list_->SetColumnCount(table_.ColumnCount());
    for (int c = 0; c < table_.ColumnCount(); ++c) list_->SetColumn(c, table_.Header(c), table_.Width(c));
    list_->SetAttribute("V_List_Count", table_.Count());
    list_->SetAttribute("CE_L_Select_Index", SelectedRow());
    Repaint();
  }
  void Repaint() { InvalidateRect(chart_.GetSafeHwnd(), nullptr, FALSE); }

  bool Shown() const { return !m_pContainer || IsWindowVisible(m_pContainer->m_hWnd); }

  // Asks the quote service for the symbols unless a request is on its way.
  void Request(const std::vector<std::string>& symbols) {
    if (!inFlight_) inFlight_ = RequestQuotes(symbols, m_hWnd, kMsgQuotes);
  }

  // The workspace quote context takes the security as the workspace's current one.
  void SetCurrentSecurity(const std::string& symbol) {
    IGlobalHQData* hq = HQInterface::GetInstance()->GetGlobalHQData();
    if (hq && !symbol.empty())
      hq->SetStock(m_pContainer ? m_pContainer->GetName() : std::string(), m_strModuleName, symbol);
  }

  Table table_;
  HostTableListData data_;
  UI::ChartContainer chart_;
  UI::IExtendPainting* list_ = nullptr;
  bool inFlight_ = false;

 private:
  bool IsList(LPARAM p) const { return list_ && reinterpret_cast<UI::IPainting*>(p) == list_; }

  const char* listName_;
  const char* log_;
};

}  // namespace Host
}  // namespace Quillon
