/*
 * Holds the report table: security rows keyed by code, indicator columns, and rowOrder_, the order
 * in which the list shows the rows. StartDownload runs on the UI thread: it creates the missing
 * cells, splits the work into tasks of one symbol batch and one index group each, and starts
 * kWorkers pool workers. Each worker posts requests, writes the values into cells under the shared
 * lock, raises column widths atomically and reports progress. The view is reached only through
 * ViewLink under its mutex. When the download ends, a hidden notify window applies the widths and
 * repaints. Sort builds a new row order, radix-sorting numeric keys, and marks the sorted column's
 * caption.
 */
#include "report/VirtualListData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>

#include "host/Chart.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/JsonArrayCursor.h"
#include "module/PlainJsonReader.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

namespace {

// Posted while downloading, when the progress percent is a multiple of 20.
constexpr UINT kMsgRepaint = WM_USER + 0x2A1;
constexpr UINT kMsgDownloaded = WM_USER + 0x2A2;  // the last reply of a download is in
const char* const kArrowDown = "↓";
const char* const kArrowUp = "↑";

std::string Compact(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// Strips both arrows, so that re-marking a caption never stacks a second arrow onto the first.
std::string RemoveArrows(std::string caption) {
  caption = Quillon::Text::ReplaceAll(caption, kArrowDown, "");
  return Quillon::Text::ReplaceAll(caption, kArrowUp, "");
}

}  // namespace

// What workers may reach of the view, guarded by one lock; cleared by DetachView.
struct VirtualListData::ViewLink {
  Quillon::Mutex mutex;
  Quillon::UI::ChartContainer* container GUARDED_BY(mutex) = nullptr;
  Quillon::UI::IExtendPainting* list GUARDED_BY(mutex) = nullptr;
  HWND owner GUARDED_BY(mutex) = nullptr;
  HWND notify GUARDED_BY(mutex) = nullptr;  // receives repaint requests of the workers (UI thread)
};

// link_ is made once and shared with the notify handler (weakly) and the save callbacks
// (strongly), so it may outlive the table. Every market starts with the same default plan name.
VirtualListData::VirtualListData() : link_(std::make_shared<ViewLink>()) {
  for (const char* m : {"沪深", "新三板", "港股", "海外"}) planNames_[m] = "我的方案1";
}

VirtualListData::~VirtualListData() { DetachView(); }

void VirtualListData::AttachView(Quillon::UI::ChartContainer* container, Quillon::UI::IExtendPainting* list,
                                 HWND owner) {
  // Detaching first destroys any earlier notify window, so a second AttachView never leaves two
  // windows behind.
  DetachView();
  std::weak_ptr<ViewLink> weak = link_;
  // The window lives while the view is attached, and the view holds the table
  // while it is attached: the handler may use the table.
  HWND notify = Quillon::Host::CreateHostWindow(
      [this, weak](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
        if (msg != kMsgRepaint && msg != kMsgDownloaded) return 0;
        std::shared_ptr<ViewLink> link = weak.lock();
        if (!link) return 0;
        // Widths are applied on the UI thread only when the last reply is in; intermediate
        // repaints just invalidate the container.
        if (msg == kMsgDownloaded) ApplyColumnWidths();
        Quillon::MutexLock lock(link->mutex);
        if (link->container && link->container->GetSafeHwnd())
          InvalidateRect(link->container->GetSafeHwnd(), nullptr, FALSE);
        return 0;
      },
      nullptr, "VirtualListDataNotify", "");
  // All four fields change together under the lock, so a worker sees either the old view or the
  // new one, never a mix.
  Quillon::MutexLock lock(link_->mutex);
  link_->container = container;
  link_->list = list;
  link_->owner = owner;
  link_->notify = notify;
}

void VirtualListData::DetachView() {
  HWND notify = nullptr;
  {
    Quillon::MutexLock lock(link_->mutex);
    link_->container = nullptr;
    link_->list = nullptr;
    link_->owner = nullptr;
    // The handle is taken out under the lock, so UpdateProgress, which posts only while holding
    // the lock, cannot post to the window once it is being destroyed.
    std::swap(notify, link_->notify);
  }
  if (notify) DestroyWindow(notify);
}

utility::string_t VirtualListData::GetDataPath() const {
  // Overseas data has its own endpoint; every other market shares one.
  return market_ == "海外" ? "/ehr-interface/Over/OverSeaApi" : "/ehr-interface/Test/PostTestApi";
}

// ---------------------------------------------------------------------------
// Rows and columns
// ---------------------------------------------------------------------------

void VirtualListData::AddSecurity(const utility::string_t& code, const utility::string_t& name) {
  // Empty codes and codes starting with 't' are ignored. A duplicate code is dropped under the
  // lock. A new row's index is appended to rowOrder_, so it shows last even while a sort is
  // active.
  if (code.empty() || code[0] == 't') return;
  auto row = std::make_shared<ReportRowData>();
  row->code = code;
  row->name = name;
  Quillon::WriterLock lock(structMutex_);
  if (rowsByCode_.count(code)) return;
  rows_.push_back(row);
  rowsByCode_[code] = row;
  rowOrder_.push_back((int)rows_.size() - 1);
  SetCount((int)rows_.size());
}

// Clear also resets the sort: the arrow is removed from the old sort column, and no column is
// marked afterwards.
void VirtualListData::Clear() {
  {
    Quillon::WriterLock lock(structMutex_);
    rows_.clear();
    rowsByCode_.clear();
    rowOrder_.clear();
    SetCount(0);
  }
  UpdateCaptions(sortColumn_, -1, 0);
  sortColumn_ = 0;
  sortState_ = 0;
}

// index is a position in rows_ (insertion order), not a display position.
ReportRowDataPtr VirtualListData::GetRow(int index) const {
  Quillon::UnlockedReads reads(structMutex_);
  if (index < 0 || index >= (int)rows_.size()) return ReportRowDataPtr();
  return rows_[(size_t)index];
}

ReportRowDataPtr VirtualListData::FindRow(const utility::string_t& code) const {
  Quillon::UnlockedReads reads(structMutex_);
  auto it = rowsByCode_.find(code);
  return it == rowsByCode_.end() ? ReportRowDataPtr() : it->second;
}

// Ids come from a counter and are never reused. A null column gets 0 and is not added. Its cells
// and width appear only at the next PrepareCells.
int VirtualListData::AddColumn(const ReportIndexDataPtr& index) {
  if (!index) return 0;
  Quillon::WriterLock lock(structMutex_);
  index->columnid = nextColumnId_++;
  columns_.push_back(index);
  return index->columnid;
}

bool VirtualListData::RemoveColumn(int columnId) {
  Quillon::WriterLock lock(structMutex_);
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i]->columnid != columnId) continue;
    // Only the column list changes; widths and cells kept under this id stay in their maps.
    columns_.erase(columns_.begin() + (long)i);
    return true;
  }
  return false;
}

