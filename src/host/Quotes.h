// The host quote layer: security records, the 15 market tables, security orders
// and stock lists, history capital objects, the quote interface that carries the
// module's global providers, and the command query through which a provider asks
// the host for history data.
//
// Everything here is used on the user-interface thread, except TavCommandQuery's
// reply store, which is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/MessageData.h"
#include "host/QuoteResource.h"
#include "host/Securities.h"
#include "host/Types.h"

// ---------------------------------------------------------------------------
// Security record: copied as a whole (140 bytes). A zeroed record is "no security".
struct tagStockIndex {
  uint8_t market;      // market number: the market table 0..14 holding the security
  uint8_t attrMarket;  // quote market (Quillon::Host::QuoteMarket)
  uint8_t attrKind;    // kind (Quillon::Host::SecurityKind), 0 when unclassified
  uint8_t present;     // 1 when the record names a security of the quote tables
  int32_t id;          // security identifier, unique, > 0
  char code[24];       // code without the market suffix, NUL-terminated UTF-8
  char suffix[4];      // market suffix ("sh"), NUL-terminated
  char name[104];      // display name, NUL-terminated UTF-8

  bool IsPresent() const { return present != 0; }
  utility::string_t Code() const { return std::string(code, strnlen_(code, sizeof code)); }
  utility::string_t Suffix() const { return std::string(suffix, strnlen_(suffix, sizeof suffix)); }
  utility::string_t Name() const { return std::string(name, strnlen_(name, sizeof name)); }
  // "600000.sh"; empty for a record without code.
  utility::string_t Symbol() const {
    std::string c = Code();
    return c.empty() ? c : c + "." + Suffix();
  }

 private:
  static size_t strnlen_(const char* s, size_t n) {
    size_t i = 0;
    while (i < n && s[i]) ++i;
    return i;
  }
};
static_assert(sizeof(tagStockIndex) == 140, "quote records are 140 bytes");
static_assert(std::is_trivially_copyable<tagStockIndex>::value, "quote records are copied as a whole");
static_assert(std::is_standard_layout<tagStockIndex>::value && offsetof(tagStockIndex, market) == 0,
              "the market number is the first byte");

// Market and kind of a security; FALSE for a missing or absent record and for a
// security the host does not classify (kind 0).
BOOL GetStockAttribute(const tagStockIndex* stock, int* market, int* kind);

// ---------------------------------------------------------------------------
// The quote tables: 15 market tables, each in the order of the securities file.
class IQuotesData {
 public:
  virtual ~IQuotesData() = default;
  virtual int GetMarketCount() const = 0;  // 15
  // The table of a market number; an empty table for a number out of range.
  virtual const std::vector<tagStockIndex>& GetMarketTable(int market) const = 0;
  // A security by code with suffix ("600000.sh"), or by bare code ("600000": the
  // first match in table order). Null when unknown.
  virtual const tagStockIndex* GetIndex(const utility::string_t& code) const = 0;
  virtual const tagStockIndex* GetIndexByID(int32_t id) const = 0;
  virtual int GetStockCount() const = 0;
};

// ---------------------------------------------------------------------------
// An ordered list of securities for next/previous stepping. Shared by reference
// count (std::shared_ptr); each order has a process-unique id > 0.
class StockOrder {
 public:
  StockOrder();
  int GetID() const { return id_; }
  // Appends a present security; FALSE for an absent record or one already in the order.
  BOOL AddStock(const tagStockIndex& stock);
  int GetCount() const { return (int)stocks_.size(); }
  const tagStockIndex* GetStock(int index) const;
  // Position of the security (matched by identifier), -1 when not in the order.
  int Find(const tagStockIndex& stock) const;
  // The security after (before) the given one; the order wraps around at its ends.
  // FALSE when the security is not in the order or is its only member.
  BOOL GetNextStock(const tagStockIndex& stock, tagStockIndex& next) const;
  BOOL GetPrevStock(const tagStockIndex& stock, tagStockIndex& prev) const;
  void Clear();

 private:
  BOOL Step(const tagStockIndex& stock, int delta, tagStockIndex& out) const;
  int id_;
  std::vector<tagStockIndex> stocks_;
  std::unordered_map<int32_t, int> positions_;
};

