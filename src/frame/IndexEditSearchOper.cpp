/*
 * Posts the user id and the typed text as a hand-built JSON text body to the indicator-path
 * service and keeps the node paths of the latest reply. A State shared with the request callbacks
 * holds the items and two counters. CreateDownloadTask raises `latest` and clears the list, and
 * the JSON callback fills it only for the still-latest sequence. The completion callback raises
 * `finished` and, when a notify window is set and the request is still the latest, posts the
 * configured message. GetItems and GetItem copy under the mutex.
 */
#include "frame/IndexEditSearchOper.h"

#include "frame/FrameMenu.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// A JSON string literal of a text, UTF-8 kept as it is.
std::string Quoted(const utility::string_t& text) { return Quillon::JsonText::Compact(Json::Value(text)); }

}  // namespace

IndexEditSearchOper::IndexEditSearchOper() : state_(std::make_shared<State>()) {}

utility::string_t IndexEditSearchOper::GetServiceHost() const {
  utility::string_t host = host_.empty() ? FrameMenu::GetInstance().GetApiBase() : host_;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

// Quoted escapes each value as a JSON string, so a quote in the typed text cannot break the body.
// The fixed concatenation keeps userid before indexname.
std::string IndexEditSearchOper::BuildBody(const utility::string_t& userid, const utility::string_t& text) {
  return "{\"userid\":" + Quoted(userid) + ",\"indexname\":" + Quoted(text) + "}";
}

std::vector<IndexEditSearchItem> IndexEditSearchOper::ParseItems(const Json::Value& reply) {
  std::vector<IndexEditSearchItem> items;
  if (!reply.isObject()) return items;
  const Json::Value& code = reply["code"];
  const Json::Value& paths = reply["nodepath"];
  // Only code 0 with a nodepath array is accepted. Entries lacking a string nodeName or guidpath
  // are skipped, so three entries, one of which has a numeric guidpath, give two items.
  if (!code.isIntegral() || code.asLargestInt() != 0 || !paths.isArray()) return items;
  for (const Json::Value& p : paths) {
    if (!p.isObject() || !p["nodeName"].isString() || !p["guidpath"].isString()) continue;
    items.push_back({p["nodeName"].asString(), p["guidpath"].asString()});
  }
  return items;
}

int IndexEditSearchOper::Fill(State& state, const Json::Value& reply) {
  std::vector<IndexEditSearchItem> items = ParseItems(reply);
  const int count = (int)items.size();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.items = std::move(items);
  return count;
}

int IndexEditSearchOper::FillJsonData(const Json::Value& reply) { return Fill(*state_, reply); }

BOOL IndexEditSearchOper::CreateDownloadTask(const utility::string_t& text) {
  TavChartLog::LogNormal("Edit search start...");
  const unsigned seq = ++state_->latest;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->items.clear();
  }
  Net::Request r;
  r.tag = "[IndexEditSearchOper::CreateDownloadTask]";
  r.baseUrl = GetServiceHost();
  r.path = kPath;
  r.method = Net::Method::PostText;
  r.bodyText = BuildBody(__logon_account__, text);
  std::shared_ptr<State> state = state_;
  r.onJson = [state, seq](const Json::Value& reply) {
    if (seq == state->latest) Fill(*state, reply);  // else superseded by a newer text
  };
  // Copied by value so that the completion callback never reads the operation's members, which
  // SetNotifyWindow may change or which may be gone by the time it runs.
  HWND notify = notify_;
  const UINT msg = notifyMsg_;
  Net::SendAsync(r, [state, seq, notify, msg](const Net::Outcome&) {
    unsigned prev = state->finished;
    while (prev < seq && !state->finished.compare_exchange_weak(prev, seq)) {
    }
    // Only the latest search notifies. A superseded request that finishes late posts nothing, so
    // the window hears once per current text.
    if (notify && seq == state->latest) PostMessage(notify, msg, 0, 0);
  });
  return TRUE;
}

bool IndexEditSearchOper::IsAsyncFinish() const { return state_->finished >= state_->latest; }

std::vector<IndexEditSearchItem> IndexEditSearchOper::GetItems() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->items;
}

// An index outside the list returns false and leaves `out` untouched.
bool IndexEditSearchOper::GetItem(int index, IndexEditSearchItem& out) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (index < 0 || (size_t)index >= state_->items.size()) return false;
  out = state_->items[(size_t)index];
  return true;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