// The column is erased and then inserted at to. In [a,b,c,d], moving 1 to 3 gives [a,c,d,b].
bool VirtualListData::MoveColumn(int from, int to) {
  Quillon::WriterLock lock(structMutex_);
  int n = (int)columns_.size();
  if (from < 0 || from >= n || to < 0 || to >= n) return false;
  ReportIndexDataPtr c = columns_[(size_t)from];
  columns_.erase(columns_.begin() + from);
  columns_.insert(columns_.begin() + to, c);
  return true;
}

ReportIndexDataPtr VirtualListData::GetColumn(int position) const {
  Quillon::UnlockedReads reads(structMutex_);
  if (position < 0 || position >= (int)columns_.size()) return ReportIndexDataPtr();
  return columns_[(size_t)position];
}

// The shared lock serves the usual hit. On a miss, try_emplace under the writer lock keeps a width
// another thread inserted between the two locks, defaulting to 100 otherwise.
int VirtualListData::GetColumnWidth(int columnId) {
  {
    Quillon::ReaderLock lock(structMutex_);
    auto it = widths_.find(columnId);
    if (it != widths_.end()) return it->second.load();
  }
  Quillon::WriterLock lock(structMutex_);
  return widths_.try_emplace(columnId, 100).first->second.load();
}

// Only ever grows a width. Each failed compare-exchange reloads cur, and the loop stops once the
// stored width is at least width. Example: cur 80, width 120 stores 120; if 150 was stored
// meanwhile, the loop ends and 150 stays. Unknown column ids are ignored.
void VirtualListData::RaiseWidth(int columnId, int width) {
  // Called with the shared lock held.
  auto it = widths_.find(columnId);
  if (it == widths_.end()) return;
  int cur = it->second.load(std::memory_order_relaxed);
  while (width > cur && !it->second.compare_exchange_weak(cur, width, std::memory_order_relaxed)) {
  }
}

// ---------------------------------------------------------------------------
// Download
// ---------------------------------------------------------------------------

