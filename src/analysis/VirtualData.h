// The analysis data store: the companies of the current block (rows), the
// indicators a page can show, and one value cell per row and indicator. On
// RequestData it downloads the selected, not yet downloaded indicators for all rows
// in batches of 200 codes on five workers, shows the progress on the container's
// splash, parses the replies into the cells, computes the derived premium and
// dividend ratio, sorts the rows and posts kMsgDownloadFinished to the module's
// window. The module then fills its chart series from the cells.
//
// Lifetime: the module holds the store through a shared reference and the download
// holds its own, so a store outlives its module while replies are outstanding. The
// module attaches itself with SetOwner/SetWindow and cuts both with ClearOwner from
// OnNcDestory; the back-pointers live in a link guarded by one lock, so once
// ClearOwner has returned no worker reaches the container or the window any more.
// Workers never touch windows: they set the splash title (thread-safe in the chart
// library) and post messages.
//
// Threads: rows and indicators are changed on the UI thread only while no download
// runs (IsDownloading() false), rows under the cells' lock, which workers hold to
// find a reply's rows; cells are written by the workers and read by the UI thread
// for charting after the completion message. The lock rules are checked by clang's
// thread-safety analysis.
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/Chart.h"
#include "host/ChartData.h"
#include "host/ThreadAnnotations.h"
#include "host/Types.h"

class TavModule9;

namespace Quillon {
namespace UI {
class ChartContainer;
}  // namespace UI

namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

// One value cell.
struct VirtualItemData {
  utility::string_t text;  // the value as shown
  char invalid = 1;        // 1 until a usable value has been stored (drawn empty)
  double value = 0;        // numeric value (X of a two-value cell)
  double second = 0;       // Y of a two-value cell
};
typedef std::shared_ptr<VirtualItemData> VirtualItemDataPtr;

// One company.
struct VirtualRowData {
  utility::string_t code;  // key of the row
  utility::string_t name;
  std::map<int, VirtualItemDataPtr> cells;  // by indicator column
};
typedef std::shared_ptr<VirtualRowData> VirtualRowDataPtr;

// The value written for a missing or invalid cell: the "InvalidValue" of the bar
// and line series, which they do not draw.
constexpr double kNotDrawnValue = -99999999.99999;

// Chart kinds of an indicator's series.
enum : int {
  kChartTypeLine = 5,
  kChartTypePie = 17,
  kChartTypeBar = 120,
  kChartTypeRouteBar = 149,
  kChartTypeQuadrant = 10200,
};

// One indicator. The column is taken from a process-wide counter at creation and
// keys the indicator's cells in every row and its requests.
struct VirtaulIndexData {
  VirtaulIndexData(const utility::string_t& caption, int selected, const utility::string_t& api, COLORREF colour,
                   int chartType, int position, const utility::string_t& name = utility::string_t(),
                   const utility::string_t& label = utility::string_t(), int flag = 0);

  // The name sent to the server: name, or the caption when the name is empty.
  const utility::string_t& RequestName() const { return name.empty() ? caption : name; }

  utility::string_t caption;
  utility::string_t name;
  utility::string_t label;
  int selected = 0;
  COLORREF colour = 0;
  COLORREF selectedColour = 0;
  COLORREF borderColour = 0;
  COLORREF selectedBorderColour = 0;
  utility::string_t api;  // empty: derived, never requested
  int column = 0;
  int chartType = kChartTypeBar;
  std::atomic<int> downloaded{0};
  int position = 0;
  utility::string_t endDate;  // "enddate" of the last reply (guarded by the store)
  int flag = 0;
};
typedef std::shared_ptr<VirtaulIndexData> VirtaulIndexDataPtr;

// One queued request. A store that writes its bodies itself sets bodyText (the
// compact writing of the body, as sent and logged) and leaves body empty.
struct ReqeustDataItem {
  Json::Value body = Json::Value(Json::objectValue);
  std::string bodyText;
  utility::string_t path;
  int column = 0;
  utility::string_t caption;
  // Block (list) position of the request's first code, -1 when the codes are not a
  // run of rows: a reply's codes are looked up there first.
  int firstRow = -1;

  // The body as sent: bodyText, or the compact writing of body.
  std::string BodyText() const;
};
typedef std::shared_ptr<ReqeustDataItem> ReqeustDataItemPtr;
typedef std::deque<ReqeustDataItemPtr> ReqeustDataQueue;

// Item of a label table filled by the chart filling (192 bytes): the company name
// (leading text, at most 64 characters) and its code (at most 32 characters).
struct tagAnalysisLabelItem {
  char name[128];
  char code[64];
};
static_assert(sizeof(tagAnalysisLabelItem) == 192, "label items are 192 bytes");

// Item of a pie value table (304 bytes): the slice value first (the library reads
// the leading double), its share in percent, the slice label "%s(%s) %s ", the
// company name and code.
struct tagAnalysisPieItem {
  double value;
  double share;
  char text[192];
  char name[64];
  char code[32];
};
static_assert(sizeof(tagAnalysisPieItem) == 304, "pie items are 304 bytes");
static_assert(offsetof(tagAnalysisPieItem, share) == Quillon::UI::kPieItemShareOffset &&
                  offsetof(tagAnalysisPieItem, text) == Quillon::UI::kPieItemTextOffset &&
                  sizeof(tagAnalysisPieItem::text) == Quillon::UI::kPieItemTextBytes,
              "pie items carry share and text where the library reads them");

class VirtualData : public Quillon::UI::ChartData, public std::enable_shared_from_this<VirtualData> {
 public:
  // Posted to the window when a download has ended (wparam as given to
  // ShowDownloadProgress).
  static constexpr UINT kMsgDownloadFinished = 26099;  // 0x65F3
  static constexpr int kBatchSize = 200;
  static constexpr int kWorkers = 5;

