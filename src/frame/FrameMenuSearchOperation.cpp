/*
 * Sends the typed text as a JSON POST to the frame menu's API base and keeps the companies of the
 * latest reply in a State. That State is shared with the request callbacks, so a reply that
 * arrives after the operation is gone still writes into live memory. Each CreateDownloadTask
 * raises `latest`, empties the list and tags its callbacks with that number. The JSON callback
 * fills the list only while its number is still the latest, and the completion callback raises
 * `finished` to its number. IsAsyncFinish compares the two counters, and GetItems/GetItem copy
 * under the mutex.
 */
#include "frame/FrameMenuSearchOperation.h"

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

FrameMenuSearchOperation::FrameMenuSearchOperation() : state_(std::make_shared<State>()) {}

// Only {"data": {"code": 100, "response": [...]}} is accepted; any other shape gives an empty
// list. Elements that MakeCompanyItem rejects are skipped, and parsing stops at kMaxItems, so 20
// valid elements yield 15.
std::vector<CompanyItemPtr> FrameMenuSearchOperation::ParseItems(const Json::Value& reply) {
  std::vector<CompanyItemPtr> items;
  if (!reply.isObject()) return items;
  const Json::Value& data = reply["data"];
  if (!data.isObject()) return items;
  const Json::Value& code = data["code"];
  const Json::Value& response = data["response"];
  if (!code.isIntegral() || code.asLargestInt() != kReplyCode || !response.isArray()) return items;
  for (const Json::Value& element : response) {
    if (items.size() >= kMaxItems) break;
    if (CompanyItemPtr item = MakeCompanyItem(element)) items.push_back(item);
  }
  return items;
}

int FrameMenuSearchOperation::Fill(State& state, const Json::Value& reply) {
  std::vector<CompanyItemPtr> items = ParseItems(reply);
  const int count = (int)items.size();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.items = std::move(items);
  }
  TavChartLog::LogNormal("[FrameMenuSearchOperation::FillJsonData] recv data count =%d.", count);
  return count;
}

int FrameMenuSearchOperation::FillJsonData(const Json::Value& reply) { return Fill(*state_, reply); }

BOOL FrameMenuSearchOperation::CreateDownloadTask(const utility::string_t& text) {
  // Sequence number of this request: after three calls seq is 3, and replies tagged 1 or 2 no
  // longer fill the list.
  const unsigned seq = ++state_->latest;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->items.clear();
  }
  Net::Request r;
  r.tag = "[FrameMenuSearchOperation::CreateDownloadTask]";
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = kPath;
  r.method = Net::Method::PostJson;
  r.postLog = Net::PostLog::None;
  r.body["method"] = "prompt";
  r.body["key"] = text;
  TavChartLog::LogNormal("[FrameMenuSearchOperation::CreateDownloadTask]  url=%s", (r.baseUrl + r.path).c_str());
  std::shared_ptr<State> state = state_;
  r.onJson = [state, seq](const Json::Value& reply) {
    TavChartLog::LogNormal("[FrameMenuSearchOperation::CreateDownloadTask] recv data.");
    if (seq == state->latest) Fill(*state, reply);  // else superseded by a newer text
  };
  // Raises `finished` only upward to this seq. A late completion of request 2 after request 3 has
  // finished leaves it at 3, and the compare-exchange loop retries if another completion changes
  // it first.
  Net::SendAsync(r, [state, seq](const Net::Outcome&) {
    unsigned prev = state->finished;
    while (prev < seq && !state->finished.compare_exchange_weak(prev, seq)) {
    }
  });
  return TRUE;
}

// True once the completion of the latest request has run, whatever its outcome; before any request
// both counters are 0, so it is true.
bool FrameMenuSearchOperation::IsAsyncFinish() const { return state_->finished >= state_->latest; }

std::vector<CompanyItemPtr> FrameMenuSearchOperation::GetItems() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->items;
}

CompanyItemPtr FrameMenuSearchOperation::GetItem(int index) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  // An index outside the list gives a null pointer rather than throwing.
  return index >= 0 && (size_t)index < state_->items.size() ? state_->items[(size_t)index] : nullptr;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
