// The industry taxonomy of the sample universe: every stock of
// GenerateSampleSecurities(seed) belongs to one second-level industry, and its
// name was made from that industry's name endings ("岚川银行" is a bank). The
// sample services derive the companies' fundamentals and the industry
// classification from the same table.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Quillon {
namespace Host {

// Boards a sample industry lists on (bit mask).
enum SampleBoard : unsigned {
  kBoardMain = 1,     // Shanghai and Shenzhen main boards
  kBoardStar = 2,     // STAR market (688)
  kBoardChiNext = 4,  // ChiNext (300, 301)
  kBoardThird = 8,    // new third board
  kBoardHongKong = 16,
  kBoardUS = 32,
};

struct SampleIndustry {
  std::string level1;              // "银行"
  std::string level2;              // "城商行"
  std::vector<std::string> tails;  // name endings of its companies ("银行")
  int weight = 1;                  // relative number of companies
  unsigned boards = 0;             // SampleBoard mask
};

// The second-level industries, grouped by first level in display order.
const std::vector<SampleIndustry>& SampleIndustries();

// The industry (index into SampleIndustries()) of every stock of the sample
// universe of this seed, by code with suffix ("600000.sh").
const std::map<std::string, int>& SampleIndustryOfStocks(unsigned seed = 20261213);

// True for the fixed well-known codes of the universe ("600000.sh", "00700.hk"):
// the sample market makes their companies the large caps of their industries.
bool IsSampleFlagship(const std::string& code);

// Two-character name heads of fictional companies.
const std::vector<std::string>& SampleNameHeads();

}  // namespace Host
}  // namespace Quillon