void VirtualListData::PrepareCells() {
  // Every width is reset to 100 at each download and then raised by the replies. Cells are only
  // added where missing, so earlier values stay until a reply overwrites them.
  Quillon::WriterLock lock(structMutex_);
  for (const auto& c : columns_) widths_.try_emplace(c->columnid, 100).first->second.store(100);
  for (const auto& row : rows_)
    for (const auto& c : columns_)
      if (!row->cells.count(c->columnid)) row->cells.emplace(c->columnid, std::make_shared<ReportItemData>());
}

bool VirtualListData::StartDownload() {
  {
    Quillon::UnlockedReads reads(structMutex_);
    // Refuses while a download is still pending, or when there is nothing to fetch.
    if (pending_.load() > 0 || rows_.empty() || columns_.empty()) return false;
  }

  // Cells and widths are prepared here, on the UI thread, so that the list never
  // reads a row's cell map while another thread inserts into it.
  PrepareCells();
  std::vector<utility::string_t> codes;
  std::vector<ColumnPlan> plan;
  {
    Quillon::UnlockedReads reads(structMutex_);
    for (const auto& c : columns_)
      plan.push_back({c->columnid, c->valuetype, c->IndexObjectText(), c->ToIndexObject()});
    codes.reserve(rowOrder_.size());
    // Codes are taken in display order, so the batches follow the current sort.
    for (int i : rowOrder_) codes.push_back(rows_[(size_t)i]->code);
  }
  std::shared_ptr<TaskPlan> tasks;
  try {
    tasks = PlanTasks(std::move(codes), plan);
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[VirtualListData::DownloadData] exception:%s\r\nPost:%s", e.what(), "");
    return false;
  }
  if (tasks->count == 0) return false;
  // The counters are set before any worker starts: each task's request lowers pending_ exactly
  // once, whether it succeeds or fails.
  total_.store(tasks->count);
  failed_.store(0);
  {
    Quillon::MutexLock lock(failureMutex_);
    failureReason_.clear();
  }
  pending_.store(tasks->count);
  {
    Quillon::MutexLock lock(link_->mutex);
    if (link_->container) {
      link_->container->SetSplashTitle("准备下载数据");
      link_->container->EnableSplash(TRUE);
    }
  }
  std::shared_ptr<VirtualListData> self = shared_from_this();
  // Each worker holds self, so the table lives until the last worker returns.
  for (int i = 0; i < kWorkers; ++i) Quillon::Host::TaskPool::Run([self, tasks]() { self->RunWorker(tasks); });
  return true;
}

// Columns whose index text is equal share one group, so a single request answers all of them; the
// codes are cut into kBatchSize batches. Example: with a batch size of 100, 250 codes make 3
// batches, and 3 columns with two equal texts make 2 groups, so 6 tasks.
std::shared_ptr<VirtualListData::TaskPlan> VirtualListData::PlanTasks(std::vector<utility::string_t> codes,
                                                                      const std::vector<ColumnPlan>& plan) {
  auto tasks = std::make_shared<TaskPlan>();
  for (const auto& c : plan) {
    auto g = std::find_if(tasks->groups.begin(), tasks->groups.end(),
                          [&](const TaskGroup& x) { return x.indexText == c.indexText; });
    if (g == tasks->groups.end()) {
      tasks->groups.push_back({c.indexText, Compact(c.indexObject), {}, {}});
      g = tasks->groups.end() - 1;
    }
    g->ids.push_back(c.id);
    g->types.push_back(c.valuetype);
  }
  for (size_t start = 0; start < codes.size(); start += kBatchSize) {
    Json::Value symbol(Json::arrayValue);
    for (size_t i = start; i < codes.size() && i < start + kBatchSize; ++i) symbol.append(codes[i]);
    tasks->batchJson.push_back(Compact(symbol));
  }
  tasks->userJson = Compact(Json::Value(__logon_account__));
  tasks->count = (int)(tasks->batchJson.size() * tasks->groups.size());
  return tasks;
}

// One atomic counter hands each task out once across all workers: task n uses group n % groups and
// batch n / groups. With 2 groups, n = 5 gives group 1 and batch 2. The body is joined from JSON
// texts that are already compact.
bool VirtualListData::TaskPlan::Take(std::string& body, const TaskGroup*& group) {
  const int n = next.fetch_add(1);
  if (n >= count) return false;
  group = &groups[(size_t)n % groups.size()];
  const std::string& batch = batchJson[(size_t)n / groups.size()];
  body.clear();
  body.reserve(group->indexJson.size() + batch.size() + userJson.size() + 32);
  body.append("{\"index\":").append(group->indexJson);
  body.append(",\"symbol\":").append(batch);
  body.append(",\"userid\":").append(userJson).append("}");
  return true;
}

