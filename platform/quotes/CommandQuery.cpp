// Command queries of the reference host: record sets, host parameter substitution,
// the query itself with its posted reply, and the synthetic history capital data the
// host answers with.
#include <json/json.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "host/Environment.h"
#include "host/JsonText.h"
#include "host/Log.h"
#include "host/Quotes.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "quotes/SplitMix64.h"

// ---- TavRecordSet ----

BOOL TavRecordSet::LoadText(const std::string& text) {
  // Both members are cleared first, so a failed load leaves an empty set. The document must be an
  // object with a "fields" array of strings and a "rows" array, which may be absent or null.
  fields_.clear();
  rows_.clear();
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::string errors;
  std::istringstream in(text);
  if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) return FALSE;
  const Json::Value& fields = root["fields"];
  const Json::Value& rows = root["rows"];
  if (!fields.isArray() || !(rows.isArray() || rows.isNull())) return FALSE;

  std::vector<utility::string_t> names;
  for (const Json::Value& f : fields) {
    if (!f.isString()) return FALSE;
    names.push_back(f.asString());
  }
  std::vector<std::vector<Cell>> table;
  for (const Json::Value& row : rows) {
    // A row longer than the field list rejects the document. A shorter row is padded with Null
    // cells, since cells starts as Null for every field.
    if (!row.isArray() || row.size() > names.size()) return FALSE;
    std::vector<Cell> cells(names.size());
    for (Json::ArrayIndex i = 0; i < row.size(); ++i) {
      const Json::Value& v = row[i];
      Cell& c = cells[i];
      if (v.isNull()) {
        c.type = Cell::Null;
      } else if (v.isBool()) {
        c.type = Cell::Int;
        c.i = v.asBool() ? 1 : 0;
      } else if (v.isInt64()) {
        c.type = Cell::Int;
        c.i = v.asInt64();
      } else if (v.isNumeric()) {
        c.type = Cell::Real;
        c.d = v.asDouble();
      } else if (v.isString()) {
        c.type = Cell::Text;
        c.s = v.asString();
      } else {
        // An object or nested array in a cell rejects the whole document.
        return FALSE;
      }
    }
    table.push_back(std::move(cells));
  }
  // The new fields and rows replace the old ones only after every row has parsed.
  fields_ = std::move(names);
  rows_ = std::move(table);
  return TRUE;
}

const utility::string_t& TavRecordSet::GetFieldName(int field) const {
  static const utility::string_t none;
  // An out-of-range field gives a reference to a static empty string, which stays valid after the
  // call.
  return field >= 0 && field < (int)fields_.size() ? fields_[field] : none;
}

int TavRecordSet::GetFieldIndex(const utility::string_t& name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i] == name) return (int)i;
  return -1;
}

// Null is returned for an unknown field, a row out of range, or a Null cell, so IsNull is true in
// all three cases.
const TavRecordSet::Cell* TavRecordSet::At(int row, const utility::string_t& field) const {
  int f = GetFieldIndex(field);
  if (f < 0 || row < 0 || row >= (int)rows_.size()) return nullptr;
  const Cell* c = &rows_[row][f];
  return c->type == Cell::Null ? nullptr : c;
}

bool TavRecordSet::IsNull(int row, const utility::string_t& field) const { return At(row, field) == nullptr; }

