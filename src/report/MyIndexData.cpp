/*
 * Holds the user's indicator sets in one store for the whole module. BuildRequest posts the user
 * id to the plan path, and the text reply is parsed as JSON and passed to ParseReply. ParseReply
 * builds a new list, swaps it into items_ under the mutex, counts the download and posts
 * kMsgMyIndexRefreshed to every registered panel. Readers get shared pointers to const items, so a
 * list they already hold stays valid after the store is replaced. A namespace-scope object
 * installs the startup download hook and the plan-existence lookup used by the report panel.
 */
#include "report/MyIndexData.h"

#include "frame/FrameMenu.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/StartupHooks.h"
#include "net/NetRequest.h"
#include "report/ORBReportData.h"
#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace ReportMyIndex {

namespace {

constexpr const char* kTag = "[MyIndexData::DownloadData]";

bool IsText(const Json::Value& v, const char* key) { return v.isObject() && v.isMember(key) && v[key].isString(); }

// The decimal number at the start of a text ("2019-12-31" -> 2019).
int32_t LeadingDecimal(const Json::Value& v) {
  if (!v.isString()) return 0;
  const std::string s = v.asString();
  size_t i = 0;
  bool negative = false;
  // At most one sign is read. For example "-12ab" gives -12, and text that starts with no digit
  // gives 0.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int64_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    // The value is clamped as soon as it passes the int32 range. For example "99999999999" stops
    // after ten digits and gives INT32_MAX.
    if (n > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
  }
  return (int32_t)(negative ? -n : n);
}

bool ParseIndicator(const Json::Value& v, ReportIndexData& out) {
  // An indicator without a text guid and a text name is dropped from its set.
  if (!IsText(v, "guid") || !IsText(v, "name")) return false;
  out.guid = v["guid"].asString();
  out.name = v["name"].asString();
  if (IsText(v, "returntype")) out.returntype = v["returntype"].asString();
  // When returntype is absent, the value type is derived from an empty return type.
  out.valuetype = TreeIndexData::ReportNodeData::ValueTypeOf(out.returntype);
  const Json::Value& query = v["query"];
  if (query.isArray())
    for (const Json::Value& q : query) {
      if (!IsText(q, "field")) continue;
      const utility::string_t field = q["field"].asString();
      out.AddParameter(field);
      // The value, when it is given, is written to the last element of parameters.
      if (IsText(q, "value")) out.parameters.back().value = q["value"].asString();
    }
  return true;
}

}  // namespace

MyIndexData& MyIndexData::GetInstance() {
  static MyIndexData instance;
  return instance;
}

bool MyIndexData::ParseReply(const Json::Value& reply) {
  if (!reply.isObject()) return false;
  // A missing code is accepted, and so are a numeric 0 or the text "0". Any other code, such as 1
  // or "x", returns false and leaves the store as it was.
  if (reply.isMember("code") && !(reply["code"].isNumeric() && reply["code"].asDouble() == 0) &&
      !(reply["code"].isString() && reply["code"].asString() == "0"))
    return false;
  const Json::Value& sets = reply["myindex"];
  if (!sets.isArray()) return false;
  std::vector<MyIndexItemPtr> items;
  for (const Json::Value& s : sets) {
    // A set is skipped when it has no text name, a missing or null date, or a non-array index.
    if (!IsText(s, "name") || !s.isMember("date") || s["date"].isNull() || !s["index"].isArray()) continue;
    auto item = std::make_shared<MyIndexItem>();
    item->name = s["name"].asString();
    if (IsText(s, "market")) item->market = s["market"].asString();
    // A number date must be a 32-bit integer: any other number refuses this set
    // alone (the others are kept).
    const Json::Value& date = s["date"];
    // For example, 20191231 is used as it is, 3000000000 or 2019.5 refuses the set, and the text
    // "2019-12-31" becomes 2019.
    if (date.isNumeric() && !date.isInt()) {
      TavChartLog::LogWarning("%s set %s refused: date %s out of range", kTag, s["name"].asString().c_str(),
                              date.asString().c_str());
      continue;
    }
    // A date that is neither a number nor a text, such as true, becomes 0.
    item->date = date.isInt() ? date.asInt() : LeadingDecimal(date);
    for (const Json::Value& i : s["index"]) {
      ReportIndexData index;
      if (ParseIndicator(i, index)) item->indicators.push_back(std::move(index));
    }
    items.push_back(item);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The old list is swapped out under the lock and released when this function returns. Panels
    // that copied items keep them.
    items_.swap(items);
    // Counts successful replies so that DownloadDataAndWait can tell whether its own request
    // replaced the store.
    ++downloads_;
  }
  // Called after the lock is released, because NotifyPanels takes the same mutex.
  NotifyPanels();
  return true;
}

Net::Request MyIndexData::BuildRequest() {
  Net::Request r;
  r.tag = kTag;
  r.baseUrl = FrameMenu::GetInstance().GetApiBase();
  r.path = kGetPlanPath;
  r.method = Net::Method::PostText;
  r.body["userid"] = __logon_account__;
  // An unparsable reply is only logged, and the store and the download count stay unchanged.
  r.onText = [this](const std::string& text) {
    TavChartLog::LogNormal("[MyIndexData::DownloadData] data:\r\n%s", text.c_str());
    Json::Value reply;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(b.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &reply, &errors)) {
      TavChartLog::LogWarning("%s bad reply: %s", kTag, errors.c_str());
      return;
    }
    ParseReply(reply);
  };
  return r;
}

void MyIndexData::DownloadData() { Net::SendAsync(BuildRequest()); }

bool MyIndexData::DownloadDataAndWait() {
  const int before = GetDownloadCount();
  Net::SendAndWait(BuildRequest());
  // A failed request, or a reply that ParseReply refuses, leaves the count unchanged and gives
  // false.
  return GetDownloadCount() != before;
}

std::vector<MyIndexItemPtr> MyIndexData::GetItems(const utility::string_t& market) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<MyIndexItemPtr> out;
  for (const MyIndexItemPtr& item : items_)
    if (Text::EqualsNoCase(item->market, market)) out.push_back(item);
  return out;
}

MyIndexItemPtr MyIndexData::Find(const utility::string_t& name, const utility::string_t& market) const {
  // Searches a copy of the market's sets, so the lock is not held while comparing. The first set
  // whose name matches exactly (with case) is returned.
  for (const MyIndexItemPtr& item : GetItems(market))
    if (item->name == name) return item;
  return nullptr;
}

int MyIndexData::GetDownloadCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return downloads_;
}

// Neither the download count nor the panels are updated here.
void MyIndexData::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  items_.clear();
}

void MyIndexData::RegisterPanel(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  panels_.insert(hwnd);
}

void MyIndexData::UnregisterPanel(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  panels_.erase(hwnd);
}

void MyIndexData::NotifyPanels() {
  std::set<HWND> panels;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The panel set is copied under the lock so that posting happens without holding it.
    panels = panels_;
  }
  for (HWND h : panels) ::PostMessage(h, kMsgMyIndexRefreshed, 0, 0);
}

namespace {
// Its constructor runs during static initialisation of the module and installs both hooks before
// any startup hook fires.
struct InstallMyIndexHooks {
  InstallMyIndexHooks() {
    SetStartupHook(StartupHook::DownloadMyIndexPlans, [] { MyIndexData::GetInstance().DownloadData(); });
    ORBReportData::SetPlanExistsLookup([](const utility::string_t& name, const utility::string_t& market) {
      return MyIndexData::GetInstance().Exists(name, market);
    });
  }
} g_installMyIndexHooks;
}  // namespace

}  // namespace ReportMyIndex
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