void VirtualListData::RunWorker(const std::shared_ptr<TaskPlan>& tasks) {
  for (;;) {
    Net::Request r;
    const TaskGroup* group = nullptr;
    if (!tasks->Take(r.bodyJsonText, group)) return;
    DownloadTaskItem item;
    item.columnIds = group->ids;
    item.valuetypes = group->types;
    r.tag = "[VirtualListData::DownloadTask]";
    r.baseUrl = apiBase_;
    r.path = GetDataPath();
    r.method = Net::Method::PostJson;
    r.postLog = Net::PostLog::UrlPost;
    // An exception from a filler is logged with the request body and treated as handled (true), so
    // the text is not handed on as a value and the reply does not count as rejected.
    auto guarded = [&r](const std::function<bool()>& fill) {
      try {
        return fill();
      } catch (const std::exception& e) {
        TavChartLog::LogWarningA("[VirtualListData::DownloadData] exception:%s\r\nPost:%s", e.what(),
                                 r.bodyJsonText.c_str());
      } catch (...) {
        TavChartLog::LogWarningA("[VirtualListData::DownloadData] exception:%s\r\nPost:%s", "unknown",
                                 r.bodyJsonText.c_str());
      }
      return true;
    };
    // A reply that cannot be taken from its text is handed over as a value.
    r.onJsonText = [this, &item, &guarded](const std::string& text) {
      return guarded([&] { return FillJsonText(text, item); });
    };
    bool rejected = false;
    r.onJson = [this, &item, &guarded, &rejected](const Json::Value& reply) {
      guarded([&] {
        rejected = !FillJsonData(reply, item);
        return true;
      });
    };
    // Never throws; a failed request counts as finished, and as failed. A 200 reply
    // whose body could not be read as JSON is this download's error, logged with the
    // request it answered.
    const Net::Outcome outcome = Net::SendAndWait(r);
    // When the status is 200 but the request failed, the error is logged with the body it
    // answered.
    if (outcome.status == 200 && outcome.failed)
      TavChartLog::LogWarningA("[VirtualListData::DownloadData] exception:%s\r\nPost:%s",
                               outcome.error.empty() ? "unknown" : outcome.error.c_str(), r.bodyJsonText.c_str());
    // An unparsed reply fails with the transport error ("no reply" if there is none) or with its
    // status code. A parsed reply that the filler rejected fails with a reason chosen by status.
    if (!outcome.parsed)
      NoteFailure(outcome.failed ? (outcome.error.empty() ? std::string("no reply") : outcome.error)
                                 : Quillon::Text::Format("status code %d", outcome.status));
    else if (rejected)
      NoteFailure(outcome.status == 200 ? "the reply was not report data" : "rejected reply");
    // The count drops only after any NoteFailure, then progress is reported.
    pending_.fetch_sub(1);
    UpdateProgress();
  }
}

void VirtualListData::UpdateProgress() {
  Quillon::MutexLock lock(link_->mutex);
  int pending = pending_.load();
  int total = total_.load();
  if (!link_->container) return;
  if (pending > 0 && total > 0) {
    // The 64-bit product avoids overflow. Example: total 10, pending 3 gives 70%; only 20, 40, 60
    // and 80% post a repaint. When pending reaches 0, the splash closes and kMsgDownloaded is
    // posted.
    int percent = (int)((int64_t)(total - pending) * 100 / total);
    link_->container->SetSplashTitle(Quillon::Text::Format("下载数据 (%d%%)", percent));
    if (percent % 20 == 0 && link_->notify) PostMessage(link_->notify, kMsgRepaint, 0, 0);
  } else {
    link_->container->EnableSplash(FALSE);
    if (link_->notify) PostMessage(link_->notify, kMsgDownloaded, 0, 0);
  }
}

void VirtualListData::ApplyColumnWidths() {
  Quillon::MutexLock lock(link_->mutex);
  Quillon::UI::IExtendPainting* list = link_->list;
  if (!list) return;
  Quillon::UnlockedReads reads(structMutex_);
  // Position i in columns_ is list column i + 2, after code and name. The loop stops where the
  // list has fewer columns, and each caption is kept.
  for (size_t i = 0; i < columns_.size() && (int)i + 2 < list->GetColumnCount(); ++i) {
    auto it = widths_.find(columns_[i]->columnid);
    if (it == widths_.end()) continue;
    const int col = (int)i + 2;
    list->SetColumn(col, list->GetColumnCaption(col), it->second.load());
  }
}

void VirtualListData::NoteFailure(const std::string& reason) {
  // Counted before the request leaves the pending count, so a finished download
  // tells all of its failures.
  Quillon::MutexLock lock(failureMutex_);
  // Every failure is counted, but only the first one's reason is kept.
  if (failed_.fetch_add(1) == 0) failureReason_ = reason;
}

