// The sample securities universe: deterministic, complete and valid for the quote tables.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/SampleIndustries.h"
#include "host/Securities.h"

using Quillon::Host::GenerateSampleSecurities;
using Quillon::Host::SecurityRecord;

namespace {

// Builds the default universe on the first call only and hands every later caller the same vector.
// Tests that compare a fresh GenerateSampleSecurities() result with it also check that a repeated
// default generation gives equal records.
const std::vector<SecurityRecord>& Universe() {
  static const std::vector<SecurityRecord> u = GenerateSampleSecurities();
  return u;
}

// Scans the records in order and returns a pointer to the first one whose code matches exactly, or
// nullptr if none does. The pointer refers into the vector passed in, so it stays valid as long as
// that vector lives; for Universe() that is the whole run.
const SecurityRecord* Find(const std::vector<SecurityRecord>& u, const std::string& code) {
  for (const auto& r : u)
    if (r.code == code) return &r;
  return nullptr;
}

// Reads one encoded character per step. The lead byte sets its length: below 0x80 one byte,
// 110xxxxx two, 1110xxxx three, 11110xxx four. Each following byte must match 10xxxxxx. A stray
// continuation byte, or a lead byte of 0xF8 and above, gives length 0 and fails. An empty string
// passes.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = (unsigned char)s[i];
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // This catches a character cut off by the end of the string. For example, a two-byte string
    // that starts with a three-byte lead byte fails because 0 + 3 > 2.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// Computes a 64-bit FNV-1a hash over every record's code, its name and its four numbers, in vector
// order, so a change of order also changes the result.
uint64_t Fingerprint(const std::vector<SecurityRecord>& u) {
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const std::string& s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ULL;
    }
    // After each field an extra 0xFF byte is mixed in, a byte that valid UTF-8 never contains.
    // Without it, "ab" followed by "c" would hash the same as "a" followed by "bc".
    h ^= 0xFF;
    h *= 1099511628211ULL;
  };
  for (const auto& r : u) {
    mix(r.code);
    mix(r.name);
    // The numbers are mixed as decimal text joined by '/'. For example, market 2, kind 1, table 0
    // and id 5 become "2/1/0/5".
    mix(std::to_string(r.market) + "/" + std::to_string(r.kind) + "/" + std::to_string(r.table) + "/" +
        std::to_string(r.id));
  }
  return h;
}

}  // namespace

TEST(SecuritiesUniverse, SameSeedSameUniverseOtherSeedOtherFillers) {
  // The same seed must give equal vectors, and calling with no seed must give the cached default.
  // A different seed must change at least one record, yet the listed codes still exist.
  EXPECT_EQ(GenerateSampleSecurities(7), GenerateSampleSecurities(7));
  EXPECT_EQ(GenerateSampleSecurities(), Universe());
  auto other = GenerateSampleSecurities(8);
  EXPECT_NE(other, GenerateSampleSecurities(7));
  // The well-known securities do not depend on the seed.
  for (const char* code : {"600000.sh", "000001.sz", "HSI.hk", "USDCNY.fe", "cu2509.sh"})
    EXPECT_NE(Find(other, code), nullptr) << code;
}

// The generator uses its own integer arithmetic only, so the default universe is the
// same on every machine. A change of the generator or its name pools changes this
// value and has to be made on purpose: the sample services and saved homes use it.
TEST(SecuritiesUniverse, DefaultUniverseIsStableAcrossBuilds) {
  // On failure the actual value is streamed in hex, so that a deliberate change can copy the new
  // constant.
  EXPECT_EQ(Fingerprint(Universe()), 0x8a0e7e04fc6c51a5ULL) << std::hex << Fingerprint(Universe());
}

TEST(SecuritiesUniverse, HoldsTheWellKnownSecurities) {
  struct Case {
    const char* code;
    const char* name;
    int table, market, kind;
  };
  // A null name means only the table, market and kind of that code are checked, not its name.
  const Case cases[] = {
      {"600000.sh", nullptr, 0, 2, 1},        {"600030.sh", nullptr, 0, 2, 1},
      {"000001.sh", "上证指数", 0, 2, 2},     {"019536.sh", nullptr, 0, 2, 3},
      {"512610.sh", nullptr, 0, 2, 4},        {"688981.sh", nullptr, 0, 2, 1},
      {"000001.sz", nullptr, 1, 2, 1},        {"300750.sz", nullptr, 1, 2, 1},
      {"399001.sz", "深证成指", 1, 2, 2},     {"00001.hk", nullptr, 5, 3, 1},
      {"HSI.hk", "恒生指数", 5, 3, 2},        {"AAPL.us", nullptr, 4, 4, 1},
      {"USDCNY.fe", "美元兑人民币", 6, 0, 5}, {"899001.st", "三板成指", 2, 5, 2},
      {"000001.of", "华夏成长混合", 3, 2, 4}, {"IF2509.cf", "沪深300股指2509", 8, 0, 6},
      {"cu2509.sh", "沪铜2509", 9, 0, 6},     {"m2509.dc", "豆粕2509", 10, 0, 6},
      {"SR509.cz", "白糖2509", 11, 0, 6},     {"M0000612.mi", "CPI:当月同比", 12, 0, 0},
      {"930050.ci", "中证A50", 13, 2, 2},     {"AU9999.gd", "黄金9999", 14, 0, 7},
  };
  // ASSERT_NE stops this test at the first missing code, because r is dereferenced below.
  for (const Case& c : cases) {
    const SecurityRecord* r = Find(Universe(), c.code);
    ASSERT_NE(r, nullptr) << c.code;
    if (c.name) {
      EXPECT_EQ(r->name, c.name) << c.code;
    }
    EXPECT_EQ(r->table, c.table) << c.code;
    EXPECT_EQ(r->market, c.market) << c.code;
    EXPECT_EQ(r->kind, c.kind) << c.code;
  }
}

