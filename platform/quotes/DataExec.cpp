/*
 * Answers data requests from a window and keeps quote snapshots for the host. VDALExecute builds a
 * reply at once from the installed quote tables, stores it under a new id in a process-wide map
 * and posts WM_VDALEXEC_REPLY with the kind and that id. The receiver passes the id to
 * TakeVDALExecReply to claim the reply. HQDataService puts requests behind an enable flag and
 * keeps the latest data and a receive count per kind. KeyboardDataService keeps the latest
 * keyboard reply and then has the keyboard shortcut provider reload. The same mutex-guarded state
 * also holds the latest QuoteSnapshot for each security id.
 */
#include "host/DataExec.h"

#include <json/json.h>

#include <functional>

#include "host/HostServices.h"
#include "host/JsonText.h"
#include "host/Quotes.h"
#include "host/Securities.h"
#include "host/Window.h"

namespace Quillon {
namespace Host {

namespace {

// Replies wait here between VDALExecute and TakeVDALExecReply, and snapshots stay until they are
// overwritten or cleared.
struct ExecState {
  std::mutex mutex;  // guards the members below
  std::map<int, std::shared_ptr<VDALExecReply>> replies;
  std::map<int32_t, QuoteSnapshot> snapshots;
  // Ids start at 1, so 0 is free to mean "no request" in the return values of VDALExecute and
  // HQDataService::Request.
  int next = 1;
};

ExecState& S() {
  // Allocated once and never freed, so no destructor runs on it at process exit.
  static ExecState* s = new ExecState();
  return *s;
}

// The reply body is an object with "fields" (column names) and "rows" (arrays whose values follow
// the same column order).
std::string Document(const Json::Value& fields, const Json::Value& rows) {
  Json::Value doc;
  doc["fields"] = fields;
  doc["rows"] = rows;
  return Quillon::JsonText::CompactAscii(doc);
}

// A small deterministic number from a code (no randomness: same tables, same data).
double CodeValue(const std::string& code, int salt, double lo, double hi) {
  // The salt is mixed into the start value, so each salt gives a different column for the same
  // code. Each byte is folded in by xor and multiply, with 32-bit wraparound. Only h % 10000 is
  // used, so the result lies in [lo, hi). For example, lo = -0.5, hi = 3.0 and h % 10000 = 5000
  // give -0.5 + 3.5 * 0.5 = 1.25.
  uint32_t h = 2166136261u ^ (uint32_t)salt;
  for (unsigned char c : code) h = (h ^ c) * 16777619u;
  return lo + (hi - lo) * (double)(h % 10000) / 10000.0;
}

// Sets either error and errorText or data. Any kind without a case gives error 1. Missing quote
// tables give error 2, except for kVDALKeyboard, which then succeeds with empty rows.
void Answer(VDALExecReply& r) {
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  Json::Value rows(Json::arrayValue);
  Json::Value fields(Json::arrayValue);
  if (r.kind != kVDALKeyboard && !quotes) {
    r.error = 2;
    r.errorText = "no quote tables";
    return;
  }
  // Visits only the kKindStock entries of every market table, in table order. Without tables it
  // visits nothing.
  auto eachStock = [&](const std::function<void(const tagStockIndex&)>& fn) {
    if (!quotes) return;
    for (int m = 0; m < quotes->GetMarketCount(); ++m)
      for (const tagStockIndex& s : quotes->GetMarketTable(m))
        if (s.attrKind == kKindStock) fn(s);
  };
  switch (r.kind) {
    case kVDALStockRelation:
      fields.append("seccode");
      fields.append("relcode");
      eachStock([&](const tagStockIndex& s) {
        Json::Value row(Json::arrayValue);
        row.append(s.Symbol());
        // A stock whose suffix is "sz" relates to 399001.sz, and every other stock relates to
        // 000001.sh.
        row.append(s.Suffix() == "sz" ? "399001.sz" : "000001.sh");
        rows.append(row);
      });
      break;
    case kVDALStockFinance:
      fields.append("seccode");
      fields.append("eps");
      fields.append("bps");
      eachStock([&](const tagStockIndex& s) {
        Json::Value row(Json::arrayValue);
        row.append(s.Symbol());
        // The eps and bps columns use salts 1 and 2, so they are separate values for the same
        // symbol, and the same symbol always gets the same pair.
        row.append(CodeValue(s.Symbol(), 1, -0.5, 3.0));
        row.append(CodeValue(s.Symbol(), 2, 1.0, 20.0));
        rows.append(row);
      });
      break;
    case kVDALStockFlow:
      fields.append("seccode");
      fields.append("inflow");
      eachStock([&](const tagStockIndex& s) {
        Json::Value row(Json::arrayValue);
        row.append(s.Symbol());
        row.append(CodeValue(s.Symbol(), 3, -5e8, 5e8));
        rows.append(row);
      });
      break;
    case kVDALStockList:
      fields.append("seccode");
      fields.append("name");
      eachStock([&](const tagStockIndex& s) {
        Json::Value row(Json::arrayValue);
        row.append(s.Symbol());
        row.append(s.Name());
        rows.append(row);
      });
      break;
    case kVDALKeyboard:
      fields.append("key");
      fields.append("seccode");
      eachStock([&](const tagStockIndex& s) {
        Json::Value row(Json::arrayValue);
        // The key column holds the bare code, and seccode holds the full symbol.
        row.append(s.Code());
        row.append(s.Symbol());
        rows.append(row);
      });
      break;
    default:
      r.error = 1;
      r.errorText = "unknown kind";
      return;
  }
  // Reached only by the cases that break out of the switch, so data stays unset when an error was
  // set.
  r.data = Document(fields, rows);
}

}  // namespace

// Returns 0 for an invalid window. The reply is answered, including its error fields, before it
// gets an id. It is stored under the lock before the message is posted, so a handler that runs at
// once can already find it. A reply that is never taken stays in the map.
int VDALExecute(HWND hwnd, int kind) {
  if (!IsWindow(hwnd)) return 0;
  auto reply = std::make_shared<VDALExecReply>();
  reply->kind = kind;
  Answer(*reply);
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    reply->id = S().next++;
    S().replies[reply->id] = reply;
  }
  // wParam carries the kind and lParam carries the reply id.
  PostMessage(hwnd, WM_VDALEXEC_REPLY, (WPARAM)kind, (LPARAM)reply->id);
  return reply->id;
}

// Removes the reply as it returns it, so a second call with the same id gives null.
std::shared_ptr<VDALExecReply> TakeVDALExecReply(int id) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().replies.find(id);
  if (it == S().replies.end()) return nullptr;
  auto r = it->second;
  S().replies.erase(it);
  return r;
}