std::string VirtualListData::GetFailureReason() const {
  Quillon::MutexLock lock(failureMutex_);
  return failureReason_;
}

// The reply needs symbol and data arrays of equal length and a non-null index. The shared lock
// keeps the row and cell maps from changing shape while several workers write values. Codes that
// are not strings are skipped. Widths are raised once per reply, from the widest value seen for
// each column.
bool VirtualListData::FillJsonData(const Json::Value& reply, const DownloadTaskItem& item) {
  if (!reply.isObject() || reply["symbol"].isNull() || reply["index"].isNull() || reply["data"].isNull() ||
      !reply["symbol"].isArray() || !reply["data"].isArray()) {
    TavChartLog::LogWarning("[VirtualListData::FillJsonData] Data error.\r\n%s", Compact(reply).c_str());
    return false;
  }
  const Json::Value& symbol = reply["symbol"];
  const Json::Value& data = reply["data"];
  if (symbol.size() != data.size()) {
    TavChartLog::LogWarning("[VirtualListData::DownloadData] data size =%d, symbol size=%d. Data error.\r\n%s",
                            (int)data.size(), (int)symbol.size(), Compact(reply).c_str());
    return false;
  }
  std::vector<int> widest(item.columnIds.size(), 0);
  Quillon::ReaderLock lock(structMutex_);
  JsonArrayCursor codes(symbol), values(data);
  for (Json::ArrayIndex i = 0; i < symbol.size(); ++i) {
    const Json::Value& code = codes.At(i);
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!code.isString() || !code.getString(&begin, &end)) continue;
    StoreValueLocked(std::string_view(begin, (size_t)(end - begin)), values.At(i), item, widest);
  }
  for (size_t k = 0; k < item.columnIds.size(); ++k)
    if (widest[k] > 0) RaiseWidth(item.columnIds[k], widest[k]);
  return true;
}

// Reads only the three members from the text. Any mismatch returns false, so the reply is then
// handed over as a parsed value. Symbol entries with no data pointer are skipped.
bool VirtualListData::FillJsonText(const std::string& text, const DownloadTaskItem& item) {
  using M = PlainObjectMembers;
  M reply({{"symbol", M::Strings}, {"data", M::Values}, {"index", M::Whole}});
  if (!PlainJsonReader::ReadObjectMembers(text, reply)) return false;
  const M::Member& symbol = reply[0];
  const M::Member& data = reply[1];
  if (!symbol.isArray || !data.isArray || reply[2].value.isNull() || symbol.strings.size() != data.values.size())
    return false;
  std::vector<int> widest(item.columnIds.size(), 0);
  Quillon::ReaderLock lock(structMutex_);
  for (size_t i = 0; i < symbol.strings.size(); ++i)
    if (symbol.strings[i].data()) StoreValueLocked(symbol.strings[i], data.values[i], item, widest);
  for (size_t k = 0; k < item.columnIds.size(); ++k)
    if (widest[k] > 0) RaiseWidth(item.columnIds[k], widest[k]);
  return true;
}

// The caller holds the shared lock. Unknown codes and rows without a cell for a column are
// skipped. The same value is stored into every column of the group, each with its own value type.
// A width gets 20 of padding and is capped at 400: w 90 gives 110, w 500 gives 400; a negative w
// is not counted.
void VirtualListData::StoreValueLocked(std::string_view code, const Json::Value& value, const DownloadTaskItem& item,
                                       std::vector<int>& widest) {
  auto row = rowsByCode_.find(code);
  if (row == rowsByCode_.end()) return;
  for (size_t k = 0; k < item.columnIds.size(); ++k) {
    auto cell = row->second->cells.find(item.columnIds[k]);
    if (cell == row->second->cells.end()) continue;
    int w = cell->second->Store(value, item.valuetypes[k]);
    if (w >= 0) widest[k] = std::max(widest[k], std::min(w + 20, 400));
  }
}

// ---------------------------------------------------------------------------
// List queries
// ---------------------------------------------------------------------------

Quillon::UI::VirtualListItemBuffer* VirtualListData::GetItem(int row, int col) {
  // row is a display position, mapped through rowOrder_. Out of range, the emptied buffer is
  // returned. The buffer and text are reused on each call.
  itemBuffer_.Empty();
  Quillon::UnlockedReads reads(structMutex_);
  if (row < 0 || row >= (int)rowOrder_.size() || col < 0 || col >= (int)columns_.size() + 2) return &itemBuffer_;
  FillItem(rowOrder_[(size_t)row], col, cellText_, itemBuffer_);
  return &itemBuffer_;
}

