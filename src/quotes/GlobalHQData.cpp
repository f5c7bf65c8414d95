/*
 * Keeps the module's quote context and writes it back to the edition configuration file. LoadAll
 * runs the loaders in order: a default security order built from every market table of the host
 * quotes data, the valid average-price indicator ids from a per-account file, the portfolio id and
 * name, and the last security per (market, kind). Only then does it arm saving, so the destructor
 * calls Save only after a full load. SetStock goes through Remember to update the current security
 * and the per-market map that GetLastStock and Save read. Step tries the custom order before the
 * default orders when stepping to the next or previous security.
 */
#include "quotes/GlobalHQData.h"

#include "host/Environment.h"
#include "host/Log.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "quotes/WorkspaceLookup.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Cut lengths applied with CutChars: the portfolio id when it is set, and the per-market stock key
// when it is read at load.
constexpr size_t kMaxPortfolioIdChars = 63;
constexpr size_t kMaxStockKeyChars = 15;
// Posted to all windows by UpdateWorkspaceHQData.
constexpr UINT kMsgWorkspaceStockChanged = 25856;
constexpr UINT kMsgWorkspaceQuotesReset = 26102;
constexpr int kKindQuoteFree = 3;  // workspaces that do not follow the current security

// GetMarketSuffix indexes this table and checks against the same count of 15, so the two must
// change together.
const IGlobalHQData::MarketSuffix kSuffixes[15] = {
    {"sh", 0},   {"sz", 0},   {"st", 0},   {"of", 0},  {"us", 0}, {"hk", 0}, {"fe", 0}, {"ib", 0},
    {"cf", 101}, {"sh", 102}, {"dc", 101}, {"cz", 99}, {"mi", 0}, {"ci", 0}, {"gd", 0},
};

// Set by GetInstance and cleared by the destructor, so Existing returns null before the first
// GetInstance.
GlobalHQData*& InstancePtr() {
  static GlobalHQData* p = nullptr;
  return p;
}

// May be null; every caller here returns early when it is.
IQuotesData* Quotes() { return HQInterface::GetInstance()->GetQuotesData(); }

utility::string_t ConfigPath() { return Quillon::Path::Make(Config::kVerdanConfig, __main_home__.c_str()); }

}  // namespace

// LoadLastStocks reads these rows in order, and each row's code is the fallback when the
// configuration has no known code for that key.
const std::vector<GlobalHQData::DefaultStock>& GlobalHQData::DefaultStocks() {
  static const std::vector<DefaultStock> table = {
      {2, 1, "600030.sh"}, {2, 2, "000001.sh"}, {2, 3, "019536.sh"}, {2, 4, "512610.sh"}, {2, 0, "600030.sh"},
      {3, 1, "00001.hk"},  {3, 2, "HSI.hk"},    {3, 0, "00001.hk"},  {0, 5, "USDCNY.fe"}, {0, 2, "000001.sh"},
      {0, 1, "600030.sh"}, {0, 3, "019536.sh"}, {0, 4, "512610.sh"}, {0, 0, "600030.sh"},
  };
  return table;
}

GlobalHQData* GlobalHQData::GetInstance() {
  // Lives until the library unloads; its destructor saves the configuration.
  static GlobalHQData instance;
  // Assigned on every call; this is the only place that sets the pointer Existing returns.
  InstancePtr() = &instance;
  return &instance;
}

GlobalHQData* GlobalHQData::Existing() { return InstancePtr(); }

GlobalHQData::~GlobalHQData() {
  // Cleared only when it points here, so destroying any other GlobalHQData leaves the pointer
  // alone.
  if (InstancePtr() == this) InstancePtr() = nullptr;
  // saveOnDestroy_ is set only by LoadAll or SetSaveOnDestroy.
  if (saveOnDestroy_) Save();
}

void GlobalHQData::LoadDefaltStockOrder() {
  IQuotesData* quotes = Quotes();
  if (!quotes) return;
  // Each call appends one more order, and Step tries the orders in the order they were added.
  auto order = std::make_shared<StockOrder>();
  for (int m = 0; m < quotes->GetMarketCount(); ++m)
    for (const tagStockIndex& s : quotes->GetMarketTable(m)) order->AddStock(s);
  defaultOrders_.push_back(order);
  TavChartLog::LogNormal("[GlobalHQData::LoadDefaltStockOrder] Count=%d", order->GetCount());
}

