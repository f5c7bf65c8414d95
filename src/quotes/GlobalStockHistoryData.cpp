/*
 * Keeps one shared map from security id to a history object and fills it through the host's
 * command query. AddHistory creates the entry for a security once and sends the query at once.
 * RecvHistory later matches the reply to that entry by security code and stores the dated capital
 * rows in it. LoadTemplate has to succeed before any query is sent, because RequestHistory sends
 * nothing while the template is empty.
 */
#include "quotes/GlobalStockHistoryData.h"

#include <vector>

#include "host/Log.h"
#include "host/Module.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
constexpr int kHistoryQueryTimeoutMs = 10000;
// Every occurrence of this marker in the template is replaced by the security's symbol.
constexpr const char* kCodePlaceholder = "@seccode@";
}  // namespace

GlobalStockHistoryData* GlobalStockHistoryData::GetInstance() {
  static GlobalStockHistoryData instance;
  return &instance;
}

bool GlobalStockHistoryData::LoadTemplate(const std::string& path) {
  std::string text;
  if (!Quillon::Path::ReadFile(path, text)) return false;
  template_ = Quillon::Text::Trim(text, "\r\n");
  return true;
}

std::shared_ptr<HistoryStockData> GlobalStockHistoryData::GetHistory(const tagStockIndex& stock) {
  auto it = history_.find(stock.id);
  return it == history_.end() ? nullptr : it->second;
}

int GlobalStockHistoryData::AddHistory(const tagStockIndex& stock) {
  // A missing security, or one already in the map, gives 0 with no new request.
  if (!stock.IsPresent() || history_.count(stock.id)) return 0;
  // The entry is created before the request because RecvHistory drops replies for ids that are not
  // in the map.
  history_[stock.id] = std::make_shared<HistoryStockData>(stock.Code());
  RequestHistory(stock);
  return 1;
}

int GlobalStockHistoryData::RequestHistory(const tagStockIndex& stock) {
  // With no template loaded nothing is sent and this returns 0, while AddHistory still keeps the
  // empty entry and returns 1.
  if (!stock.IsPresent() || template_.empty()) return 0;
  SysKit_keyvar config;
  // The code with its suffix: a bare code can name two securities ("000001" index and stock).
  config.SetKey(kTavQuerySection, kTavQueryKey, Quillon::Text::ReplaceAll(template_, kCodePlaceholder, stock.Symbol()));
  VDALCodeReplaceORBParam(&config);
  TavCommandQuery(Quillon::Host::GetMainFrameWindow(), TAV_COMMAND_HISTORY_CAPITAL, &config, kHistoryQueryTimeoutMs);
  return 1;
}

int GlobalStockHistoryData::RecvHistory(const TavCommandReply* reply) {
  if (!reply || reply->status != 0) return 0;
  TavRecordSet rs;
  if (!rs.Load(*reply)) return 0;
  if (!rs.HasField("seccode") || !rs.HasField("date") || !rs.HasField("capital") || rs.GetRowCount() < 1) return 0;
  // The security is taken from row 0's seccode, and all rows are stored under that one security.
  const tagStockIndex* stock = HQInterface::GetInstance()->GetStock(rs.GetString(0, "seccode"));
  if (!stock || !stock->IsPresent()) return 0;
  auto it = history_.find(stock->id);
  if (it == history_.end()) return 0;
  std::vector<tagHistoryCapital> days;
  for (int row = 0; row < rs.GetRowCount(); ++row) {
    // Rows with a null or unreadable date or capital are skipped. If every row is skipped, the
    // history is set to zero days.
    if (rs.IsNull(row, "date") || rs.IsNull(row, "capital")) continue;
    tagHistoryCapital day;
    int32_t date = 0;
    int64_t capital = 0;
    if (!rs.GetDate(row, "date", &date) || !rs.GetInt64(row, "capital", &capital)) continue;
    day.date = date;
    day.capital = capital;
    days.push_back(day);
  }
  it->second->SetHistoryCapitalData(days.data(), (int)days.size());
  return 1;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
