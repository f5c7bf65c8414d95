/*
 * Runs at most one catalogue search at a time. CreateDownloadTask claims the shared finished flag,
 * clears the old entries and posts the request. The reply handler stores the parsed entries, and
 * the completion callback sets finished again and posts kMsgSearchFinished to the bound window.
 * Both callbacks hold their own copy of the shared State pointer, so the state stays alive while a
 * request is pending. Bind supplies the window and section id, and these are read when a search
 * starts.
 */
#include "report/IndexSearchOperation.h"

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "net/NetRequest.h"
#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

IndexSearchOperation::IndexSearchOperation() : state_(std::make_shared<State>()) {}

void IndexSearchOperation::Bind(HWND notify, const utility::string_t& sectionid) {
  notify_ = notify;
  sectionid_ = sectionid;
}

std::vector<IndexSearchEntry> IndexSearchOperation::ParseReply(const Json::Value& reply) {
  std::vector<IndexSearchEntry> out;
  if (!reply.isObject()) return out;
  const Json::Value& code = reply["code"];
  const Json::Value& paths = reply["nodepath"];
  // The code must be an integer that fits int64 and equals 0, and nodepath must be an array. Any
  // other reply yields no entries.
  if (!code.isIntegral() || !code.isInt64() || code.asLargestInt() != 0 || !paths.isArray()) return out;
  for (const Json::Value& p : paths) {
    // Malformed elements are skipped and the remaining ones are kept, so a partly bad list still
    // shows its good entries.
    if (!p.isObject() || !p["nodeName"].isString() || !p["guidpath"].isString()) continue;
    out.push_back({p["nodeName"].asString(), p["guidpath"].asString()});
  }
  return out;
}

BOOL IndexSearchOperation::CreateDownloadTask(const utility::string_t& text) {
  bool expected = true;
  // Atomically flips finished from true to false. If a search is already in flight (finished is
  // false), this returns FALSE and starts nothing.
  if (!state_->finished.compare_exchange_strong(expected, false)) return FALSE;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->entries.clear();
    state_->text = text;
  }
  Net::Request r;
  r.tag = "[IndexSearchOperation::CreateDownloadTask]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = kNodePathPath;
  r.method = Net::Method::PostText;
  r.postLog = Net::PostLog::None;
  r.body["userid"] = __logon_account__;
  r.body["indexname"] = text;
  r.body["sectionid"] = sectionid_;
  // The text body lists userid, indexname and sectionid in this fixed order, each value already
  // JSON-encoded.
  r.bodyText = OrderedJsonObject({{"userid", CompactJsonText(r.body["userid"])},
                                  {"indexname", CompactJsonText(r.body["indexname"])},
                                  {"sectionid", CompactJsonText(r.body["sectionid"])}});
  TavChartLog::LogNormal("[IndexSearchOperation::CreateDownloadTask]  post=%s", r.bodyText.c_str());
  // The callbacks copy this shared pointer, not this, so they can still write to the state if the
  // operation object goes away first.
  std::shared_ptr<State> state = state_;
  r.onJson = [state](const Json::Value& reply) {
    std::vector<IndexSearchEntry> entries = ParseReply(reply);
    std::lock_guard<std::mutex> lock(state->mutex);
    state->entries = std::move(entries);
  };
  HWND notify = notify_;
  Net::SendAsync(r, [state, notify](const Net::Outcome&) {
    // The outcome is not examined, so a failed request also ends the search, leaving the entries
    // that were cleared at its start empty.
    state->finished = true;
    if (notify) PostMessage(notify, kMsgSearchFinished, 0, 0);
  });
  return TRUE;
}

bool IndexSearchOperation::IsAsyncFinish() const { return state_->finished; }

utility::string_t IndexSearchOperation::GetSearchText() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->text;
}

std::vector<IndexSearchEntry> IndexSearchOperation::GetEntries() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->entries;
}

bool IndexSearchOperation::GetEntry(int index, IndexSearchEntry& out) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (index < 0 || static_cast<size_t>(index) >= state_->entries.size()) return false;
  out = state_->entries[index];
  return true;
}

BOOL IndexSearchOperation::ChooseEntry(int index) {
  IndexSearchEntry e;
  // A choice is refused while a search is in flight, for an index outside the entries, or when no
  // window is bound.
  if (!IsAsyncFinish() || !GetEntry(index, e) || !notify_) return FALSE;
  return PostMessage(notify_, kMsgSearchEdit, kSearchChosen, index);
}

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