// The companies are fictional: a well-known code keeps its industry, and every
// stock's name ends in one of its industry's name endings.
TEST(SecuritiesUniverse, StocksBelongToAnIndustryTheirNameShows) {
  // Maps a stock code to a position in SampleIndustries(); that position is cast to size_t to
  // index the table.
  const auto& industries = Quillon::Host::SampleIndustryOfStocks();
  const auto& table = Quillon::Host::SampleIndustries();
  const struct {
    const char* code;
    const char* level2;
  } known[] = {{"600000.sh", "股份制银行"}, {"600030.sh", "证券"}, {"688981.sh", "半导体"},
               {"300750.sz", "电池"},       {"00700.hk", "游戏"},  {"AAPL.us", "消费电子"}};
  for (const auto& k : known) {
    ASSERT_TRUE(industries.count(k.code)) << k.code;
    EXPECT_EQ(table[(size_t)industries.at(k.code)].level2, k.level2) << k.code;
  }
  size_t stocks = 0;
  for (const SecurityRecord& r : Universe()) {
    if (r.kind != Quillon::Host::kKindStock) continue;
    ++stocks;
    auto it = industries.find(r.code);
    ASSERT_NE(it, industries.end()) << r.code;
    bool named = false;
    // The name passes if any of the industry's tails occurs anywhere in it. This uses find, so the
    // tail is not checked to be at the end.
    for (const std::string& tail : table[(size_t)it->second].tails)
      named = named || r.name.find(tail) != std::string::npos;
    EXPECT_TRUE(named) << r.code << " " << r.name << " is not named as a " << table[(size_t)it->second].level2;
  }
  // Every stock was found in the map above, and codes are checked unique elsewhere. Equal sizes
  // therefore mean the map holds no code that is not a stock of the universe.
  EXPECT_EQ(industries.size(), stocks);
}

TEST(SecuritiesUniverse, EveryRecordIsValidForTheQuoteTables) {
  const auto& u = Universe();
  EXPECT_GE(u.size(), 5000u);
  EXPECT_LE(u.size(), 6500u);

  std::set<std::string> codes;
  std::map<int, int> perTable;
  std::map<std::pair<int, int>, int> perTableKind;
  std::set<std::string> stockNames;
  for (size_t i = 0; i < u.size(); ++i) {
    const SecurityRecord& r = u[i];
    std::string why;
    EXPECT_TRUE(Quillon::Host::IsValidSecurity(r, &why)) << r.code << ": " << why;
    // Ids are 1-based positions in the vector: the record at index i must have id i + 1.
    EXPECT_EQ(r.id, (int32_t)(i + 1)) << r.code;
    EXPECT_TRUE(codes.insert(r.code).second) << "repeated " << r.code;
    EXPECT_FALSE(r.name.empty()) << r.code;
    EXPECT_TRUE(IsValidUtf8(r.name)) << r.code;
    EXPECT_LE(r.name.size(), Quillon::Host::kMaxNameBytes) << r.code;
    // Records are ordered by table, then by byte-wise code within a table. The comparison is
    // strict, so it also rejects a repeated code inside one table.
    if (i > 0) {
      const SecurityRecord& p = u[i - 1];
      EXPECT_TRUE(p.table < r.table || (p.table == r.table && p.code < r.code)) << p.code << " before " << r.code;
    }
    ++perTable[r.table];
    ++perTableKind[{r.table, r.kind}];
    // Only stocks of the China market must have distinct names, compared after removing one
    // leading "*ST" or "ST". "*STabc" and "STabc" both reduce to "abc" and so clash with "abc".
    if (r.kind == Quillon::Host::kKindStock && r.market == Quillon::Host::kQuoteMarketChina) {
      std::string base = r.name;
      for (const char* mark : {"*ST", "ST"})
        if (base.compare(0, strlen(mark), mark) == 0) base = base.substr(strlen(mark));
      EXPECT_TRUE(stockNames.insert(base).second) << "name repeated: " << r.name;
    }
  }
  // operator[] creates a zero count for a table that has no records, so an empty table fails here
  // instead of being skipped.
  for (int t = 0; t < Quillon::Host::kMarketTableCount; ++t) EXPECT_GT(perTable[t], 0) << "table " << t;
  // A realistic mix: thousands of A shares, and the other kinds present in both exchanges.
  EXPECT_GT((perTableKind[{0, 1}] + perTableKind[{1, 1}]), 3000);
  // Kinds 2, 3 and 4 must each have more than 10 records in table 0 and in table 1.
  for (int t : {0, 1})
    for (int kind : {2, 3, 4}) EXPECT_GT((perTableKind[{t, kind}]), 10) << t << "/" << kind;
}