namespace {

std::string FormatReal(double d) {
  std::ostringstream o;
  // With 17 significant digits every double prints back to the same value.
  o.precision(17);
  o << d;
  return o.str();
}

// The whole string must be consumed and errno catches overflow: "12a" and "99999999999999999999"
// both fail. strtoll skips leading blanks, so " 12" passes.
bool WholeInt64(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  *out = v;
  return true;
}

bool WholeDouble(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Trailing text, infinity and NaN are rejected.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool RealToInt64(double d, int64_t* out) {
  // The ±9.2e18 bound keeps the rounded value inside int64. llround rounds halves away from zero,
  // so 2.5 becomes 3.
  if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return false;
  *out = (int64_t)std::llround(d);
  return true;
}

bool IsCalendarDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  // This is the Gregorian rule: 1900 is not a leap year, and 2000 is.
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

bool DateFromNumber(int64_t v, int32_t* out) {
  // The number is read as yyyymmdd, so 20240229 is 2024-02-29 and valid. 10101 is year 1, January
  // 1.
  if (v < 10101 || v > 99991231) return false;
  int y = (int)(v / 10000), m = (int)(v / 100 % 100), d = (int)(v % 100);
  if (!IsCalendarDate(y, m, d)) return false;
  *out = (int32_t)v;
  return true;
}

bool AllDigits(const std::string& s, size_t from, size_t n) {
  if (from + n > s.size()) return false;
  for (size_t i = from; i < from + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Accepted forms are "YYYY-MM-DD" or "YYYY/MM/DD" with the same separator twice, or eight digits,
// optionally followed by a space or 'T' and anything after. For example "2024/03/05 10:00" gives
// 20240305.
bool DateFromText(const std::string& s, int32_t* out) {
  std::string digits;
  size_t len;
  if (AllDigits(s, 0, 4) && s.size() >= 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4] && AllDigits(s, 5, 2) &&
      AllDigits(s, 8, 2)) {
    digits = s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2);
    len = 10;
  } else if (AllDigits(s, 0, 8)) {
    digits = s.substr(0, 8);
    len = 8;
  } else {
    return false;
  }
  // A time of day may follow the date.
  if (s.size() > len && s[len] != ' ' && s[len] != 'T') return false;
  return DateFromNumber(std::atoll(digits.c_str()), out);
}

}  // namespace

// Null gives an empty string, Int gives decimal text, Real gives 17-digit text, and Text is
// returned as stored.
utility::string_t TavRecordSet::GetString(int row, const utility::string_t& field) const {
  const Cell* c = At(row, field);
  if (!c) return utility::string_t();
  switch (c->type) {
    case Cell::Int:
      return std::to_string(c->i);
    case Cell::Real:
      return FormatReal(c->d);
    default:
      return c->s;
  }
}

bool TavRecordSet::GetInt64(int row, const utility::string_t& field, int64_t* value) const {
  const Cell* c = At(row, field);
  if (!c || !value) return false;
  double d;
  switch (c->type) {
    case Cell::Int:
      *value = c->i;
      return true;
    case Cell::Real:
      return RealToInt64(c->d, value);
    default:
      // Text is tried as an integer first, then as a number that gets rounded: "3.6" yields 4.
      if (WholeInt64(c->s, value)) return true;
      return WholeDouble(c->s, &d) && RealToInt64(d, value);
  }
}

bool TavRecordSet::GetDouble(int row, const utility::string_t& field, double* value) const {
  const Cell* c = At(row, field);
  if (!c || !value) return false;
  switch (c->type) {
    case Cell::Int:
      *value = (double)c->i;
      return true;
    case Cell::Real:
      *value = c->d;
      return true;
    default:
      return WholeDouble(c->s, value);
  }
}

bool TavRecordSet::GetDate(int row, const utility::string_t& field, int32_t* yyyymmdd) const {
  const Cell* c = At(row, field);
  if (!c || !yyyymmdd) return false;
  switch (c->type) {
    case Cell::Int:
      return DateFromNumber(c->i, yyyymmdd);
    case Cell::Real:
      // A Real counts only when it is a whole number below 1e9 in magnitude, so the cast cannot
      // overflow.
      return c->d == std::floor(c->d) && std::fabs(c->d) < 1e9 && DateFromNumber((int64_t)c->d, yyyymmdd);
    default:
      return DateFromText(c->s, yyyymmdd);
  }
}

// ---- host parameters ----

BOOL VDALCodeReplaceORBParam(SysKit_keyvar* config) {
  if (!config) return FALSE;
  const std::string text = config->GetKey(kTavQuerySection, kTavQueryKey);
  std::string out;
  size_t i = 0;
  // At each "@@", the longest name first is tried, then shorter ones down to one character.
  // Variable names include the "@@". With "@@DATE" defined, "@@DATEX" becomes its value followed
  // by "X". An unmatched "@@" is copied one character at a time.
  while (i < text.size()) {
    if (text.compare(i, 2, "@@") == 0) {
      size_t end = i + 2;
      while (end < text.size() && (isalnum((unsigned char)text[end]) || text[end] == '_')) ++end;
      bool replaced = false;
      for (size_t stop = end; stop > i + 2; --stop) {
        std::string name = text.substr(i, stop - i);
        if (g_ORBEnvirormentVariables.HasVariable(name)) {
          out += g_ORBEnvirormentVariables.GetVariable(name);
          i = stop;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out += text[i++];
  }
  config->SetKey(kTavQuerySection, kTavQueryKey, out);
  return TRUE;
}

// ---- synthetic history capital ----

namespace {

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string DateText(int y, int m, int d) { return Quillon::Text::Format("%04d-%02d-%02d", y, m, d); }

// Share capital history of a stock: listing, then a change every one to three years
// (bonus shares, placements, buy-backs) up to the end of 2025.
Json::Value CapitalRows(const tagStockIndex& s) {
  Json::Value rows(Json::arrayValue);
  // Securities that are not stocks get an empty row array.
  if (s.attrKind != Quillon::Host::kKindStock) return rows;
  const std::string symbol = s.Symbol();
  // Seeding from a hash of the symbol gives each symbol the same history on every run and every
  // call.
  const uint64_t hash = Fnv1a(symbol);
  Quillon::Host::SplitMix64 mx(hash);
  int year = mx.Range(1992, 2021);
  int64_t capital = (int64_t)mx.Range(4000, 300000) * 10000;
  // A row is written before the year advances, so every stock gets at least its listing row. The
  // loop ends once the year passes 2025.
  for (;;) {
    int month = mx.Range(1, 12), day = mx.Range(1, 28);
    Json::Value row(Json::arrayValue);
    row.append(symbol);
    row.append(DateText(year, month, day));
    row.append(Json::Int64(capital));
    rows.append(row);
    year += mx.Range(1, 3);
    if (year > 2025) break;
    int what = mx.Range(0, 99);
    int64_t change;
    if (what < 50)
      change = capital / 100 * mx.Range(10, 50);  // bonus shares
    else if (what < 85)
      change = capital / 100 * mx.Range(5, 20);  // placement
    else
      change = -(capital / 1000 * mx.Range(10, 30));  // buy-back
    // Capital is rounded toward zero to a multiple of 10000. 50,000,000 with a 20% bonus gives
    // 60,000,000.
    capital = (capital + change) / 10000 * 10000;
  }
  // Symbols whose hash divides by 7 get one more row with a null capital, which GetInt64 and
  // IsNull report as missing.
  if (hash % 7 == 0) {
    Json::Value row(Json::arrayValue);
    row.append(symbol);
    row.append(DateText(2026, 3, 31));
    row.append(Json::Value());
    rows.append(row);
  }
  return rows;
}

void Answer(const std::string& query, TavCommandReply& reply) {
  std::string q = Quillon::Text::Trim(query);
  size_t mark = q.find('?');
  std::string dataset = q.substr(0, mark);
  std::map<std::string, std::string> params;
  if (mark != std::string::npos) {
    std::string rest = q.substr(mark + 1);
    size_t pos = 0;
    // The query has the form "dataset?k=v&k=v". Parts without '=' are ignored, and a repeated key
    // keeps its last value.
    while (pos <= rest.size()) {
      size_t amp = rest.find('&', pos);
      std::string part = rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
      size_t eq = part.find('=');
      if (eq != std::string::npos) params[part.substr(0, eq)] = Quillon::Text::Trim(part.substr(eq + 1));
      if (amp == std::string::npos) break;
      pos = amp + 1;
    }
  }
  auto code = params.find("seccode");
  // Only the capital dataset with a non-empty seccode is answered, for example
  // "capital?seccode=X1"; anything else gets a bad-query reply.
  if (dataset != "capital" || code == params.end() || code->second.empty()) {
    reply.status = TAV_STATUS_BAD_QUERY;
    reply.error = "bad query: " + q;
    return;
  }
  IQuotesData* quotes = HQInterface::GetInstance()->GetQuotesData();
  if (!quotes) {
    reply.status = TAV_STATUS_NO_QUOTE_TABLES;
    reply.error = "no quote tables";
    return;
  }
  const tagStockIndex* s = quotes->GetIndex(code->second);
  if (!s) {
    reply.status = TAV_STATUS_UNKNOWN_SECURITY;
    reply.error = "unknown security: " + code->second;
    return;
  }
  Json::Value doc(Json::objectValue);
  Json::Value fields(Json::arrayValue);
  fields.append("seccode");
  fields.append("date");
  fields.append("capital");
  doc["fields"] = fields;
  doc["rows"] = CapitalRows(*s);
  reply.status = TAV_STATUS_OK;
  // The data is compact JSON in the same fields/rows shape that TavRecordSet::LoadText reads.
  reply.data = Quillon::JsonText::CompactAscii(doc);
}

// The replies wait here between the query and the message handler that takes them.
std::mutex g_replyMutex;  // guards g_replies and g_nextQuery
std::map<int, std::shared_ptr<TavCommandReply>> g_replies;
int g_nextQuery = 0;

}  // namespace

// ---- the query ----

int TavCommandQuery(HWND hwnd, UINT command, const SysKit_keyvar* config, int timeoutMs) {
  (void)timeoutMs;  // answered at once; see the header
  // Zero means failure: there is no config or the window is gone. The reply is computed at once,
  // before any message is posted.
  if (!config || !IsWindow(hwnd)) return 0;
  auto reply = std::make_shared<TavCommandReply>();
  reply->command = command;
  if (command == TAV_COMMAND_HISTORY_CAPITAL) {
    Answer(config->GetKey(kTavQuerySection, kTavQueryKey), *reply);
  } else {
    reply->status = TAV_STATUS_UNKNOWN_COMMAND;
    reply->error = Quillon::Text::Format("unknown command 0x%X", command);
  }
  int id;
  {
    std::lock_guard<std::mutex> lock(g_replyMutex);
    // Ids start at 1, so they never clash with the 0 failure value.
    id = ++g_nextQuery;
    reply->queryId = id;
    g_replies[id] = reply;
  }
  // The reply is stored before posting so the handler can always find it. If posting fails, it is
  // removed and 0 is returned.
  if (!PostMessage(hwnd, WM_TAVCOMMAND_REPLY, (WPARAM)command, (LPARAM)id)) {
    std::lock_guard<std::mutex> lock(g_replyMutex);
    g_replies.erase(id);
    return 0;
  }
  return id;
}

namespace Quillon {
namespace Host {

// Taking removes the reply, so a second take of the same id returns null.
std::shared_ptr<TavCommandReply> TakeCommandReply(int queryId) {
  std::lock_guard<std::mutex> lock(g_replyMutex);
  auto it = g_replies.find(queryId);
  if (it == g_replies.end()) return nullptr;
  auto reply = it->second;
  g_replies.erase(it);
  return reply;
}

int DispatchCommandReply(WPARAM wParam, LPARAM lParam) {
  auto reply = TakeCommandReply((int)lParam);
  if (!reply) return 0;
  // Both the message's command and the stored reply must be history capital. The shared_ptr keeps
  // the reply alive through RecvHistory.
  if ((UINT)wParam != TAV_COMMAND_HISTORY_CAPITAL || reply->command != TAV_COMMAND_HISTORY_CAPITAL) return 0;
  IGlobalStockHistoryData* history = HQInterface::GetInstance()->GetGlobalStockHistoryData();
  return history ? history->RecvHistory(reply.get()) : 0;
}

}  // namespace Host
}  // namespace Quillon
