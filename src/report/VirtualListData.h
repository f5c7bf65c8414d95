// The table behind the report list: one row per security, the code and name
// columns followed by one column per indicator. It downloads its cells in batches
// of 50 securities per distinct indicator definition on six workers, stores every
// value once as a typed, formatted cell, answers the list's cell queries, sorts
// rows in three states on header clicks and saves its indicator set as a plan.
//
// Threads: everything is called on the UI thread except the download, which runs
// on host background tasks. The owning view attaches its chart container (splash),
// list paint (captions) and window (notifications) with AttachView and must call
// DetachView before any of them goes away; workers hold their own reference to the
// table and reach the view only through the attached link, under its lock, so a
// late reply after the view is gone touches nothing of it. The row and column
// structure is written on the UI thread only, under the exclusive lock; workers
// read it under the shared lock, the UI thread without a lock (the lock rules are
// checked by clang's thread-safety analysis).
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/ChartData.h"
#include "host/ThreadAnnotations.h"
#include "host/Types.h"
#include "report/ReportCell.h"
#include "report/ReportIndexData.h"

namespace Quillon {
namespace UI {
class ChartContainer;
class IExtendPainting;
}  // namespace UI

namespace ORB {
namespace VERDAN {
namespace ReportView {

// The columns one reply of a download fills.
struct DownloadTaskItem {
  std::vector<int> columnIds;
  std::vector<int> valuetypes;  // of the columns, in the same order
};

class VirtualListData : public Quillon::UI::ChartData, public std::enable_shared_from_this<VirtualListData> {
 public:
  // Message posted to the view's window after a plan was saved.
  static constexpr UINT kMsgPlanSaved = 0x65E7;
  static constexpr int kBatchSize = 50;
  static constexpr int kWorkers = 6;
  static constexpr COLORREF kNameColor = 0xE08B23;

  VirtualListData();
  ~VirtualListData() override;

  // --- the view ---
  void AttachView(Quillon::UI::ChartContainer* container, Quillon::UI::IExtendPainting* list, HWND owner);
  void DetachView();
  // API base of the report services ("http://host:port", no trailing '/').
  void SetApiBase(const utility::string_t& base) { apiBase_ = base; }
  const utility::string_t& GetApiBase() const { return apiBase_; }
  void SetMarket(const utility::string_t& market) { market_ = market; }
  const utility::string_t& GetMarket() const { return market_; }
  // "/ehr-interface/Over/OverSeaApi" for "海外", else "/ehr-interface/Test/PostTestApi".
  utility::string_t GetDataPath() const;

  // --- rows ---
  // Ignores codes already present and codes starting with "t".
  void AddSecurity(const utility::string_t& code, const utility::string_t& name);
  void Clear();
  int GetRowCount() const {
    Quillon::UnlockedReads reads(structMutex_);
    return (int)rows_.size();
  }
  // Row by data (insertion) index; empty when out of range.
  ReportRowDataPtr GetRow(int index) const;
  ReportRowDataPtr FindRow(const utility::string_t& code) const;
  const std::vector<int>& GetRowOrder() const {
    Quillon::UnlockedReads reads(structMutex_);
    return rowOrder_;
  }

  // --- columns (display column = position + 2) ---
  // Appends a column and gives it a new unique id; returns the id.
  int AddColumn(const ReportIndexDataPtr& index);
  bool RemoveColumn(int columnId);
  bool MoveColumn(int from, int to);
  int GetColumnCount() const {
    Quillon::UnlockedReads reads(structMutex_);
    return (int)columns_.size();
  }
  ReportIndexDataPtr GetColumn(int position) const;
  const std::vector<ReportIndexDataPtr>& GetColumns() const {
    Quillon::UnlockedReads reads(structMutex_);
    return columns_;
  }
  // Width in pixels of a column id; 100 when first asked.
  int GetColumnWidth(int columnId);

  // --- download ---
  // False (and nothing done) while a download is pending or with no rows or columns.
  bool StartDownload();
  bool IsDownloading() const { return pending_.load() > 0; }
  int GetPendingTasks() const { return pending_.load(); }
  int GetTotalTasks() const { return total_.load(); }
  // Requests of the last download that brought nothing: no reply, a status other
  // than 200, or a reply that was rejected; and the reason of the first of them.
  int GetFailedTasks() const { return failed_.load(); }
  std::string GetFailureReason() const;
  // First step of a download (done by StartDownload on the UI thread): every
  // column width back to 100 and an empty cell for every row and column without one.
  void PrepareCells();
  // Gives the attached list's indicator columns the widths the table holds (UI
  // thread); done when a download completes, so the widths its values raised are
  // what the list shows and what an export writes.
  void ApplyColumnWidths();
  // Stores one reply into the rows (what a worker does with a 200 reply); false
  // when the reply was rejected (its data-error line logged).
  bool FillJsonData(const Json::Value& reply, const DownloadTaskItem& item);
  // The same for a reply still in text form, read without a value tree; false when
  // the text is not a plain, well-formed reply, which then goes to FillJsonData as a
  // value (with its data-error lines).
  bool FillJsonText(const std::string& text, const DownloadTaskItem& item);

