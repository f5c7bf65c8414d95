// The moving quotes of the sample market: one trading session (2026-12-14, the
// Monday after the market's "today") in ticks of three seconds from 09:30:00 to
// 15:00:00 (11:30 to 13:00 closed), deterministic from the seed. An index or a
// stock starts from its previous close (the sample market's latest close; fixed
// levels for the well-known indexes) and walks minute by minute; within a minute
// the price moves in a straight line. After the close the prices stay.
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

namespace Quillon {
namespace Services {

class SampleData;

constexpr int kFeedTicks = 4800;  // four trading hours of three-second ticks
constexpr const char* kFeedDate = "2026-12-14";

struct FeedQuote {
  std::string code, name;
  double preClose = 0, open = 0, high = 0, low = 0, price = 0;
  double volume = 0;  // shares (indexes: lots of the index's members)
  double amount = 0;  // currency units
};

// The session tick for the time since the services started (one per three
// seconds, at most kFeedTicks).
int FeedTickNow(const SampleData& data);
// "09:30:00" .. "15:00:00".
std::string FeedTimeOfTick(int tick);
// A quote at a tick; false for a code the sample market does not quote (only
// indexes and stocks move).
bool FeedQuoteAt(const SampleData& data, const std::string& code, int tick, FeedQuote& out);
// The members of a stock pool at a tick: "龙头股" are the 20 large caps (over
// 30 billion yuan) with the best change so far in the session; other pools are
// themed lists whose members rotate every five minutes. (symbol, name) pairs.
std::vector<std::pair<std::string, std::string>> FeedPool(const SampleData& data, const std::string& pool, int tick);

}  // namespace Services
}  // namespace Quillon