void VirtualListData::FillItem(int row, int col, utility::string_t& text, Quillon::UI::VirtualListItemBuffer& items) {
  Quillon::UnlockedReads reads(structMutex_);
  if (row < 0 || row >= (int)rows_.size()) return;
  const ReportRowData& r = *rows_[(size_t)row];
  Quillon::UI::tagVirtualListItem item;
  // Column 0 is the code and column 1 the name in kNameColor. Other columns show the cell's text:
  // empty with no cell, "--" when the cell yields no text.
  if (col == 0) {
    text = r.code;
  } else if (col == 1) {
    text = r.name;
    item.flag = Quillon::UI::VLIF_TEXTCOLOR;
    item.textColor = kNameColor;
  } else {
    ReportItemDataPtr cell = r.Cell(columns_[(size_t)col - 2]->columnid);
    if (!cell)
      text.clear();
    else if (!cell->CopyText(text))
      text = "--";
  }
  item.text = text;
  items.Add(item);
}

// ---------------------------------------------------------------------------
// Sort
// ---------------------------------------------------------------------------

namespace {

// Stable ascending order by key. Reversing for state 1 also puts equal keys in reverse row order,
// which RadixOrder reproduces.
template <class K>
void SortKeyed(std::vector<std::pair<K, int>>& keyed, int state) {
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<K, int>& a, const std::pair<K, int>& b) { return a.first < b.first; });
  if (state == 1) std::reverse(keyed.begin(), keyed.end());
}

// Fetches rows 16 ahead and the first cell node 8 ahead while looking up each row's cell. Rows
// without the column give null.
std::vector<const ReportItemData*> ColumnCells(const std::vector<ReportRowDataPtr>& rows, int colId) {
  constexpr size_t kAhead = 8;
  const size_t n = rows.size();
  std::vector<const ReportItemData*> out(n);
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n) __builtin_prefetch(rows[i + 2 * kAhead].get());
    if (i + kAhead < n) {
      const auto& ahead = rows[i + kAhead]->cells;
      if (!ahead.empty()) __builtin_prefetch(&*ahead.begin());
    }
    const auto& cells = rows[i]->cells;
    auto it = cells.find(colId);
    out[i] = it == cells.end() ? nullptr : it->second.get();
  }
  return out;
}

// Numeric columns: keys mapped to unsigned integers whose order is the order of
// the values, then a least-significant-digit radix sort, which is stable and so
// gives the very order std::stable_sort gives with "<" on the values.
struct RadixKeyed {
  uint64_t key;
  int row;
};

// Flipping the sign bit makes unsigned order match signed order: INT64_MIN maps to 0, -1 to
// 0x7FFF…, and 0 to 0x8000….
uint64_t OrderedBits(int64_t v) { return static_cast<uint64_t>(v) ^ (uint64_t(1) << 63); }

// Equal values get equal bits (-0.0 is taken as 0.0). Not for NaN.
uint64_t OrderedBits(double v) {
  if (v == 0) v = 0;  // -0.0 == 0.0: equal keys keep their row order
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  // Negatives have all their bits inverted, so a larger magnitude sorts lower; positives get the
  // sign bit set, so they sort above every negative. Example: 1.0 (0x3FF0…) becomes 0xBFF0…, and
  // -1.0 (0xBFF0…) becomes 0x400F….
  return (u & (uint64_t(1) << 63)) ? ~u : (u | (uint64_t(1) << 63));
}

// Stable ascending order of the rows by key; the rows are appended to order
// (reversed when state is 1, as SortKeyed does).
void RadixOrder(std::vector<RadixKeyed>& keyed, int state, std::vector<int>& order) {
  // Digits are 11 bits wide, in 2048 buckets; 6 passes cover the 64 bits. The counts of all passes
  // are taken in one pass over the keys.
  constexpr int kBits = 11;
  constexpr int kPasses = (64 + kBits - 1) / kBits;
  constexpr size_t kBuckets = size_t(1) << kBits;
  const size_t n = keyed.size();
  std::vector<size_t> counts(kBuckets * kPasses, 0);
  for (const RadixKeyed& k : keyed)
    for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((k.key >> (p * kBits)) & (kBuckets - 1))];
  std::vector<RadixKeyed> other(n);
  for (int p = 0; p < kPasses; ++p) {
    size_t* c = &counts[p * kBuckets];
    const int shift = p * kBits;
    // A digit that all keys share leaves the order as it is.
    if (n == 0 || c[(keyed[0].key >> shift) & (kBuckets - 1)] == n) continue;
    size_t sum = 0;
    // Prefix sums turn the counts into start offsets, and the scatter keeps input order within a
    // bucket, which is what makes the sort stable.
    for (size_t b = 0; b < kBuckets; ++b) {
      size_t t = c[b];
      c[b] = sum;
      sum += t;
    }
    for (const RadixKeyed& k : keyed) other[c[(k.key >> shift) & (kBuckets - 1)]++] = k;
    keyed.swap(other);
  }
  // Reading backwards gives descending order, with equal keys reversed, as SortKeyed does.
  if (state == 1) {
    for (size_t i = n; i-- > 0;) order.push_back(keyed[i].row);
  } else {
    for (const RadixKeyed& k : keyed) order.push_back(k.row);
  }
}

}  // namespace