// Replaces any earlier snapshot of the same security.
void SetQuoteSnapshot(int32_t securityId, const QuoteSnapshot& snapshot) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().snapshots[securityId] = snapshot;
}

// On false, out is left as it was.
bool GetQuoteSnapshot(int32_t securityId, QuoteSnapshot& out) {
  std::lock_guard<std::mutex> lock(S().mutex);
  auto it = S().snapshots.find(securityId);
  if (it == S().snapshots.end()) return false;
  out = it->second;
  return true;
}

void ClearQuoteSnapshots() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().snapshots.clear();
}

}  // namespace Host
}  // namespace Quillon

HQDataService& HQDataService::Instance() {
  static HQDataService* s = new HQDataService();
  return *s;
}

// Returns the previous setting, so a caller can restore it later.
bool HQDataService::EnableRequest(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  bool prev = enabled_;
  enabled_ = on;
  return prev;
}

bool HQDataService::IsRequestEnabled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return enabled_;
}

int HQDataService::Request(HWND hwnd, int kind) {
  // While requests are disabled, returns 0 without building a reply.
  if (!IsRequestEnabled()) return 0;
  return Quillon::Host::VDALExecute(hwnd, kind);
}

// Ignores failed replies and replies of another kind. The newest data replaces the earlier data of
// that kind, and the count grows by one for each accepted reply.
int HQDataService::Recv(int kind, const VDALExecReply& reply) {
  if (reply.error != 0 || reply.kind != kind) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  data_[kind] = reply.data;
  ++counts_[kind];
  return 1;
}

std::string HQDataService::GetData(int kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = data_.find(kind);
  // Returns an empty string when nothing was received for the kind.
  return it == data_.end() ? std::string() : it->second;
}

int HQDataService::GetReceiveCount(int kind) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = counts_.find(kind);
  return it == counts_.end() ? 0 : it->second;
}

// Also turns requests back on, besides clearing the data and counts.
void HQDataService::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  enabled_ = true;
  data_.clear();
  counts_.clear();
}

KeyboardDataService& KeyboardDataService::Instance() {
  static KeyboardDataService* s = new KeyboardDataService();
  return *s;
}

// The lock is released before the provider is told, so a provider that reads this service back
// does not block on mutex_.
int KeyboardDataService::RecvData(const VDALExecReply& reply) {
  if (reply.error != 0) return 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = reply.data;
    ++count_;
  }
  if (auto* provider = Quillon::ORB::Base::IKeyboardShortcut::GetKeyboardShortcut()) provider->LoadKeyboardData();
  return 1;
}

int KeyboardDataService::GetReceiveCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

void KeyboardDataService::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  data_.clear();
  count_ = 0;
}
