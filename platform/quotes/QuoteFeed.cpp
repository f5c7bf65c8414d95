/*
 * Polls an HTTP quote endpoint for the index entries of the installed tables and passes changed
 * security ids to registered push receivers. Start collects the symbols of present index entries
 * into one URL, creates a hidden host window and starts a timer. Each tick sends a request unless
 * one is still pending. The reply message hands the body to Apply, which stores a new snapshot
 * only where the values moved. PushMarketData then offers the changed ids to every receiver. The
 * window procedure holds the state only through a weak_ptr, so messages that arrive after the feed
 * is destroyed are dropped.
 */
#include "host/QuotePush.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>

#include "host/DataExec.h"
#include "host/Log.h"
#include "host/NetJson.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/Window.h"

namespace Quillon {
namespace Host {

namespace {

// A plain function-local vector with no locking.
std::vector<IQuotePushReceiver*>& Receivers() {
  static std::vector<IQuotePushReceiver*> receivers;
  return receivers;
}

constexpr UINT kMsgQuoteReply = WM_USER + 0x3800;
constexpr UINT_PTR kTimerPoll = 1;

// Absolute tolerance of 1e-9, so tiny floating differences do not count as a price change.
bool Same(double a, double b) { return std::fabs(a - b) < 1e-9; }

}  // namespace

void RegisterQuotePushReceiver(IQuotePushReceiver* receiver) {
  auto& r = Receivers();
  // Null pointers and receivers that are already registered are ignored.
  if (receiver && std::find(r.begin(), r.end(), receiver) == r.end()) r.push_back(receiver);
}

void UnregisterQuotePushReceiver(IQuotePushReceiver* receiver) {
  auto& r = Receivers();
  // Removes every occurrence. An unregistered receiver is a no-op.
  r.erase(std::remove(r.begin(), r.end(), receiver), r.end());
}

int PushMarketData(const std::vector<int32_t>& securityIds) {
  // Returns how many receivers reported true. An empty id list calls no receiver.
  if (securityIds.empty()) return 0;
  int shown = 0;
  const std::vector<IQuotePushReceiver*> receivers = Receivers();  // a receiver may unregister
  for (IQuotePushReceiver* r : receivers)
    if (r->OnRecvMarketData(securityIds)) ++shown;
  return shown;
}

// Shared between the feed and its window procedure. inFlight keeps requests from overlapping, and
// applied counts replies that had a body.
struct QuoteFeed::State {
  HWND window = nullptr;
  std::string url;
  std::vector<std::string> codes;
  bool inFlight = false;
  int applied = 0;
};

QuoteFeed::QuoteFeed() : state_(std::make_shared<State>()) {}

QuoteFeed::~QuoteFeed() { Stop(); }

// Needs a top-level object whose "code" is the integer 0 and whose "quotes" is an array, and
// otherwise changes nothing. Entries that lack code, price or preclose, or whose code the tables
// do not know, are skipped. indexvalue defaults to the price. A quote within 1e-9 of the stored
// snapshot in all three values is skipped. The result lists the changed ids in reply order.
std::vector<int32_t> QuoteFeed::Apply(const std::string& body) {
  std::vector<int32_t> changed;
  Json::Value reply;
  Json::CharReaderBuilder b;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  if (!reader->parse(body.data(), body.data() + body.size(), &reply, &errors) || !reply.isObject() ||
      !reply["code"].isInt() || reply["code"].asInt() != 0 || !reply["quotes"].isArray())
    return changed;
  IQuotesData* tables = HQInterface::GetInstance()->GetQuotesData();
  if (!tables) return changed;
  for (const Json::Value& q : reply["quotes"]) {
    if (!q.isObject() || !q["code"].isString() || !q["price"].isNumeric() || !q["preclose"].isNumeric()) continue;
    const tagStockIndex* s = tables->GetIndex(q["code"].asString());
    if (!s) continue;
    QuoteSnapshot next;
    next.price = q["price"].asDouble();
    next.preClose = q["preclose"].asDouble();
    next.indexValue = q["indexvalue"].isNumeric() ? q["indexvalue"].asDouble() : next.price;
    QuoteSnapshot before;
    if (GetQuoteSnapshot(s->id, before) && Same(before.price, next.price) && Same(before.preClose, next.preClose) &&
        Same(before.indexValue, next.indexValue))
      continue;
    SetQuoteSnapshot(s->id, next);
    changed.push_back(s->id);
  }
  return changed;
}

bool QuoteFeed::Start(const std::string& apiBase, int periodMs) {
  // Stops any earlier run first, so the codes, window and timer never pile up. Returns false
  // without tables or without a present index entry.
  Stop();
  IQuotesData* tables = HQInterface::GetInstance()->GetQuotesData();
  if (!tables) return false;
  std::string list;
  for (int m = 0; m < tables->GetMarketCount(); ++m)
    for (const tagStockIndex& s : tables->GetMarketTable(m))
      if (s.IsPresent() && s.attrKind == kKindIndex) {
        state_->codes.push_back(s.Symbol());
        list += (list.empty() ? "" : ",") + s.Symbol();
      }
  if (state_->codes.empty()) return false;
  std::string base = apiBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  state_->url = base + "/verdan/quotes?codes=" + list;
  std::weak_ptr<State> weak = state_;
  state_->window = CreateHostWindow(
      [weak](HWND hwnd, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        // The lock fails once the feed is gone. The HTTP data is still released below in that
        // case.
        std::shared_ptr<State> s = weak.lock();
        if (msg == kMsgQuoteReply) {
          HttpMsgData* data = reinterpret_cast<HttpMsgData*>(lp);
          // A missing message or a status other than 200 gives an empty body. That clears
          // inFlight, so the next tick retries, but it does not count as applied.
          std::string body = data && data->GetStatus() == 200 ? data->GetContent() : std::string();
          if (data) data->Release();
          if (!s) return 0;
          s->inFlight = false;
          if (body.empty()) return 0;
          ++s->applied;
          PushMarketData(Apply(body));
          return 0;
        }
        // inFlight is set only when RequestHttpA returns nonzero, so a request that failed to
        // start is retried on the next tick.
        if (msg == WM_TIMER && s && !s->inFlight) s->inFlight = RequestHttpA(s->url, hwnd, kMsgQuoteReply) != 0;
        return 0;
      },
      nullptr, "VerdanQuoteFeed");
  SetTimer(state_->window, kTimerPoll, (UINT)periodMs, nullptr);
  // The first quotes at once.
  state_->inFlight = RequestHttpA(state_->url, state_->window, kMsgQuoteReply) != 0;
  return true;
}

// Codes are cleared here, so Codes() is empty after a stop. Applied is kept.
void QuoteFeed::Stop() {
  if (state_->window && IsWindow(state_->window)) {
    KillTimer(state_->window, kTimerPoll);
    DestroyWindow(state_->window);
  }
  state_->window = nullptr;
  state_->inFlight = false;
  state_->codes.clear();
}

int QuoteFeed::Applied() const { return state_->applied; }

const std::vector<std::string>& QuoteFeed::Codes() const { return state_->codes; }

}  // namespace Host
}  // namespace Quillon