void VirtualListData::SetRowOrder(std::vector<int>& order) {
  Quillon::WriterLock lock(structMutex_);
  rowOrder_.swap(order);
}

void VirtualListData::Sort(int c) {
  // The order is computed from the rows without the lock (the UI thread is the
  // only writer) and swapped in under it.
  Quillon::UnlockedReads reads(structMutex_);
  if (c < 0 || c >= (int)columns_.size() + 2) return;
  // Clicking the sorted column cycles its state. State 0 becomes -1, ascending keys with ↓. State
  // -1 becomes 1, reversed with ↑. State 1 restores insertion order. A different column always
  // starts at -1.
  int next = -1;
  if (c == sortColumn_) {
    if (sortState_ == 0) {
      next = -1;
    } else if (sortState_ == -1) {
      next = 1;
    } else {
      std::vector<int> identity(rows_.size());
      for (size_t i = 0; i < identity.size(); ++i) identity[i] = (int)i;
      SetRowOrder(identity);
      UpdateCaptions(sortColumn_, c, 0);
      sortColumn_ = c;
      sortState_ = 0;
      return;
    }
  }

  std::vector<int> order;
  order.reserve(rows_.size());
  std::vector<int> aside;
  const size_t n = rows_.size();
  // Code and name columns sort as strings.
  int valuetype = c >= 2 ? columns_[(size_t)c - 2]->valuetype : kValueString;
  int colId = c >= 2 ? columns_[(size_t)c - 2]->columnid : 0;
  // Raw cell pointers: the rows hold the cells for the whole sort (UI thread).
  // Numeric columns read them once into a vector, fetching the rows and their
  // cells a few rows ahead (each row, map node and cell is its own allocation).
  std::vector<const ReportItemData*> columnCells;
  // Only numeric columns read their cells in advance; string columns look each cell up through
  // cellOf.
  if (c >= 2 && valuetype != kValueString) columnCells = ColumnCells(rows_, colId);
  auto cellOf = [&](size_t i) -> const ReportItemData* {
    if (!columnCells.empty()) return columnCells[i];
    Quillon::UnlockedReads rowReads(structMutex_);
    const auto& cells = rows_[i]->cells;
    auto it = cells.find(colId);
    return it == cells.end() ? nullptr : it->second.get();
  };

  if (c >= 2 && valuetype == kValueDecimal) {
    std::vector<RadixKeyed> keyed;
    keyed.reserve(n);
    bool nan = false;
    for (size_t i = 0; i < n; ++i) {
      if (i + 8 < n && columnCells[i + 8]) __builtin_prefetch(columnCells[i + 8]);
      const ReportItemData* cell = cellOf(i);
      double k;
      // Rows without a numeric key go to aside. They follow the sorted rows in row order, whatever
      // the direction.
      if (cell && cell->NumberKey(k)) {
        nan = nan || k != k;
        uint64_t bits;
        // The raw bits are kept until it is known whether any key is NaN; only without NaN are
        // they converted to ordered bits.
        std::memcpy(&bits, &k, sizeof bits);
        keyed.push_back({bits, (int)i});
      } else {
        aside.push_back((int)i);
      }
    }
    if (nan) {
      // "<" is no order with NaN: keep exactly what std::stable_sort does.
      std::vector<std::pair<double, int>> pairs;
      pairs.reserve(keyed.size());
      for (const RadixKeyed& k : keyed) {
        double d;
        std::memcpy(&d, &k.key, sizeof d);
        pairs.emplace_back(d, k.row);
      }
      SortKeyed(pairs, next);
      for (auto& p : pairs) order.push_back(p.second);
    } else {
      for (RadixKeyed& k : keyed) {
        double d;
        std::memcpy(&d, &k.key, sizeof d);
        k.key = OrderedBits(d);
      }
      RadixOrder(keyed, next, order);
    }
  } else if (c >= 2 && (valuetype == kValueInt32 || valuetype == kValueInt64 || valuetype == kValueDate)) {
    std::vector<RadixKeyed> keyed;
    keyed.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      if (i + 8 < n && columnCells[i + 8]) __builtin_prefetch(columnCells[i + 8]);
      const ReportItemData* cell = cellOf(i);
      int64_t k;
      if (cell && cell->IntegerKey(k))
        keyed.push_back({OrderedBits(k), (int)i});
      else
        aside.push_back((int)i);
    }
    RadixOrder(keyed, next, order);
  } else {
    // String keys compare bytewise with std::string's "<".
    std::vector<std::pair<std::string, int>> keyed;
    keyed.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      if (c == 0) {
        keyed.emplace_back(rows_[i]->code, (int)i);
      } else if (c == 1) {
        keyed.emplace_back(rows_[i]->name, (int)i);
      } else {
        const ReportItemData* cell = cellOf(i);
        std::string k;
        if (cell && cell->CopyText(k))
          keyed.emplace_back(std::move(k), (int)i);
        else
          aside.push_back((int)i);
      }
    }
    SortKeyed(keyed, next);
    for (auto& p : keyed) order.push_back(p.second);
  }
  order.insert(order.end(), aside.begin(), aside.end());
  SetRowOrder(order);
  UpdateCaptions(sortColumn_, c, next);
  sortColumn_ = c;
  sortState_ = next;
}