namespace HQ {

// A block of securities handed between panels: the list's own code and name, its
// securities (code with suffix and display name, in the order added) and named
// text values.
class StockList {
 public:
  int GetCount() const { return (int)stocks_.size(); }
  // Code of the security at index ("600000.sh"); empty out of range.
  utility::string_t GetStock(int index) const;
  // Name given with the security; empty out of range or when none was given.
  utility::string_t GetStockName(int index) const;
  const utility::string_t& GetCode() const { return code_; }
  void SetCode(const utility::string_t& code) { code_ = code; }
  const utility::string_t& GetName() const { return name_; }
  void SetName(const utility::string_t& name) { name_ = name; }
  void AddStock(const utility::string_t& code, const utility::string_t& name = utility::string_t());
  void ClearStock() { stocks_.clear(); }
  // Further values carried with the list ("industry", "cid", ...).
  void SetValue(const utility::string_t& key, const utility::string_t& value) { values_[key] = value; }
  utility::string_t GetValue(const utility::string_t& key) const;

 private:
  utility::string_t code_;
  utility::string_t name_;
  std::vector<std::pair<utility::string_t, utility::string_t>> stocks_;
  std::map<utility::string_t, utility::string_t> values_;
};

}  // namespace HQ

// ---------------------------------------------------------------------------
// History capital of one security. Day records travel packed, 12 bytes each:
// date as yyyymmdd, then the capital.
#pragma pack(push, 1)
struct tagHistoryCapital {
  int32_t date;
  int64_t capital;
};
#pragma pack(pop)
static_assert(sizeof(tagHistoryCapital) == 12, "history records are 12 bytes");
static_assert(offsetof(tagHistoryCapital, capital) == 4, "capital follows the date");

class HistoryStockData {
 public:
  explicit HistoryStockData(const utility::string_t& name) : name_(name) {}
  const utility::string_t& GetName() const { return name_; }
  // Replaces the series with count records (copied and put in date order).
  // Returns the number kept; a null array or negative count clears it.
  int SetHistoryCapitalData(const tagHistoryCapital* data, int count);
  int GetCount() const { return (int)items_.size(); }
  BOOL GetItem(int index, int32_t* date, int64_t* capital) const;
  // Capital in force on a day: the last record dated on or before it; 0 before the first.
  int64_t GetCapital(int32_t yyyymmdd) const;

 private:
  struct Item {
    int32_t date;
    int64_t capital;
  };
  utility::string_t name_;
  std::vector<Item> items_;
};

// ---------------------------------------------------------------------------
// Replies to command queries (TavCommandQuery below).
struct TavCommandReply {
  int queryId = 0;
  UINT command = 0;
  int status = 0;     // 0 success; see TavCommandStatus
  std::string data;   // record set document on success
  std::string error;  // what went wrong otherwise
};

// A table of named fields and rows, loaded from a reply. Cells are null, integers,
// floating-point numbers or texts.
class TavRecordSet {
 public:
  // Loads the reply's record set; FALSE (and an empty set) for a malformed one.
  BOOL Load(const TavCommandReply& reply) { return LoadText(reply.data); }
  // The document: {"fields":["seccode",...],"rows":[["600000.sh",...],...]};
  // a row shorter than the fields has null cells at its end.
  BOOL LoadText(const std::string& text);

  int GetFieldCount() const { return (int)fields_.size(); }
  const utility::string_t& GetFieldName(int field) const;
  int GetFieldIndex(const utility::string_t& name) const;  // -1 when there is none
  bool HasField(const utility::string_t& name) const { return GetFieldIndex(name) >= 0; }
  int GetRowCount() const { return (int)rows_.size(); }

  // Missing rows, fields and null cells are null.
  bool IsNull(int row, const utility::string_t& field) const;
  // Text of a text or number cell; empty for null.
  utility::string_t GetString(int row, const utility::string_t& field) const;
  // Integer value of a number cell (rounded) or of a text holding an integer.
  bool GetInt64(int row, const utility::string_t& field, int64_t* value) const;
  bool GetDouble(int row, const utility::string_t& field, double* value) const;
  // A date cell ("2024-03-15", "2024/03/15", "20240315" or the number 20240315)
  // as yyyymmdd; false for null or anything that is not a calendar date.
  bool GetDate(int row, const utility::string_t& field, int32_t* yyyymmdd) const;