  VirtualData();
  ~VirtualData() override;

  // --- back-pointers (UI thread) ---
  // owner: the analysis module; container: its chart container (splash and redraws).
  void SetOwner(TavModule9* owner, Quillon::UI::ChartContainer* container);
  // The module's window: receives kMsgDownloadFinished and the progress redraws.
  void SetWindow(HWND window);
  // Cuts owner, container and window (the module's OnNcDestory). After it returns
  // no worker reaches any of them.
  void ClearOwner();
  TavModule9* GetOwner() const;
  HWND GetWindow() const;

  // API base of the analysis services ("http://host:port"); empty: the frame
  // menu's API base at the time of the download.
  void SetApiBase(const utility::string_t& base);
  utility::string_t GetApiBase() const;

  // --- rows (UI thread, not while downloading) ---
  void ClearRows();
  // Appends a row (code, name) in block order; a code already present is ignored.
  void AddRow(const utility::string_t& code, const utility::string_t& name);
  int GetRowCount() const;
  // Row at display position pos (displayOrder), null when out of range.
  VirtualRowDataPtr GetRowAt(int pos) const;
  // Row by block (list) order.
  VirtualRowDataPtr GetRowByIndex(int index) const;
  VirtualRowDataPtr FindRow(const utility::string_t& code) const;
  utility::string_t GetRowCode(int pos) const;
  utility::string_t GetRowName(int pos) const;
  std::vector<int> GetDisplayOrder() const;

  // --- indicators (UI thread, not while downloading) ---
  void AddIndex(const VirtaulIndexDataPtr& index);
  void ClearIndexes();
  const std::vector<VirtaulIndexDataPtr>& GetIndexes() const { return indicators_; }
  VirtaulIndexDataPtr FindIndex(int column) const;
  // First indicator with this label (exact), null when none.
  VirtaulIndexDataPtr FindIndexByLabel(const utility::string_t& label) const;
  // Selects or deselects an indicator; false when there is no such column.
  bool SelectIndex(int column, bool select);
  // Every indicator back to not downloaded (a new block).
  void ResetDownloaded();
  // End date of the indicator's last reply; empty when none.
  utility::string_t GetEndDate(int column) const;

  // --- download ---
  // Starts a download when none runs and there are rows and indicators; false
  // when nothing was started.
  bool RequestData();
  bool IsDownloading() const { return pending_.load() > 0; }
  int GetPending() const { return pending_.load(); }
  // Why the first failed request of the last download failed.
  std::string GetFailureReason() const;
  int GetTotal() const { return total_.load(); }
  // Requests of the last download whose values did not reach the cells: no 200
  // reply, a reply of another shape, or one whose handling threw.
  int GetFailed() const { return failed_.load(); }
  // The last download made requests and every one of them failed.
  bool DownloadFailed() const { return !IsDownloading() && total_.load() > 0 && failed_.load() >= total_.load(); }
  // Builds the queue, runs the workers and finishes the download (background task
  // started by RequestData; public for the benchmark and tests).
  void CreateDownloadPostData();
  // The requests of the selected, not yet downloaded indicators (batches of
  // kBatchSize codes). Stores of other services build their own bodies.
  virtual void CreateRequests(ReqeustDataQueue& queue);
  // Parses one 200 reply of a request into the cells (worker thread).
  virtual bool FillReply(const Json::Value& reply, const ReqeustDataItem& request);
  // The same for a reply still in text form, read without a value tree; false when
  // the text is not a plain reply of the expected shape (or a store that reads its
  // replies otherwise), and the reply then goes to FillReply as a value. Stores that
  // override FillReply or FillJsonData override this to return false.
  virtual bool FillReplyText(const std::string& text, const ReqeustDataItem& request);
  // Operation named in the line logged for a request that did not answer 200.
  virtual const char* FailedRequestOperation() const { return "DownloadTask"; }
  // Stores value into the cell of (code, column) by StoreCellValue under the cells'
  // lock; false when the code is no row.
  bool StoreCodeCell(const utility::string_t& code, int column, const Json::Value& value);
  // One worker: takes requests from the queue under the lock until it is empty.
  static void DownloadTask(std::shared_ptr<VirtualData> store, std::shared_ptr<ReqeustDataQueue> queue,
                           std::shared_ptr<std::mutex> lock);
  // Reply parsers ("symbol"/"field"/"enddate" and "symbol"/"x"/"y"); true on success.
  virtual bool FillJsonData(const Json::Value& reply, const ReqeustDataItem& request);
  bool FillJsonData2(const Json::Value& reply, const ReqeustDataItem& request);
  // Stores a JSON value into a cell: null, booleans, objects and arrays of another
  // length than two leave it invalid.
  static void StoreCellValue(const Json::Value& value, VirtualItemData& cell);
  // Progress step after every finished request; posts kMsgDownloadFinished when
  // nothing is pending any more.
  void ShowDownloadProgress(WPARAM wparam);
  // Premium ("溢价率") and dividend ratio ("分红超募资比例") from their inputs.
  void ComputeDerivedIndexes();