  // --- list queries (host virtuals) ---
  Quillon::UI::VirtualListItemBuffer* GetItem(int row, int col) override;
  int GetIndex(int row) override { return row + 1; }
  using Quillon::UI::ChartData::GetItem;
  // Text of the last queried cell.
  const utility::string_t& GetCellText() const { return cellText_; }

  // --- sort ---
  void Sort(int displayColumn);
  int GetSortColumn() const { return sortColumn_; }
  int GetSortState() const { return sortState_; }

  // --- plans ---
  void SaveMyIndex(const utility::string_t& planName, const utility::string_t& market, bool overwrite);
  utility::string_t GetPlanName(const utility::string_t& market) const;

 protected:
  // Fills text and items for a display cell (row already mapped to a data row).
  virtual void FillItem(int row, int col, utility::string_t& text, Quillon::UI::VirtualListItemBuffer& items);

 private:
  struct ViewLink;
  struct ColumnPlan {
    int id;
    int valuetype;
    std::string indexText;
    Json::Value indexObject;
  };

  // The requests of one download: request n asks batch n / groups.size() of the codes
  // for group n % groups.size() of the columns (columns with equal indicator objects
  // share a request). Workers take the next number and build its body themselves,
  // so the first requests leave before the rest are prepared.
  // Bodies are assembled from serialised parts: the compact writer puts the members
  // in name order, so a body is {"index":<group>,"symbol":<batch>,"userid":<user>}.
  struct TaskGroup {
    std::string indexText;
    std::string indexJson;  // the indicator object, serialised
    std::vector<int> ids, types;
  };
  struct TaskPlan {
    std::vector<std::string> batchJson;  // each batch of codes, serialised
    std::vector<TaskGroup> groups;
    std::string userJson;
    int count = 0;
    std::atomic<int> next{0};
    bool Take(std::string& body, const TaskGroup*& group);
  };

  static std::shared_ptr<TaskPlan> PlanTasks(std::vector<utility::string_t> codes, const std::vector<ColumnPlan>& plan);
  void RunWorker(const std::shared_ptr<TaskPlan>& tasks);
  void UpdateProgress();
  void RaiseWidth(int columnId, int width) REQUIRES_SHARED(structMutex_);
  // One security's value into the item's columns.
  void StoreValueLocked(std::string_view code, const Json::Value& value, const DownloadTaskItem& item,
                        std::vector<int>& widest) REQUIRES_SHARED(structMutex_);
  void UpdateCaptions(int oldColumn, int newColumn, int state);
  // Takes the order (swapped with the current one) under the exclusive lock.
  void SetRowOrder(std::vector<int>& order);

  Quillon::UI::VirtualListItemBuffer itemBuffer_;
  utility::string_t cellText_;

  // Row and column structure: changed on the UI thread under the exclusive lock,
  // read by workers under the shared lock, read on the UI thread without a lock
  // (in a UnlockedReads scope). Widths only grow while the shared lock is held
  // (atomically); entries are added under the exclusive lock.
  mutable Quillon::SharedMutex structMutex_;
  std::vector<ReportRowDataPtr> rows_ GUARDED_BY(structMutex_);
  std::vector<int> rowOrder_ GUARDED_BY(structMutex_);
  std::map<utility::string_t, ReportRowDataPtr, std::less<>> rowsByCode_
      GUARDED_BY(structMutex_);  // found by views too
  std::vector<ReportIndexDataPtr> columns_ GUARDED_BY(structMutex_);
  std::map<int, std::atomic<int>> widths_ GUARDED_BY(structMutex_);
  int nextColumnId_ GUARDED_BY(structMutex_) = 1;

  int sortColumn_ = 0;
  int sortState_ = 0;

  std::atomic<int> pending_{0};
  std::atomic<int> total_{0};
  std::atomic<int> failed_{0};
  mutable Quillon::Mutex failureMutex_;
  std::string failureReason_ GUARDED_BY(failureMutex_);  // why the first failed request failed
  void NoteFailure(const std::string& reason);

  std::map<utility::string_t, utility::string_t> planNames_;
  utility::string_t market_;
  utility::string_t apiBase_;
  std::shared_ptr<ViewLink> link_;
};

typedef std::shared_ptr<VirtualListData> VirtualListDataPtr;

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