 private:
  struct Cell {
    enum Type { Null, Int, Real, Text } type = Null;
    int64_t i = 0;
    double d = 0;
    std::string s;
  };
  const Cell* At(int row, const utility::string_t& field) const;
  std::vector<utility::string_t> fields_;
  std::vector<std::vector<Cell>> rows_;
};

// Commands of TavCommandQuery.
enum : UINT { TAV_COMMAND_HISTORY_CAPITAL = 0x10010 };
enum TavCommandStatus : int {
  TAV_STATUS_OK = 0,
  TAV_STATUS_UNKNOWN_COMMAND = 1,
  TAV_STATUS_BAD_QUERY = 2,
  TAV_STATUS_UNKNOWN_SECURITY = 3,
  TAV_STATUS_NO_QUOTE_TABLES = 4,
};
// Posted to the query's window with the reply: wParam = command, lParam = query id.
enum : UINT { WM_TAVCOMMAND_REPLY = 0x7F10 };

// Section and key of the query text in a network configuration.
constexpr const char* kTavQuerySection = "!";
constexpr const char* kTavQueryKey = "@";

// Replaces the host parameters in the query text ("!"/"@") of a network
// configuration: every "@@Name" that names a variable of the host environment
// store becomes its value (the longest such name wins; values are not scanned
// again). FALSE for a null configuration.
BOOL VDALCodeReplaceORBParam(SysKit_keyvar* config);

// Sends the query text of the configuration as a command to the host. The host
// answers by posting WM_TAVCOMMAND_REPLY to the window; the reply is taken with
// Quillon::Host::TakeCommandReply. Returns the query id (> 0), or 0 when the window
// does not exist or there is no configuration.
//
// The reference host answers at once (the answer arrives with the next run of the
// message loop, so the time-out never expires) and knows one command:
//   TAV_COMMAND_HISTORY_CAPITAL, query "capital?seccode=<code>", where the code is
//   "600000.sh" or a bare code. The reply's record set has the fields "seccode"
//   (the code with suffix), "date" ("yyyy-mm-dd") and "capital", one row per change
//   of the share capital. The series is synthetic, a function of the code alone:
//   stocks get a listing day and later changes up to the end of 2025, other kinds
//   no rows. A stock whose code hash is divisible by 7 also ends with an announced
//   change whose capital is still null.
int TavCommandQuery(HWND hwnd, UINT command, const SysKit_keyvar* config, int timeoutMs);

// ---------------------------------------------------------------------------
// Providers the module installs into the quote interface.

// Workspace quote context. The operations keep their slot order.
class IGlobalHQData {
 public:
  /* 0 */ virtual int SetStock(const utility::string_t& className, const utility::string_t& moduleName,
                               const utility::string_t& symbol) = 0;
  /* 1 */ virtual int SetStock(const utility::string_t& className, const utility::string_t& moduleName,
                               const tagStockIndex& stock) = 0;
  /* 2 */ virtual const tagStockIndex* GetLastStock(const utility::string_t& className,
                                                    const utility::string_t& moduleName, int market, int kind) = 0;
  /* 3 */ virtual const tagStockIndex* GetStock(const utility::string_t& className,
                                                const utility::string_t& moduleName) = 0;
  /* 4 */ virtual void SetPortfolioID(const utility::string_t& id) = 0;
  /* 5 */ virtual void SetPortfolioName(const utility::string_t& name) = 0;
  /* 6 */ virtual utility::string_t GetPortfolioID() = 0;
  // orderId: in, an order to search first (0 for none); out, the order that answered.
  /* 7 */ virtual BOOL GetNextStock(const tagStockIndex& stock, int& orderId, tagStockIndex& next) = 0;
  /* 8 */ virtual BOOL GetPrevStock(const tagStockIndex& stock, int& orderId, tagStockIndex& prev) = 0;
  /* 9 */ virtual void SetCustomOrder(std::shared_ptr<StockOrder> order) = 0;
  /* 10 */ virtual int Reserved10(intptr_t a, intptr_t b, intptr_t c) = 0;
  /* 11 */ virtual int UpdateWorkspaceHQData(const utility::string_t& workspace, HWND hwnd, WPARAM wp, LPARAM lp) = 0;
  /* 12 */ virtual int Reserved12() = 0;
  /* 13 */ virtual int Reserved13() { return 0; }
  /* 14 */ virtual std::shared_ptr<StockOrder> GetCustomOrder() = 0;
  /* 15 */ virtual void SetCurrentList(std::shared_ptr<HQ::StockList> list) = 0;
  /* 16 */ virtual std::shared_ptr<HQ::StockList> GetCurrentList() = 0;
  /* 17 */ virtual int IsValidAvgPriceIndex(int indexId) = 0;
  /* 18 */ virtual int Reserved18() { return 0; }
  /* 19 */ virtual int Reserved19() = 0;
  // Entry index 0..14 of the market suffix table when selector is 0: its two-letter
  // suffix and number. Null otherwise.
  struct MarketSuffix {
    const char* suffix;
    int number;
  };
  /* 20 */ virtual const MarketSuffix* GetMarketSuffix(int index, int selector) = 0;
  /* 21 */ virtual ~IGlobalHQData() = default;
};