  // --- sort and reading ---
  // Display order by the column's value, largest first; missing or invalid cells
  // last, ties in block order.
  void SortByColumn(int column);
  int GetSortColumn() const;
  // Cell of (display position, column), null when missing. Read its fields after
  // the completion message (replies write them while a download runs).
  VirtualItemDataPtr GetCell(int pos, int column) const;
  // Value of (display position, column); 0 when the row has no cell.
  double GetCellValue(int pos, int column) const;
  // Text of (display position, column); empty when missing or invalid.
  utility::string_t GetCellText(int pos, int column) const;

  // --- chart filling (UI thread, after the completion message) ---
  // Bars and lines: items of 8 bytes (a double) into values and 192-byte label items
  // (tagAnalysisLabelItem) into labels, for display positions first .. first+count-1
  // that exist. high/low receive the range of the written values (untouched when
  // nothing was written). Returns the number of items written; both tables' counts
  // become it. labels may be null.
  // Missing and invalid cells are written as kNotDrawnValue and left out of
  // high/low; valid (when given) receives the number of valid cells written.
  int FillChartData(int column, Quillon::UI::ChartData* values, int first, int count, Quillon::UI::ChartData* labels,
                    double& high, double& low, int* valid = nullptr) const;
  // Pies: tagAnalysisPieItem items (value, share of the positive total, label
  // "%s(%s) %s " with name, code and value text).
  int FillPieData(int column, Quillon::UI::ChartData* values, int first, int count, Quillon::UI::ChartData* labels,
                  double& high, double& low, int* valid = nullptr) const;

 private:
  struct OwnerLink;
  void SortLocked(int column) REQUIRES(cellsMutex_);
  VirtualItemDataPtr FindCellLocked(int pos, int column) const REQUIRES(cellsMutex_);
  void StoreReply(const Json::Value& symbols, const Json::Value& xs, const Json::Value* ys,
                  const ReqeustDataItem& request);
  void StoreReply(const std::vector<std::string_view>& symbols, const std::vector<Json::Value>& xs,
                  const std::vector<Json::Value>* ys, const ReqeustDataItem& request);
  void StoreEndDate(const Json::Value& end, int column);
  // The row of a reply's i-th code: the request's own run of rows when the code is
  // there, else found by code; null when the code is no row.
  VirtualRowData* ReplyRowLocked(std::string_view code, const ReqeustDataItem& request, size_t i) const
      REQUIRES(cellsMutex_);
  // One company's value (and second value) into its cell.
  void StoreRowValueLocked(VirtualRowData& row, int column, const Json::Value& x, const Json::Value* y)
      REQUIRES(cellsMutex_);
  template <class Item, class Write>
  int FillItems(int column, Quillon::UI::ChartData* values, int first, int count, Quillon::UI::ChartData* labels,
                double& high, double& low, int* valid, Write write) const;

  // Cells, display order and end dates: written by the reply handlers, read by the
  // UI thread (progress redraws may read while replies are still stored). Rows are
  // written under it too, on the UI thread while no download runs; the UI thread
  // reads them without it (in a UnlockedReads scope).
  mutable Quillon::Mutex cellsMutex_;
  std::vector<VirtualRowDataPtr> rows_ GUARDED_BY(cellsMutex_);
  std::vector<int> displayOrder_ GUARDED_BY(cellsMutex_);
  int sortColumn_ GUARDED_BY(cellsMutex_) = -1;
  std::map<utility::string_t, VirtualRowDataPtr, std::less<>> rowsByCode_
      GUARDED_BY(cellsMutex_);  // found by views too
  std::vector<VirtaulIndexDataPtr> indicators_;
  std::map<int, VirtaulIndexDataPtr> indicatorsByColumn_;
  std::shared_ptr<OwnerLink> link_;
  std::atomic<int> pending_{0};
  std::atomic<int> total_{0};
  std::atomic<int> failed_{0};
  mutable Quillon::Mutex failureMutex_;
  std::string failureReason_ GUARDED_BY(failureMutex_);  // why the first failed request failed
  void NoteFailure(const std::string& reason);

  Quillon::Mutex progressMutex_;  // a worker's pending decrement with its progress step
  mutable Quillon::Mutex baseMutex_;
  utility::string_t apiBase_ GUARDED_BY(baseMutex_);
};
typedef std::shared_ptr<VirtualData> VirtualDataPtr;

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
