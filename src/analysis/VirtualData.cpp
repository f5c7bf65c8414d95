/*
 * Holds the analysis table: company rows by code, indicators by column, per-row cells keyed by
 * column, and a display order sorted by one column. RequestData runs on the UI thread; it creates
 * every cell a download may touch and starts a task. That task builds batched requests and runs
 * kWorkers threads, each storing a reply from its raw text or from the parsed value; it then
 * derives the ratio columns, sorts by the first selected indicator and posts the finish message.
 * pending_ counts open requests plus one for the task itself, so it reaches 0 only when the task
 * ends. Cell access goes through cellsMutex_, and workers reach the module only through the shared
 * OwnerLink.
 */
#include "analysis/VirtualData.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

#include "analysis/AnalysisFormat.h"
#include "frame/FrameMenu.h"
#include "host/Chart.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/FixedDecimal.h"
#include "module/JsonArrayCursor.h"
#include "module/PlainJsonReader.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace DataAnalysis {

namespace {

// Progress redraws requested by workers: posted to one notify window of the UI
// thread, which invalidates the target window if it still exists.
constexpr UINT kMsgRepaint = WM_USER + 0x2B3;
// Replies on this path carry "symbol", "x" and "y" arrays instead of "symbol" and "field"; the
// path is compared without case.
const char* const kRoutePath = "/ehr-interface/API/Route";

std::atomic<int>& ColumnCounter() {
  // Columns start at 1 and come from one counter shared by every indicator created, so no two
  // indicators get the same column.
  static std::atomic<int> counter{1};
  return counter;
}

std::atomic<HWND>& NotifyWindow() {
  static std::atomic<HWND> hwnd{nullptr};
  return hwnd;
}

// Called on the UI thread (SetWindow): the notify window, created again when the
// loop was reset.
HWND EnsureNotifyWindow() {
  // IsWindow catches a notify window destroyed with an earlier message loop; a new one is created
  // in that case.
  HWND h = NotifyWindow().load();
  if (h && IsWindow(h)) return h;
  h = Quillon::Host::CreateHostWindow(
      [](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        // lParam carries the target window. It is checked here because it may have closed between
        // the post and its delivery.
        HWND target = reinterpret_cast<HWND>(lp);
        if (msg == kMsgRepaint && IsWindow(target)) InvalidateRect(target, nullptr, TRUE);
        return 0;
      },
      nullptr, "VirtualDataNotify", "");
  NotifyWindow().store(h);
  return h;
}

std::string Compact(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// A decimal number read from text; 0 when the whole text is not one.
double ParseDecimal(const std::string& text) {
  // Trailing text makes the whole value 0: " 12.5 " gives 12.5, while "12.5%", "inf" and "nan"
  // give 0.
  std::string t = Quillon::Text::Trim(text);
  if (t.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return 0;
  return v;
}

double NumberOf(const Json::Value& v) {
  // Numbers and numeric strings give their value; anything else gives 0.
  if (v.isNumeric()) return v.asDouble();
  if (v.isString()) return ParseDecimal(v.asString());
  return 0;
}

bool Usable(const VirtualItemDataPtr& cell) { return cell && !cell->invalid; }

void CopyCut(char* dst, size_t bytes, const std::string& text, size_t maxChars) {
  // Cuts to maxChars characters, then drops one more whole character at a time until the bytes fit
  // with room for the NUL. Example, if each character takes three bytes: 40 characters in a
  // 64-byte field shrink to 21 characters, 63 bytes.
  std::string cut = Quillon::Text::CutChars(text, maxChars);
  while (cut.size() >= bytes) cut = Quillon::Text::CutChars(cut, Quillon::Text::CharCount(cut) - 1);
  // The memset supplies the NUL after the text and zeroes the rest of the field.
  std::memset(dst, 0, bytes);
  std::memcpy(dst, cut.data(), cut.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

VirtaulIndexData::VirtaulIndexData(const utility::string_t& caption_, int selected_, const utility::string_t& api_,
                                   COLORREF colour_, int chartType_, int position_, const utility::string_t& name_,
                                   const utility::string_t& label_, int flag_)
    : caption(caption_),
      name(name_),
      label(label_),
      selected(selected_),
      colour(colour_),
      api(api_),
      column(ColumnCounter().fetch_add(1)),
      chartType(chartType_),
      position(position_),
      flag(flag_) {}

// A body prebuilt as text wins; otherwise the Json body is written compactly. Both forms reach the
// logs only after masking.
std::string ReqeustDataItem::BodyText() const { return bodyText.empty() ? Compact(body) : bodyText; }

// What the workers may reach of the module, guarded by one lock.
struct VirtualData::OwnerLink {
  // Workers read these links while the UI thread may clear them, so every read and write takes
  // this one lock.
  Quillon::Mutex mutex;
  TavModule9* owner GUARDED_BY(mutex) = nullptr;
  Quillon::UI::ChartContainer* container GUARDED_BY(mutex) = nullptr;
  HWND window GUARDED_BY(mutex) = nullptr;
};

// The store is itself a chart table with items of one double.
VirtualData::VirtualData() : Quillon::UI::ChartData(sizeof(double)), link_(std::make_shared<OwnerLink>()) {}

VirtualData::~VirtualData() = default;

// ---------------------------------------------------------------------------
// Back-pointers
// ---------------------------------------------------------------------------

void VirtualData::SetOwner(TavModule9* owner, Quillon::UI::ChartContainer* container) {
  Quillon::MutexLock lock(link_->mutex);
  link_->owner = owner;
  link_->container = container;
}

void VirtualData::SetWindow(HWND window) {
  // The notify window is created before the window is stored, so a worker's progress post finds
  // one.
  if (window) EnsureNotifyWindow();
  Quillon::MutexLock lock(link_->mutex);
  link_->window = window;
}

// After this, progress calls find no owner and do nothing, so a running download no longer touches
// the module or its window.
void VirtualData::ClearOwner() {
  Quillon::MutexLock lock(link_->mutex);
  link_->owner = nullptr;
  link_->container = nullptr;
  link_->window = nullptr;
}

TavModule9* VirtualData::GetOwner() const {
  Quillon::MutexLock lock(link_->mutex);
  return link_->owner;
}

HWND VirtualData::GetWindow() const {
  Quillon::MutexLock lock(link_->mutex);
  return link_->window;
}

void VirtualData::SetApiBase(const utility::string_t& base) {
  Quillon::MutexLock lock(baseMutex_);
  apiBase_ = base;
}

utility::string_t VirtualData::GetApiBase() const {
  {
    Quillon::MutexLock lock(baseMutex_);
    // A base set on this store wins. An empty one falls back to the menu frame's base, which is
    // read outside the lock.
    if (!apiBase_.empty()) return apiBase_;
  }
  return FrameMenu::GetInstance().GetApiBase();
}

// ---------------------------------------------------------------------------
// Rows and indicators
// ---------------------------------------------------------------------------

void VirtualData::ClearRows() {
  // Row changes are refused while a download runs: CreateRequests and the reply lookups read rows_
  // on the premise that they do not change then.
  if (IsDownloading()) {
    TavChartLog::LogWarning("[VirtualData::ClearRows] download running, rows kept");
    return;
  }
  Quillon::MutexLock lock(cellsMutex_);
  rows_.clear();
  displayOrder_.clear();
  rowsByCode_.clear();
  SetCount(0);
}

void VirtualData::AddRow(const utility::string_t& code, const utility::string_t& name) {
  if (IsDownloading()) {
    TavChartLog::LogWarning("[VirtualData::AddRow] download running, %s not added", code.c_str());
    return;
  }
  // Empty codes and codes already present are ignored; a duplicate keeps its first name.
  if (code.empty()) return;
  auto row = std::make_shared<VirtualRowData>();
  row->code = code;
  row->name = name;
  Quillon::MutexLock lock(cellsMutex_);
  if (rowsByCode_.count(code)) return;
  rows_.push_back(row);
  rowsByCode_[code] = row;
  // A new row joins the end of the display order whatever the sort column. The order is re-sorted
  // only by SortByColumn or by a reply to the sort column.
  displayOrder_.push_back((int)rows_.size() - 1);
  SetCount((int)rows_.size());
}

VirtualRowDataPtr VirtualData::GetRowAt(int pos) const {
  Quillon::MutexLock lock(cellsMutex_);
  if (pos < 0 || pos >= (int)displayOrder_.size()) return VirtualRowDataPtr();
  return rows_[(size_t)displayOrder_[(size_t)pos]];
}

int VirtualData::GetRowCount() const {
  Quillon::UnlockedReads reads(cellsMutex_);  // rows change on the UI thread only
  return (int)rows_.size();
}

std::vector<int> VirtualData::GetDisplayOrder() const {
  Quillon::MutexLock lock(cellsMutex_);
  return displayOrder_;
}

int VirtualData::GetSortColumn() const {
  Quillon::MutexLock lock(cellsMutex_);
  return sortColumn_;
}

VirtualRowDataPtr VirtualData::GetRowByIndex(int index) const {
  Quillon::UnlockedReads reads(cellsMutex_);  // rows change on the UI thread only
  if (index < 0 || index >= (int)rows_.size()) return VirtualRowDataPtr();
  return rows_[(size_t)index];
}

VirtualRowDataPtr VirtualData::FindRow(const utility::string_t& code) const {
  Quillon::UnlockedReads reads(cellsMutex_);  // rows change on the UI thread only
  auto it = rowsByCode_.find(code);
  return it == rowsByCode_.end() ? VirtualRowDataPtr() : it->second;
}

utility::string_t VirtualData::GetRowCode(int pos) const {
  VirtualRowDataPtr row = GetRowAt(pos);
  return row ? row->code : utility::string_t();
}

utility::string_t VirtualData::GetRowName(int pos) const {
  VirtualRowDataPtr row = GetRowAt(pos);
  return row ? row->name : utility::string_t();
}

void VirtualData::AddIndex(const VirtaulIndexDataPtr& index) {
  // Null and an already known column are ignored, so adding the same indicator twice keeps one
  // entry.
  if (!index || indicatorsByColumn_.count(index->column)) return;
  indicators_.push_back(index);
  indicatorsByColumn_[index->column] = index;
}

void VirtualData::ClearIndexes() {
  // Refused without a log while a download runs, unlike the row calls.
  if (IsDownloading()) return;
  indicators_.clear();
  indicatorsByColumn_.clear();
}

VirtaulIndexDataPtr VirtualData::FindIndex(int column) const {
  auto it = indicatorsByColumn_.find(column);
  return it == indicatorsByColumn_.end() ? VirtaulIndexDataPtr() : it->second;
}

VirtaulIndexDataPtr VirtualData::FindIndexByLabel(const utility::string_t& label) const {
  for (const auto& ind : indicators_)
    if (ind->label == label) return ind;
  return VirtaulIndexDataPtr();
}

bool VirtualData::SelectIndex(int column, bool select) {
  VirtaulIndexDataPtr ind = FindIndex(column);
  if (!ind) return false;
  // Selecting does not clear downloaded, so a column selected again after its download is not
  // fetched until ResetDownloaded.
  ind->selected = select ? 1 : 0;
  return true;
}

void VirtualData::ResetDownloaded() {
  // Makes every indicator eligible for the next RequestData; stored cells stay until replies
  // overwrite them.
  for (const auto& ind : indicators_) ind->downloaded = 0;
}

utility::string_t VirtualData::GetEndDate(int column) const {
  VirtaulIndexDataPtr ind = FindIndex(column);
  if (!ind) return utility::string_t();
  // Workers write endDate under cellsMutex_, so it is read under the same lock.
  Quillon::MutexLock lock(cellsMutex_);
  return ind->endDate;
}

// ---------------------------------------------------------------------------
// Download
// ---------------------------------------------------------------------------

bool VirtualData::RequestData() {
  {
    Quillon::UnlockedReads reads(cellsMutex_);  // the UI thread, which writes the rows
    // Refused while a download runs (pending_ >= 1), with no rows or with no indicators. If no
    // indicator is selected a task still starts, and it only derives and sorts.
    if (pending_.load() >= 1 || rows_.empty() || indicators_.empty()) return false;
  }
  // Counted before the task starts, so that a second call made before the queue
  // exists cannot start a second download.
  pending_.store(1);
  total_.store(0);
  failed_.store(0);
  {
    Quillon::MutexLock lock(failureMutex_);
    failureReason_.clear();
  }

  // Every cell a reply or the derived step may write exists before any worker runs:
  // the handlers then only change cells, never the rows' maps. An indicator's new
  // cells are one block, each cell sharing the block's ownership.
  {
    Quillon::MutexLock lock(cellsMutex_);
    for (const auto& ind : indicators_) {
      if (!ind->selected || ind->downloaded) continue;
      // One allocation per indicator, one cell per row. Example: 300 rows and 2 indicators to
      // fetch give two blocks of 300 cells.
      auto block = std::make_shared<std::vector<VirtualItemData>>(rows_.size());
      for (size_t i = 0; i < rows_.size(); ++i) {
        auto& cells = rows_[i]->cells;
        auto at = cells.lower_bound(ind->column);
        // lower_bound with a hint inserts the column key only when it is absent, at its sorted
        // place.
        if (at == cells.end() || at->first != ind->column)
          at = cells.emplace_hint(at, ind->column, VirtualItemDataPtr());
        // An existing cell is kept, so an earlier value stays visible until the reply overwrites
        // it.
        if (!at->second) at->second = VirtualItemDataPtr(block, &(*block)[i]);
      }
    }
  }
  {
    Quillon::MutexLock lock(link_->mutex);
    // The splash shows only when a module owns the store; invalidating the window shows it at
    // once.
    if (link_->owner) {
      if (link_->container) {
        link_->container->SetSplashTitle("准备下载数据");
        link_->container->EnableSplash(TRUE);
      }
      if (link_->window) InvalidateRect(link_->window, nullptr, TRUE);
    }
  }
  // The store must be owned by a shared_ptr for shared_from_this; the task holds that reference,
  // so the store outlives the task even if the module drops it.
  std::shared_ptr<VirtualData> self = shared_from_this();
  Quillon::Host::TaskPool::Run([self]() { self->CreateDownloadPostData(); });
  return true;
}

void VirtualData::CreateDownloadPostData() {
  try {
    auto queue = std::make_shared<ReqeustDataQueue>();
    CreateRequests(*queue);
    // With 6 requests pending_ runs from 7 down to 1 as workers finish. Only the store(0) after
    // sorting reaches 0, the value at which the finish message is posted.
    total_.store((int)queue->size());
    pending_.store((int)queue->size());
    pending_.fetch_add(1);

    if (!queue->empty()) {
      auto lock = std::make_shared<std::mutex>();
      std::shared_ptr<VirtualData> self = shared_from_this();
      std::vector<std::thread> workers;
      // Each worker drains the shared queue until it is empty. join waits for all of them, so the
      // derivation below sees every stored reply.
      for (int i = 0; i < kWorkers; ++i)
        workers.emplace_back([self, queue, lock]() { DownloadTask(self, queue, lock); });
      for (auto& w : workers) w.join();
    }

    // Runs even after failed requests: rows whose inputs are missing get invalid cells.
    ComputeDerivedIndexes();

    // After failed requests nothing counts as downloaded: the next request asks again.
    const bool complete = failed_.load() == 0;
    VirtaulIndexDataPtr first;
    for (const auto& ind : indicators_) {
      if (!ind->selected) continue;
      // The first selected indicator in insertion order becomes the sort column, whether or not
      // its download succeeded.
      if (!first) first = ind;
      if (complete) ind->downloaded = 1;
    }
    if (first) {
      TavChartLog::LogNormal("[VirtualData::CreateDownloadPostData] Sort by index %s", first->label.c_str());
      SortByColumn(first->column);
    }
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[VirtualData::CreateDownloadPostData] exception:%s", e.what());
  } catch (...) {
    TavChartLog::LogWarning("[VirtualData::CreateDownloadPostData] exception");
  }
  pending_.store(0);
  ShowDownloadProgress(1);
}

void VirtualData::NoteFailure(const std::string& reason) {
  Quillon::MutexLock lock(failureMutex_);
  // Only the first failure's reason is kept; later failures only raise the count.
  if (failed_.fetch_add(1) == 0) failureReason_ = reason;
}

std::string VirtualData::GetFailureReason() const {
  Quillon::MutexLock lock(failureMutex_);
  return failureReason_;
}

void VirtualData::CreateRequests(ReqeustDataQueue& queue) {
  // The body {"field":[],"name":…,"symbol":[…]} is written from pieces, each written
  // once: the members in the order the compact writer gives them (by name).
  std::vector<std::string> names;
  // Each indicator's name is written once, and each batch's symbol list once, then spliced as text
  // into every request body.
  for (const auto& ind : indicators_) names.push_back(Compact(Json::Value(ind->RequestName())));
  Quillon::UnlockedReads reads(cellsMutex_);  // rows do not change while a download runs
  // Rows are split into batches of kBatchSize codes, and each batch gives one request per
  // indicator still to fetch.
  for (size_t start = 0; start < rows_.size(); start += kBatchSize) {
    Json::Value symbols(Json::arrayValue);
    for (size_t i = start; i < rows_.size() && i < start + kBatchSize; ++i) symbols.append(rows_[i]->code);
    const std::string symbolText = Compact(symbols);
    // names[k] is indexed by indicator position, so names covers every indicator, including the
    // ones skipped here.
    for (size_t k = 0; k < indicators_.size(); ++k) {
      const auto& ind = indicators_[k];
      if (!ind->selected || ind->api.empty() || ind->downloaded) continue;
      auto item = std::make_shared<ReqeustDataItem>();
      item->bodyText.reserve(names[k].size() + symbolText.size() + 32);
      item->bodyText.append("{\"field\":[],\"name\":").append(names[k]);
      item->bodyText.append(",\"symbol\":").append(symbolText).append("}");
      item->path = ind->api;
      item->column = ind->column;
      item->caption = ind->caption;
      // firstRow lets ReplyRowLocked find a reply's rows by position before it falls back to a
      // code lookup.
      item->firstRow = (int)start;
      queue.push_back(std::move(item));
    }
  }
}

bool VirtualData::FillReply(const Json::Value& reply, const ReqeustDataItem& request) {
  // Route-path replies go to the x/y parser, all others to the symbol/field parser.
  // CapitalMarketRouteDataAnalysis::VirtualData replaces this dispatch with its own.
  if (Quillon::Text::EqualsNoCase(request.path, kRoutePath)) return FillJsonData2(reply, request);
  return FillJsonData(reply, request);
}

bool VirtualData::StoreCodeCell(const utility::string_t& code, int column, const Json::Value& value) {
  // An unknown code returns false. A missing cell is created here, so this call can add to a row's
  // map.
  Quillon::MutexLock lock(cellsMutex_);
  auto it = rowsByCode_.find(code);
  if (it == rowsByCode_.end()) return false;
  auto& cell = it->second->cells[column];
  if (!cell) cell = std::make_shared<VirtualItemData>();
  StoreCellValue(value, *cell);
  return true;
}

void VirtualData::DownloadTask(std::shared_ptr<VirtualData> store, std::shared_ptr<ReqeustDataQueue> queue,
                               std::shared_ptr<std::mutex> lock) {
  if (!store || !queue || !lock) return;
  for (;;) {
    ReqeustDataItemPtr item;
    {
      // The queue lock covers only taking one item; the network call runs without it, so up to
      // kWorkers requests run at once.
      std::lock_guard<std::mutex> guard(*lock);
      if (queue->empty()) return;
      item = queue->front();
      queue->pop_front();
    }
    Net::Request r;
    r.tag = "[VirtualListData::DownloadTask]";
    r.baseUrl = store->GetApiBase();
    r.path = item->path;
    r.method = Net::Method::PostJson;
    r.postLog = Net::PostLog::UrlPost;
    // A prebuilt text body is sent as it is; otherwise the Json body, as the route page builds it.
    if (item->bodyText.empty())
      r.body = item->body;
    else
      r.bodyJsonText = item->bodyText;
    // A reply the store cannot take from its text is handed over as a value.
    // stored: the reply's values reached the cells.
    bool stored = false;
    // An exception in a fill is logged with the masked body and reported as taken with threw set.
    // The text path then does not hand the reply on to the value path, and the request counts as
    // failed.
    auto guarded = [&item](const std::function<bool()>& fill, bool& threw) {
      try {
        return fill();
      } catch (const std::exception& e) {
        TavChartLog::LogWarningA("[VirtualListData::DownloadTask] exception:%s\r\nPost:%s", e.what(),
                                 Net::MaskSecretsForLog(item->BodyText()).c_str());
      } catch (...) {
        TavChartLog::LogWarning("[VirtualListData::DownloadTask] exception\r\nPost:%s",
                                Net::MaskSecretsForLog(item->BodyText()).c_str());
      }
      threw = true;
      return true;
    };
    // Returning false passes the reply on to onJson as a parsed value, and stored then reflects
    // that second attempt.
    r.onJsonText = [&store, &item, &guarded, &stored](const std::string& text) {
      bool threw = false;
      bool taken = guarded([&] { return store->FillReplyText(text, *item); }, threw);
      stored = taken && !threw;
      return taken;
    };
    r.onJson = [&store, &item, &guarded, &stored](const Json::Value& reply) {
      bool threw = false;
      stored = guarded([&] { return store->FillReply(reply, *item); }, threw) && !threw;
    };
    Net::Outcome out = Net::SendAndWait(r);
    if (out.status != 200)
      TavChartLog::LogWarning("[VirtualListData::%s] failed. status code :%d\r\nPost:%s",
                              store->FailedRequestOperation(), out.status,
                              Net::MaskSecretsForLog(item->BodyText()).c_str());
    // The failure reason by case: without a parsed reply, a transport failure gives its error (or
    // "no reply") and any other case gives the status. A parsed reply that was not stored gives
    // the data message. A status other than 200 counts as a failure even if the reply was stored.
    if (out.status != 200 || !stored)
      store->NoteFailure(!out.parsed ? (out.failed ? (out.error.empty() ? std::string("no reply") : out.error)
                                                   : Quillon::Text::Format("status code %d", out.status))
                                     : std::string("the reply was not analysis data"));
    // One step at a time, so that the progress shown never goes backwards.
    Quillon::MutexLock progress(store->progressMutex_);
    store->pending_.fetch_sub(1);
    // WPARAM 0: pending_ stays at 1 or more while workers run, so this only updates the splash;
    // the finish post is left to the task.
    store->ShowDownloadProgress(0);
  }
}

// ---------------------------------------------------------------------------
// Replies
// ---------------------------------------------------------------------------

void VirtualData::StoreCellValue(const Json::Value& j, VirtualItemData& cell) {
  // The cell starts invalid, and each case that reads a value clears that. The cases that break
  // out reset value, second and text below.
  cell.invalid = 1;
  char buf[64];
  switch (j.type()) {
    case Json::stringValue:
      cell.text = j.asString();
      // A string cell is valid even when it does not parse: "n/a" keeps its text with value 0.
      cell.value = ParseDecimal(cell.text);
      cell.invalid = 0;
      return;
    case Json::intValue:
    case Json::uintValue:
      // Integers keep their exact digits as text. Unsigned values beyond the int64 range fall to a
      // double written with two decimals.
      if (j.isInt()) {
        cell.value = j.asInt();
        cell.text.assign(buf, std::to_chars(buf, buf + sizeof buf, j.asInt()).ptr);
      } else if (j.isInt64()) {
        cell.value = (double)j.asInt64();
        cell.text.assign(buf, std::to_chars(buf, buf + sizeof buf, (long long)j.asInt64()).ptr);
      } else {
        cell.value = j.asDouble();
        FixedDecimal::Format(buf, sizeof buf, cell.value, 2);  // "%.02f", cut as snprintf cuts
        cell.text = buf;
      }
      cell.invalid = 0;
      return;
    case Json::realValue:
      cell.value = j.asDouble();
      FixedDecimal::Format(buf, sizeof buf, cell.value, 2);  // "%.02f", cut as snprintf cuts
      cell.text = buf;
      cell.invalid = 0;
      return;
    case Json::arrayValue:
      // A two-element array is a value pair: [12.5, "3.2"] gives value 12.5 and second 3.2. Any
      // other length is invalid.
      if (j.size() == 2) {
        cell.value = NumberOf(j[0]);
        cell.second = NumberOf(j[1]);
        cell.invalid = 0;
        return;
      }
      break;
    default:  // null, booleans and objects carry no value
      break;
  }
  cell.value = 0;
  cell.second = 0;
  cell.text.clear();
}

VirtualRowData* VirtualData::ReplyRowLocked(std::string_view code, const ReqeustDataItem& request, size_t i) const {
  // A batched reply is expected in request order: symbol i should sit at row firstRow + i, which
  // is checked by code. Example: firstRow 100 and i 3 check rows_[103]. On a mismatch, or without
  // firstRow, the code map is used.
  if (request.firstRow >= 0) {
    const size_t at = (size_t)request.firstRow + i;
    if (at < rows_.size() && rows_[at]->code == code) return rows_[at].get();
  }
  auto it = rowsByCode_.find(code);
  return it == rowsByCode_.end() ? nullptr : it->second.get();
}

void VirtualData::StoreRowValueLocked(VirtualRowData& row, int column, const Json::Value& x, const Json::Value* y) {
  auto& cell = row.cells[column];
  // The cell is normally created beforehand by RequestData; for a column it did not cover, the
  // cell is created here.
  if (!cell) cell = std::make_shared<VirtualItemData>();
  StoreCellValue(x, *cell);
  // second comes from y only when x gave a valid cell; otherwise second keeps what StoreCellValue
  // left.
  if (!y || cell->invalid) return;
  cell->second = NumberOf(*y);
}

void VirtualData::StoreReply(const Json::Value& symbols, const Json::Value& xs, const Json::Value* ys,
                             const ReqeustDataItem& request) {
  const int column = request.column;
  Quillon::MutexLock lock(cellsMutex_);
  // Without ys, a cursor over the null value is made but never read.
  JsonArrayCursor symbol(symbols), x(xs), y(ys ? *ys : Json::Value::nullSingleton());
  for (Json::ArrayIndex i = 0; i < symbols.size(); ++i) {
    const Json::Value& code = symbol.At(i);
    const char* begin = nullptr;
    const char* end = nullptr;
    // Symbols that are not strings are skipped along with their x value.
    if (!code.isString() || !code.getString(&begin, &end)) continue;
    if (VirtualRowData* row = ReplyRowLocked(std::string_view(begin, (size_t)(end - begin)), request, i))
      StoreRowValueLocked(*row, column, x.At(i), ys ? &y.At(i) : nullptr);
  }
  // A reply to the current sort column re-sorts at once, so the display follows the new values;
  // other columns leave the order alone.
  if (column == sortColumn_) SortLocked(column);
}

void VirtualData::StoreReply(const std::vector<std::string_view>& symbols, const std::vector<Json::Value>& xs,
                             const std::vector<Json::Value>* ys, const ReqeustDataItem& request) {
  const int column = request.column;
  Quillon::MutexLock lock(cellsMutex_);
  // Entries beyond the shorter of the two lists are ignored.
  for (size_t i = 0; i < symbols.size() && i < xs.size(); ++i) {
    if (!symbols[i].data()) continue;  // not a string
    if (VirtualRowData* row = ReplyRowLocked(symbols[i], request, i))
      StoreRowValueLocked(*row, column, xs[i], ys && i < ys->size() ? &(*ys)[i] : nullptr);
  }
  if (column == sortColumn_) SortLocked(column);
}

bool VirtualData::FillReplyText(const std::string& text, const ReqeustDataItem& request) {
  using M = PlainObjectMembers;
  if (Quillon::Text::EqualsNoCase(request.path, kRoutePath)) {
    // The text reader looks for these three members; reply[0] to reply[2] follow this list's
    // order.
    M reply({{"symbol", M::Strings}, {"x", M::Values}, {"y", M::Values}});
    if (!PlainJsonReader::ReadObjectMembers(text, reply)) return false;
    const size_t n = reply[0].strings.size();
    // Anything FillJsonData2 reports as a data error goes there with the value.
    if (!reply[0].isArray || !reply[1].isArray || !reply[2].isArray || reply[1].values.size() != n ||
        reply[2].values.size() != n)
      return false;
    StoreReply(reply[0].strings, reply[1].values, &reply[2].values, request);
    return true;
  }
  // enddate is read whole as a value and stored as the indicator's end date.
  M reply({{"symbol", M::Strings}, {"field", M::Values}, {"enddate", M::Whole}});
  if (!PlainJsonReader::ReadObjectMembers(text, reply)) return false;
  // Unequal lengths go to the value path, which logs the sizes and fails.
  if (!reply[0].isArray || !reply[1].isArray || reply[0].strings.size() != reply[1].values.size()) return false;
  StoreReply(reply[0].strings, reply[1].values, nullptr, request);
  StoreEndDate(reply[2].value, request.column);
  return true;
}

bool VirtualData::FillJsonData(const Json::Value& reply, const ReqeustDataItem& request) {
  if (!reply.isObject() || !reply["symbol"].isArray() || !reply["field"].isArray()) {
    TavChartLog::LogWarning("[VirtualData::FillJsonData] Data error.\r\n%s", Compact(reply).c_str());
    return false;
  }
  const Json::Value& symbols = reply["symbol"];
  const Json::Value& field = reply["field"];
  // Example: 100 symbols and 99 values reject the whole reply, and no row is written.
  if (symbols.size() != field.size()) {
    TavChartLog::LogWarning(
        "[VirtualData::FillJsonData::DownloadData] data size =%d, symbol size=%d. Data error.\r\n%s", (int)field.size(),
        (int)symbols.size(), Compact(reply).c_str());
    return false;
  }
  StoreReply(symbols, field, nullptr, request);
  // A missing enddate reads as null and leaves the previous end date in place.
  StoreEndDate(reply["enddate"], request.column);
  return true;
}

void VirtualData::StoreEndDate(const Json::Value& end, int column) {
  if (end.isNull()) return;
  if (VirtaulIndexDataPtr ind = FindIndex(column)) {
    Quillon::MutexLock lock(cellsMutex_);
    // A value that is not a string is written compactly with quotes trimmed: the number 42 gives
    // "42".
    ind->endDate = end.isString() ? end.asString() : Quillon::Text::Trim(Compact(end), "\"");
  }
}

bool VirtualData::FillJsonData2(const Json::Value& reply, const ReqeustDataItem& request) {
  if (!reply.isObject() || !reply["symbol"].isArray() || !reply["x"].isArray() || !reply["y"].isArray()) {
    TavChartLog::LogWarning("[VirtualData::FillJsonData2] Data error.\r\n%s", Compact(reply).c_str());
    return false;
  }
  const Json::Value& symbols = reply["symbol"];
  const Json::Value& x = reply["x"];
  const Json::Value& y = reply["y"];
  if (x.size() != symbols.size() || y.size() != symbols.size()) {
    TavChartLog::LogWarning(
        "[VirtualData::FillJsonData2::DownloadData] Xdata size =%d, Ydata size =%d,symbol size=%d, data name is null. "
        "Data error.\r\n%s",
        (int)x.size(), (int)y.size(), (int)symbols.size(), Compact(reply).c_str());
    return false;
  }
  StoreReply(symbols, x, &y, request);
  return true;
}

void VirtualData::ShowDownloadProgress(WPARAM wparam) {
  Quillon::MutexLock lock(link_->mutex);
  // Nothing is shown once the owner or the window is gone.
  if (!link_->owner || !link_->window) return;
  int pending = pending_.load();
  if (pending > 0) {
    int total = total_.load();
    // Example: total 6 and pending 4 give (6 - 4) / 6 * 100 = 33%. Because of the task's extra
    // count, the last worker leaves pending at 1 and shows 83%, not 100%.
    int percent = total > 0 ? (int)((double)(total - pending) / total * 100.0) : 0;
    if (link_->container) link_->container->SetSplashTitle(Quillon::Text::Format("下载数据 (%d%%)", percent));
    // Repaints are posted only at multiples of 20%. With 6 requests only the 0% step, after the
    // first reply, posts one.
    if (percent % 20 == 0) {
      HWND notify = NotifyWindow().load();
      if (notify) PostMessage(notify, kMsgRepaint, 0, reinterpret_cast<LPARAM>(link_->window));
    }
  } else if (pending == 0 && IsWindow(link_->window)) {
    PostMessage(link_->window, kMsgDownloadFinished, wparam, 0);
  }
}

// The two figures the client derives from downloaded ones, per row, in percent:
//   premium "溢价率" = (市值 / 账面权益 - 1) x 100: how far the market values the
//     company above its book equity (P/B - 1; negative below book);
//   dividend ratio "分红超募资比例" = (累计总分红 / 累计总募资 - 1) x 100: how far the
//     dividends paid since listing exceed the funds raised from the market (-100 for
//     a company that never paid one).
// Both inputs are amounts in 元, so the unit cancels. A row without both inputs, or
// with a zero denominator, gets an invalid cell.
void VirtualData::ComputeDerivedIndexes() {
  // Looks up the name among selected indicators only. It gives -1 when the indicator is absent or
  // unselected, and that derivation is then skipped.
  auto columnOf = [this](const char* name) {
    for (const auto& ind : indicators_)
      if (ind->selected && Quillon::Text::EqualsNoCase(ind->name, name)) return ind->column;
    return -1;
  };
  struct Derived {
    int numerator, denominator, result;
  };
  const Derived derived[] = {
      {columnOf("市值"), columnOf("账面权益"), columnOf("溢价率")},
      {columnOf("累计总分红"), columnOf("累计总募资"), columnOf("分红超募资比例")},
  };
  Quillon::MutexLock lock(cellsMutex_);
  for (const Derived& d : derived) {
    if (d.numerator < 0 || d.denominator < 0 || d.result < 0) continue;
    for (const auto& row : rows_) {
      auto& out = row->cells[d.result];
      if (!out) out = std::make_shared<VirtualItemData>();
      auto num = row->cells.find(d.numerator);
      auto den = row->cells.find(d.denominator);
      // Example: 市值 300 and 账面权益 200 give (300 / 200 - 1) x 100 = 50. A zero, NaN or invalid
      // denominator gives an invalid cell.
      bool ok = num != row->cells.end() && den != row->cells.end() && Usable(num->second) && Usable(den->second) &&
                den->second->value != 0 && !std::isnan(den->second->value);
      if (!ok) {
        out->invalid = 1;
        out->value = 0;
        out->text.clear();
        continue;
      }
      // The ratio of the two amounts less one, in percent: 0 where they are equal.
      out->value = (num->second->value / den->second->value - 1) * 100;
      FixedDecimal::Assign(out->text, out->value, 2);  // "%.02f"
      out->invalid = 0;
    }
  }
}

// ---------------------------------------------------------------------------
// Sort and reading
// ---------------------------------------------------------------------------

void VirtualData::SortByColumn(int column) {
  Quillon::MutexLock lock(cellsMutex_);
  SortLocked(column);
}

void VirtualData::SortLocked(int column) {
  // Rows with a usable value come first, largest first; rows without one keep their row order at
  // the end. stable_sort keeps equal values in row order.
  std::vector<std::pair<double, int>> valued;
  std::vector<int> tail;
  valued.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) {
    auto it = rows_[i]->cells.find(column);
    if (it == rows_[i]->cells.end() || !Usable(it->second))
      tail.push_back((int)i);
    else
      valued.emplace_back(it->second->value, (int)i);
  }
  std::stable_sort(valued.begin(), valued.end(),
                   [](const std::pair<double, int>& a, const std::pair<double, int>& b) { return a.first > b.first; });
  displayOrder_.clear();
  for (const auto& v : valued) displayOrder_.push_back(v.second);
  displayOrder_.insert(displayOrder_.end(), tail.begin(), tail.end());
  // Recorded so that later replies to this column re-sort through StoreReply.
  sortColumn_ = column;
}

VirtualItemDataPtr VirtualData::FindCellLocked(int pos, int column) const {
  // pos is a display position, not a row index.
  if (pos < 0 || pos >= (int)displayOrder_.size()) return VirtualItemDataPtr();
  const auto& cells = rows_[(size_t)displayOrder_[(size_t)pos]]->cells;
  auto it = cells.find(column);
  return it == cells.end() ? VirtualItemDataPtr() : it->second;
}

VirtualItemDataPtr VirtualData::GetCell(int pos, int column) const {
  Quillon::MutexLock lock(cellsMutex_);
  return FindCellLocked(pos, column);
}

double VirtualData::GetCellValue(int pos, int column) const {
  Quillon::MutexLock lock(cellsMutex_);
  VirtualItemDataPtr cell = FindCellLocked(pos, column);
  // Validity is not checked here, unlike GetCellText: an invalid cell returns whatever value it
  // holds.
  return cell ? cell->value : 0;
}

utility::string_t VirtualData::GetCellText(int pos, int column) const {
  Quillon::MutexLock lock(cellsMutex_);
  VirtualItemDataPtr cell = FindCellLocked(pos, column);
  // Invalid and missing cells both read as empty text.
  return Usable(cell) ? cell->text : utility::string_t();
}

// ---------------------------------------------------------------------------
// Chart filling
// ---------------------------------------------------------------------------

template <class Item, class Write>
int VirtualData::FillItems(int column, Quillon::UI::ChartData* values, int first, int count,
                           Quillon::UI::ChartData* labels, double& high, double& low, int* valid, Write write) const {
  if (valid) *valid = 0;
  if (!values) return 0;
  // The tables are reshaped to the item type before filling, since the same table may hold doubles
  // one time and pie items another.
  if (values->GetTypeSize() != sizeof(Item)) values->SetTypeSize(sizeof(Item));
  if (labels && labels->GetTypeSize() != sizeof(tagAnalysisLabelItem))
    labels->SetTypeSize(sizeof(tagAnalysisLabelItem));
  Quillon::MutexLock lock(cellsMutex_);
  int n = 0;
  // n is the rows available from first, capped at count: 30 rows, first 20 and count 25 give 10. A
  // negative first gives an empty table.
  if (first >= 0)
    while (n < count && first + n < (int)displayOrder_.size()) ++n;
  values->SetCount(n);
  if (labels) labels->SetCount(n);
  int good = 0;
  for (int k = 0; k < n; ++k) {
    const VirtualRowData& row = *rows_[(size_t)displayOrder_[(size_t)(first + k)]];
    auto it = row.cells.find(column);
    // A missing or invalid cell is written as the value series do not draw and
    // takes no part in the range.
    const VirtualItemData* cell = it == row.cells.end() || it->second->invalid ? nullptr : it->second.get();
    Item item;
    // Zeroed first, so text fields and unused members hold zeros.
    std::memset(&item, 0, sizeof item);
    write(item, row, cell);
    values->SetItem(k, &item);
    if (cell) {
      const double v = cell->value;
      // The range covers valid cells only. With none, high and low keep their old values and
      // *valid is 0.
      if (good == 0)
        high = low = v;
      else {
        high = std::max(high, v);
        low = std::min(low, v);
      }
      ++good;
    }
    if (labels) {
      tagAnalysisLabelItem label;
      // Labels are cut to 64 and 32 characters and to the field size.
      CopyCut(label.name, sizeof label.name, row.name, 64);
      CopyCut(label.code, sizeof label.code, row.code, 32);
      labels->SetItem(k, &label);
    }
  }
  if (valid) *valid = good;
  return n;
}

int VirtualData::FillChartData(int column, Quillon::UI::ChartData* values, int first, int count,
                               Quillon::UI::ChartData* labels, double& high, double& low, int* valid) const {
  return FillItems<double>(column, values, first, count, labels, high, low, valid,
                           [](double& item, const VirtualRowData&, const VirtualItemData* cell) {
                             // kNotDrawnValue equals the line and bar InvalidValue, so missing
                             // cells leave gaps.
                             item = cell ? cell->value : kNotDrawnValue;
                           });
}

int VirtualData::FillPieData(int column, Quillon::UI::ChartData* values, int first, int count,
                             Quillon::UI::ChartData* labels, double& high, double& low, int* valid) const {
  int n = FillItems<tagAnalysisPieItem>(
      column, values, first, count, labels, high, low, valid,
      [](tagAnalysisPieItem& item, const VirtualRowData& row, const VirtualItemData* cell) {
        // A slice without a value has no size and no value text.
        item.value = cell ? cell->value : 0;
        // The slice label is "name(code) value " cut to 96 characters; a slice without a value
        // shows the name and code with empty value text.
        std::string valueText = cell ? FormatAnalysisNumber(cell->value) : std::string();
        CopyCut(item.text, sizeof item.text,
                Quillon::Text::Format("%s(%s) %s ", row.name.c_str(), row.code.c_str(), valueText.c_str()), 96);
        CopyCut(item.name, sizeof item.name, row.name, 21);
        CopyCut(item.code, sizeof item.code, row.code, 31);
      });
  double total = 0;
  for (int k = 0; k < n; ++k) {
    auto* item = values->Item<tagAnalysisPieItem>(k);
    // Only positive values count toward the total and get a share; zero and negative slices get
    // share 0.
    if (item->value > 0) total += item->value;
  }
  for (int k = 0; k < n; ++k) {
    auto* item = values->Item<tagAnalysisPieItem>(k);
    // Example: values 30, 10 and -5 give a total of 40 and shares of 75, 25 and 0 percent.
    item->share = total > 0 && item->value > 0 ? item->value / total * 100.0 : 0;
  }
  return n;
}

}  // namespace DataAnalysis
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