void GlobalHQData::LoadValidAvgPriceIndex() {
  std::string text;
  if (!Quillon::Path::ReadFile(
          Quillon::Path::Make(Config::kValidAvgPriceIndex, __main_home__.c_str(), __logon_account__.c_str()), text) ||
      text.empty())
    return;
  size_t start = 0;
  // The loop splits on '\r' and trims CR/LF. For example, "12\r\n34" gives "12", then "\n34"
  // trimmed to "34". The <= lets a final piece after the last '\r' be read, and the loop ends once
  // start passes the size.
  while (start <= text.size()) {
    size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = Quillon::Text::Trim(text.substr(start, end - start), "\r\n");
    // strtol gives 0 for a piece with no leading digits, so such a line adds the id 0.
    if (!piece.empty()) validAvgPrice_.insert((int32_t)strtol(piece.c_str(), nullptr, 10));
    start = end + 1;
  }
}

void GlobalHQData::LoadPortfolio() {
  utility::string_t path = ConfigPath();
  utility::string_t def = Quillon::Text::Format(Config::kDefaultPortfolioId, __logon_account__.c_str());
  utility::string_t id = GetPrivateProfileString(Config::kSectionPortfolio, Config::kKeyPortfolioId, def, path);
  SetPortfolioID(id);
  // portfolioId_ is already cut to 63 chars here, so the name defaults to the cut id.
  SetPortfolioName(GetPrivateProfileString(Config::kSectionPortfolio, Config::kKeyPortfolioName, portfolioId_, path));
}

void GlobalHQData::LoadLastStocks() {
  IQuotesData* quotes = Quotes();
  if (!quotes) return;
  utility::string_t path = ConfigPath();
  for (const DefaultStock& row : DefaultStocks()) {
    std::string key = Quillon::Text::Format(Config::kKeyStockPerMarket, "Name", row.market, row.kind);
    key = Quillon::Text::CutChars(key, kMaxStockKeyChars);
    utility::string_t code = GetPrivateProfileString(Config::kSectionStock, key, "", path);
    // An unknown configured code falls back to the row's default code.
    const tagStockIndex* s = code.empty() ? nullptr : quotes->GetIndex(code);
    if (!s) s = quotes->GetIndex(row.code);
    // If neither code is known, a zeroed record is stored, so GetLastStock finds an entry for
    // every default (market, kind).
    tagStockIndex rec{};
    if (s) rec = *s;
    lastStocks_[{row.market, row.kind}] = rec;
  }
  utility::string_t name =
      GetPrivateProfileString(Config::kSectionStock, Config::kKeyStockName, Config::kDefaultStock, path);
  // When the name is unknown, current_ keeps its previous value, which is the zeroed record on a
  // first load.
  if (const tagStockIndex* s = quotes->GetIndex(name)) current_ = *s;
}

void GlobalHQData::LoadAll() {
  LoadDefaltStockOrder();
  LoadValidAvgPriceIndex();
  LoadPortfolio();
  LoadLastStocks();
  // Armed last, so a context whose loading threw part-way never saves.
  saveOnDestroy_ = true;
}

bool GlobalHQData::Save() const {
  Quillon::Host::ProfileBatch batch(ConfigPath());
  // An empty id or name is not written, which leaves the file's earlier value in place.
  if (!portfolioId_.empty()) batch.Set(Config::kSectionPortfolio, Config::kKeyPortfolioId, portfolioId_);
  if (!portfolioName_.empty()) batch.Set(Config::kSectionPortfolio, Config::kKeyPortfolioName, portfolioName_);
  for (const auto& e : lastStocks_) {
    std::string key = Quillon::Text::Format(Config::kKeyStockPerMarket, "Name", e.first.first, e.first.second);
    batch.Set(Config::kSectionStock, key,
              Quillon::Text::Format("%s.%s", e.second.Code().c_str(), e.second.Suffix().c_str()));
  }
  batch.Set(Config::kSectionStock, Config::kKeyStockName,
            Quillon::Text::Format("%s.%s", current_.Code().c_str(), current_.Suffix().c_str()));
  return batch.Commit();
}

// current_ always changes. The map changes only when GetStockAttribute succeeds: for example,
// market 2 and kind 3 update both {2,3} and {2,0}.
void GlobalHQData::Remember(const tagStockIndex& stock) {
  current_ = stock;
  int market = 0, kind = 0;
  if (!GetStockAttribute(&stock, &market, &kind)) return;
  lastStocks_[{market, kind}] = stock;
  lastStocks_[{market, 0}] = stock;
}

int GlobalHQData::SetStock(const utility::string_t& className, const utility::string_t& moduleName,
                           const utility::string_t& symbol) {
  IQuotesData* quotes = Quotes();
  if (!quotes) return 0;
  TavChartLog::LogNormal("[GlobalHQData::SetStock] ClassName=%s,ModuleName=%s,Symbol=%s", className.c_str(),
                         moduleName.c_str(), symbol.c_str());
  const tagStockIndex* s = quotes->GetIndex(symbol);
  if (!s) return 0;
  Remember(*s);
  return 1;
}