// Strips the arrows from the old column, then marks the new column when state is nonzero. Nothing
// happens with no list attached; columns outside the list are skipped.
void VirtualListData::UpdateCaptions(int oldColumn, int newColumn, int state) {
  Quillon::MutexLock lock(link_->mutex);
  Quillon::UI::IExtendPainting* list = link_->list;
  if (!list) return;
  auto set = [list](int col, const std::string& caption) {
    if (col < 0 || col >= list->GetColumnCount()) return;
    // Captions live in 128-character buffers.
    list->SetColumn(col, Quillon::Text::CutChars(caption, 127), list->GetColumnWidth(col));
  };
  if (oldColumn >= 0 && oldColumn < list->GetColumnCount())
    set(oldColumn, RemoveArrows(list->GetColumnCaption(oldColumn)));
  if (newColumn >= 0 && newColumn < list->GetColumnCount() && state != 0) {
    std::string caption = RemoveArrows(list->GetColumnCaption(newColumn));
    set(newColumn, caption + (state == -1 ? kArrowDown : kArrowUp));
  }
}

// ---------------------------------------------------------------------------
// Plans
// ---------------------------------------------------------------------------

utility::string_t VirtualListData::GetPlanName(const utility::string_t& market) const {
  auto it = planNames_.find(market);
  return it == planNames_.end() ? utility::string_t() : it->second;
}

// The plan name is recorded even when there are no columns to send. optype is 1 when overwriting
// and 2 otherwise. The callback holds the link, so a successful reply (code 0) posts kMsgPlanSaved
// only if an owner is still attached and is a window.
void VirtualListData::SaveMyIndex(const utility::string_t& planName, const utility::string_t& market, bool overwrite) {
  planNames_[market] = planName;
  Quillon::UnlockedReads reads(structMutex_);
  if (columns_.empty()) return;
  // Keys in their defined order; every text goes through the JSON quoting.
  std::string body = "{\"userid\":" + JsonQuote(__logon_account__) + ",\"optype\":" + (overwrite ? "1" : "2") +
                     ",\"name\":" + JsonQuote(planName) + ",\"market\":" + JsonQuote(market) + ",\"index\":[";
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i) body += ",";
    body += columns_[i]->IndexObjectText(true);
  }
  body += "]}";
  TavChartLog::LogNormal("[VirtualListData::SaveMyIndex] Post:\r\n%s", body.c_str());
  Net::Request r;
  r.tag = "[VirtualListData::SaveMyIndex]";
  r.baseUrl = apiBase_;
  r.path = "/sx-api/API/sxPlanOp";
  r.method = Net::Method::PostText;
  r.postLog = Net::PostLog::None;
  r.bodyText = body;
  std::shared_ptr<ViewLink> link = link_;
  r.onJson = [link](const Json::Value& reply) {
    if (!reply.isObject() || !reply["code"].isNumeric() || reply["code"].asDouble() != 0) return;
    Quillon::MutexLock lock(link->mutex);
    if (link->owner && IsWindow(link->owner)) PostMessage(link->owner, kMsgPlanSaved, 0, 0);
  };
  Net::SendAsync(r);
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