// Stock history context. The operations keep their slot order.
class IGlobalStockHistoryData {
 public:
  /* 0 */ virtual std::shared_ptr<HistoryStockData> GetHistory(const tagStockIndex& stock) = 0;
  /* 1 */ virtual int AddHistory(const tagStockIndex& stock) = 0;
  /* 2 */ virtual int RequestHistory(const tagStockIndex& stock) = 0;
  /* 3 */ virtual int RecvHistory(const TavCommandReply* reply) = 0;
  /* 4 */ virtual ~IGlobalStockHistoryData() = default;
};

// ---------------------------------------------------------------------------
// The host quote interface.
class HQInterface {
 public:
  static HQInterface* GetInstance();

  void SetGlobalHQData(IGlobalHQData* data) { hqData_ = data; }
  IGlobalHQData* GetGlobalHQData() const { return hqData_; }
  void SetGlobalStockHistoryData(IGlobalStockHistoryData* data) { historyData_ = data; }
  IGlobalStockHistoryData* GetGlobalStockHistoryData() const { return historyData_; }

  // Null while the host has no quote tables.
  IQuotesData* GetQuotesData() const { return quotes_.get(); }
  void SetQuotesData(std::shared_ptr<IQuotesData> quotes) { quotes_ = std::move(quotes); }

  // A security of the quote tables by code (as IQuotesData::GetIndex); null when
  // unknown or without tables.
  const tagStockIndex* GetStock(const utility::string_t& code) const;

 private:
  IGlobalHQData* hqData_ = nullptr;
  IGlobalStockHistoryData* historyData_ = nullptr;
  std::shared_ptr<IQuotesData> quotes_;
};

namespace Quillon {
namespace Host {

// The quote record of a security record (code and name cut to fit, without
// splitting a UTF-8 sequence), present.
tagStockIndex MakeStockIndex(const SecurityRecord& r);

// Builds quote tables from records (records failing IsValidSecurity, or repeating
// a code or id, are left out) and installs them in the quote interface. Returns the
// number of securities taken.
int InstallQuoteTables(const std::vector<SecurityRecord>& records);
// Start-up: loads "<home>/config/securities.csv" into the quote interface. A missing
// or unreadable file leaves the host without quote tables (false).
bool LoadQuoteTables(const std::string& home);
void RemoveQuoteTables();

// Takes the reply of a query (once); null when there is none.
std::shared_ptr<TavCommandReply> TakeCommandReply(int queryId);
// For the main frame's window procedure on WM_TAVCOMMAND_REPLY: takes the reply
// and hands a history capital reply to the installed history provider
// (RecvHistory). Returns the provider's result, 0 when nothing took the reply.
int DispatchCommandReply(WPARAM wParam, LPARAM lParam);

// The query text that the reference host's HistoryCapital.txt holds.
constexpr const char* kHistoryCapitalQuery = "capital?seccode=@seccode@";

}  // namespace Host
}  // namespace Quillon