int GlobalHQData::SetStock(const utility::string_t& className, const utility::string_t& moduleName,
                           const tagStockIndex& stock) {
  TavChartLog::LogNormal("[GlobalHQData::SetStock] ClassName=%s,ModuleName=%s,symbol=%s,market=%d", className.c_str(),
                         moduleName.c_str(), stock.Code().c_str(), (int)stock.market);
  Remember(stock);
  return 1;
}

const tagStockIndex* GlobalHQData::GetLastStock(const utility::string_t&, const utility::string_t&, int market,
                                                int kind) {
  // The class and module names are ignored; the lookup is by (market, kind) only.
  auto it = lastStocks_.find({market, kind});
  return it == lastStocks_.end() ? nullptr : &it->second;
}

const tagStockIndex* GlobalHQData::GetStock(const utility::string_t& className, const utility::string_t& moduleName) {
  TavChartLog::LogNormal("[GlobalHQData::GetStock] ClassName=%s,ModuleName=%s,symbol=%s,market=%d", className.c_str(),
                         moduleName.c_str(), current_.Code().c_str(), (int)current_.market);
  return &current_;
}

void GlobalHQData::SetPortfolioID(const utility::string_t& id) {
  portfolioId_ = Quillon::Text::CutChars(id, kMaxPortfolioIdChars);
  g_ORBEnvirormentVariables.AddVariables(Config::kEnvPortId, portfolioId_);
  g_ORBEnvirormentVariables.AddVariables(Config::kEnvSysPort, portfolioId_);
}

void GlobalHQData::SetPortfolioName(const utility::string_t& name) {
  portfolioName_ = name;
  g_ORBEnvirormentVariables.AddVariables(Config::kEnvPortName, portfolioName_);
}

BOOL GlobalHQData::Step(const tagStockIndex& stock, int& orderId, tagStockIndex& out, bool next) {
  auto ask = [&](const StockOrder& o) { return next ? o.GetNextStock(stock, out) : o.GetPrevStock(stock, out); };
  // A positive orderId first asks the order with that id. If that order is missing or gives no
  // answer, the custom order and then the default orders are tried, and the id of the order that
  // answers is written back.
  if (orderId > 0) {
    if (customOrder_ && customOrder_->GetID() == orderId && ask(*customOrder_)) return TRUE;
    for (auto& o : defaultOrders_)
      if (o->GetID() == orderId && ask(*o)) return TRUE;
  }
  if (customOrder_ && ask(*customOrder_)) {
    orderId = customOrder_->GetID();
    return TRUE;
  }
  for (auto& o : defaultOrders_) {
    if (ask(*o)) {
      orderId = o->GetID();
      return TRUE;
    }
  }
  return FALSE;
}

BOOL GlobalHQData::GetNextStock(const tagStockIndex& stock, int& orderId, tagStockIndex& next) {
  return Step(stock, orderId, next, true);
}

BOOL GlobalHQData::GetPrevStock(const tagStockIndex& stock, int& orderId, tagStockIndex& prev) {
  return Step(stock, orderId, prev, false);
}

int GlobalHQData::UpdateWorkspaceHQData(const utility::string_t& workspace, HWND hwnd, WPARAM wp, LPARAM lp) {
  if (workspace.empty() || !hwnd) return 0;
  utility::string_t name = StripMenuNumberPrefix(workspace);
  // A negative kind means an unknown workspace, and the call returns 0 without posting.
  int kind = LookUpWorkspaceKind(name);
  if (kind < 0) return 0;
  if (kind == kKindQuoteFree) {
    postmessage_allwindow(hwnd, kMsgWorkspaceQuotesReset, 0, 0);
    return 1;
  }
  IQuotesData* quotes = Quotes();
  if (!quotes) return 0;
  // The stock-changed message is posted only when the current security is still in the quotes data
  // or a portfolio id is set; the call returns 1 either way.
  bool known = current_.IsPresent() && quotes->GetIndexByID(current_.id) != nullptr;
  if (known || !portfolioId_.empty()) {
    TavChartLog::LogNormal("[GlobalHQData::UpdateWorkspaceHQData] Workspace=%s,Symbol=%s,Market=%d,PortfolioID=%s",
                           name.c_str(), current_.Code().c_str(), (int)current_.market, portfolioId_.c_str());
    postmessage_allwindow(hwnd, kMsgWorkspaceStockChanged, wp, lp);
  }
  return 1;
}

const IGlobalHQData::MarketSuffix* GlobalHQData::GetMarketSuffix(int index, int selector) {
  // Only selector 0 is served.
  if (selector != 0 || index < 0 || index >= 15) return nullptr;
  return &kSuffixes[index];
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
