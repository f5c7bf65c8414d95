// The securities universe of the reference host: the file the quote tables load
// from ("<home>/config/securities.csv") and the deterministic sample universe that
// `verdan init` and the sample services share.
//
// The host keeps 15 market tables. A security lives in exactly one of them; the
// table number is the security's market number and picks its code suffix:
//
//   0 sh  Shanghai (A shares, STAR market, indexes, bonds, funds)
//   1 sz  Shenzhen (A shares, ChiNext, indexes, bonds, funds)
//   2 st  new third board
//   3 of  open-end funds
//   4 us  United States
//   5 hk  Hong Kong
//   6 fe  foreign exchange
//   7 ib  interbank bonds
//   8 cf  financial futures
//   9 sh  Shanghai futures
//  10 dc  Dalian commodity futures
//  11 cz  Zhengzhou commodity futures
//  12 mi  macro indicators
//  13 ci  China securities indexes
//  14 gd  gold exchange
//
// Besides its table, a security has a quote market and a kind, the pair that
// GetStockAttribute reports (see the enums below).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillon {
namespace Host {

constexpr int kMarketTableCount = 15;
// Code suffix of each market table, by table number.
inline constexpr const char* kMarketTableSuffix[kMarketTableCount] = {"sh", "sz", "st", "of", "us", "hk", "fe", "ib",
                                                                      "cf", "sh", "dc", "cz", "mi", "ci", "gd"};

// Quote markets.
enum QuoteMarket : int {
  kQuoteMarketOther = 0,  // forex, interbank bonds, futures, gold, macro data
  kQuoteMarketChina = 2,  // Shanghai and Shenzhen, open-end funds, CSI indexes
  kQuoteMarketHongKong = 3,
  kQuoteMarketUS = 4,
  kQuoteMarketThirdBoard = 5,
};

// Kinds. 0 means the host does not classify the security (macro data).
enum SecurityKind : int {
  kKindUnknown = 0,
  kKindStock = 1,
  kKindIndex = 2,
  kKindBond = 3,
  kKindFund = 4,
  kKindForex = 5,
  kKindFutures = 6,
  kKindSpot = 7,
};

// Longest code (without suffix) and name a quote record holds, in bytes.
constexpr size_t kMaxCodeBytes = 23;
constexpr size_t kMaxNameBytes = 103;

struct SecurityRecord {
  std::string code;  // code with market suffix, "600000.sh"
  std::string name;  // display name (UTF-8)
  int market = 0;    // quote market (QuoteMarket)
  int kind = 0;      // kind (SecurityKind)
  int table = 0;     // market table 0..14 holding it; its suffix ends the code
  int32_t id = 0;    // host security identifier, unique and > 0

  bool operator==(const SecurityRecord& o) const {
    return code == o.code && name == o.name && market == o.market && kind == o.kind && table == o.table && id == o.id;
  }
  bool operator!=(const SecurityRecord& o) const { return !(*this == o); }
};

// The code without its market suffix ("600000" for "600000.sh"); empty when the
// code has no suffix.
std::string BareCode(const std::string& code);

// Checks one record as the quote tables take it: a code "<bare>.<suffix>" whose
// suffix is that of its table, a bare code of 1..kMaxCodeBytes bytes without
// separators or control characters, market and kind 0..255, table 0..14, id > 0.
// On failure, why (for the log).
bool IsValidSecurity(const SecurityRecord& r, std::string* why = nullptr);

// Same seed, same universe, on every machine: about 5,500 securities over all 15
// tables, sorted by table and code, ids 1..n in that order. Always contains the
// well-known codes ("600000.sh", "600030.sh", "000001.sh", "019536.sh",
// "512610.sh", "00001.hk", "HSI.hk", "USDCNY.fe", "000001.sz", "300750.sz", ...).
std::vector<SecurityRecord> GenerateSampleSecurities(unsigned seed = 20261213);

// The CSV header of the securities file.
extern const char* const kSecuritiesCsvHeader;  // "code,name,market,kind,table,id"

// Reads a securities file (UTF-8 CSV, header line optional, a BOM and CRLF line
// ends tolerated). A line that is not a valid record, or repeats a code or an id
// seen before, is logged and skipped; its 1-based line number goes to badLines.
// False only when the file cannot be read.
bool LoadSecuritiesFile(const std::string& path, std::vector<SecurityRecord>& out,
                        std::vector<int>* badLines = nullptr);
// Parses the text of a securities file, as LoadSecuritiesFile.
void ParseSecuritiesCsv(const std::string& text, std::vector<SecurityRecord>& out,
                        std::vector<int>* badLines = nullptr);
// Writes the records with a header, replacing the file atomically (parent folders
// are created). Fields with commas or quotes are quoted. False, and nothing
// written, when a field holds a line break or the file cannot be written.
bool WriteSecuritiesFile(const std::string& path, const std::vector<SecurityRecord>& records);

// "<home>/config/securities.csv".
std::string SecuritiesFilePath(const std::string& home);

}  // namespace Host
}  // namespace Quillon
