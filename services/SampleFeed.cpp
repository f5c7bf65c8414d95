/*
 * Simulates one trading session of moving quotes. FeedTickNow turns the time since the data set
 * was made into a tick, FeedTimeOfTick turns a tick into a clock time, and FeedQuoteAt replays
 * every minute from the open up to the tick with hash-driven steps. A quote at any tick is
 * therefore computed from scratch, with no stored state. Stocks start from SampleMarket's latest
 * price, indexes from a fixed table or a hashed level. FeedPool builds stock lists from those
 * quotes, or from hashes that change every five minutes.
 */
#include "services/SampleFeed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "host/Securities.h"
#include "services/SampleData.h"
#include "services/SampleMarket.h"

namespace Quillon {
namespace Services {

namespace {

// 20 three-second ticks make a minute, so kFeedTicks gives 240 minutes.
constexpr int kTicksPerMinute = 20;

// Previous closes of the well-known indexes.
const std::map<std::string, double>& IndexLevels() {
  static const std::map<std::string, double> levels = {
      {"000001.sh", 3382.17}, {"000016.sh", 2731.45}, {"000300.sh", 3958.62}, {"000688.sh", 1018.37},
      {"000852.sh", 6213.84}, {"000905.sh", 5912.26}, {"000906.sh", 4420.93}, {"399001.sz", 10853.64},
      {"399006.sz", 2209.88}, {"399005.sz", 6580.12}, {"399330.sz", 4871.55}, {"HSI.hk", 19812.43},
      {"HSCEI.hk", 7134.28},  {"HSTECH.hk", 4427.61}, {"DJI.us", 44012.35},   {"IXIC.us", 19633.72},
      {"SPX.us", 6051.09},    {"899001.st", 1096.52}, {"000985.ci", 5624.37},
  };
  return levels;
}

// A number in [-1, 1) from the seed, the code and a step.
double Step(const SampleData& data, const std::string& code, int step) {
  // The top 53 bits over 2^52 give [0, 2), so subtracting 1 centres each step on zero.
  return (double)(data.Hash("feed/" + code + "/" + std::to_string(step)) >> 11) / (double)(1ULL << 52) - 1.0;
}

}  // namespace

int FeedTickNow(const SampleData& data) {
  const auto elapsed = std::chrono::steady_clock::now() - data.Created();
  const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  // One tick per three seconds. After four hours the tick stops at kFeedTicks and prices stay
  // where they closed.
  return (int)std::min<long long>(kFeedTicks, seconds / 3);
}

std::string FeedTimeOfTick(int tick) {
  tick = std::max(0, std::min(kFeedTicks, tick));
  // Tick 2400 is 7200 seconds, the end of the morning, and maps to 13:00:00 rather than 11:30:00.
  // The lunch break is skipped, not ticked through.
  int seconds = tick * 3;
  // Morning 09:30-11:30, afternoon 13:00-15:00.
  int clock = seconds < 7200 ? 9 * 3600 + 1800 + seconds : 13 * 3600 + (seconds - 7200);
  if (tick == kFeedTicks) clock = 15 * 3600;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", clock / 3600, clock / 60 % 60, clock % 60);
  return buf;
}

bool FeedQuoteAt(const SampleData& data, const std::string& code, int tick, FeedQuote& out) {
  const Host::SecurityRecord* s = data.FindSecurity(code);
  if (!s) return false;
  tick = std::max(0, std::min(kFeedTicks, tick));
  double preClose = 0, sigma = 0, beta = 0;
  double turnover = 0;  // shares traded per minute
  if (s->kind == Host::kKindIndex) {
    auto it = IndexLevels().find(code);
    // An index outside the table gets a hashed level between 800 and 7799.99.
    preClose = it != IndexLevels().end() ? it->second : 800 + (double)(data.Hash("index/" + code) % 700000) / 100;
    sigma = 0.0004;
    beta = 1.0;
    turnover = 2.5e8;
  } else if (s->kind == Host::kKindStock) {
    const SampleCompany* c = SampleMarket::For(data).Find(code);
    if (!c || !(c->latestPrice > 0)) return false;
    preClose = c->latestPrice;
    sigma = 0.0012;
    beta = 0.8 + (double)(data.Hash("beta/" + code) % 80) / 100;
    // Per-minute turnover is 1.2 % of the shares spread over 240 minutes.
    turnover = c->shares * 0.012 / 240;
  } else {
    return false;
  }
  out.code = code;
  out.name = s->name;
  out.preClose = preClose;
  // Walk minute by minute: the day's mood times the security's beta plus its own moves.
  const int minutes = tick / kTicksPerMinute;
  const int lastMinute = kFeedTicks / kTicksPerMinute;
  // The opening gap mixes the security's own step 0 with the market's step 0 scaled by beta.
  const double opening = 0.002 * Step(data, code, 0) + 0.001 * beta * Step(data, "__market__", 0);
  double limit = 1e9;
  if (s->kind == Host::kKindStock && (s->table == 0 || s->table == 1)) {
    const std::string bare = Host::BareCode(code);
    // The limit is in log terms. Bare codes starting 688 or 30 move at most 20 %, other stocks of
    // tables 0 and 1 at most 10 %, and everything else is effectively unbounded. With a 10 yuan
    // previous close and the 10 % limit, the price cannot pass 11.00.
    limit = bare.compare(0, 3, "688") == 0 || bare.compare(0, 2, "30") == 0 ? std::log(1.2) : std::log(1.1);
  }
  auto clamp = [limit](double v) { return std::max(-limit, std::min(limit, v)); };
  double mood = 0, own = 0, w = clamp(opening), next = w, volume = 0;
  out.open = out.high = out.low = preClose * std::exp(w);
  // The loop runs one minute past the tick's minute to get next, the price the current minute is
  // heading to, and breaks before applying it. At the last minute no further step is taken.
  for (int m = 1; m <= std::min(minutes + 1, lastMinute); ++m) {
    mood += Step(data, "__market__", m);
    own += Step(data, code, m);
    // mood and own are running sums, so each is a random walk. The market walk is shared by every
    // code through the "__market__" key, which is what makes stocks move together.
    next = clamp(opening + beta * 0.0006 * mood + sigma * own);
    if (m > minutes) break;
    w = next;
    const double p = preClose * std::exp(w);
    out.high = std::max(out.high, p);
    out.low = std::min(out.low, p);
    // Each minute adds between 0.2 and 2.2 times the base turnover.
    volume += turnover * (1.2 + Step(data, code + "/v", m));
  }
  // Within the minute: a straight line to the next minute's price.
  const double frac = minutes >= lastMinute ? 0 : (double)(tick % kTicksPerMinute) / kTicksPerMinute;
  // Tick 30 lies halfway through minute 1: minutes is 1, frac is 0.5, and the price is the
  // log-midpoint of minute 1 and minute 2. After the close frac is 0, so the price stays at the
  // last minute's level.
  const double at = w + (next - w) * frac;
  auto cents = [](double v) { return std::round(v * 100) / 100; };
  out.price = cents(preClose * std::exp(at));
  out.high = cents(std::max(out.high, out.price));
  out.low = cents(std::min(out.low, out.price));
  out.open = cents(out.open);
  // Volume is rounded to lots of 100.
  out.volume = std::round(volume / 100) * 100;
  // An index's turnover is its members' shares at their own prices (about 12 yuan a
  // share on average), not shares at the index level.
  constexpr double kIndexMeanSharePrice = 12.0;
  // A stock's amount uses the mean of open and current price as its average trade price.
  out.amount =
      std::round(out.volume * (s->kind == Host::kKindIndex ? kIndexMeanSharePrice : (out.open + out.price) / 2));
  return true;
}

std::vector<std::pair<std::string, std::string>> FeedPool(const SampleData& data, const std::string& pool, int tick) {
  std::vector<std::pair<std::string, std::string>> out;
  const SampleMarket& market = SampleMarket::For(data);
  if (pool == "龙头股") {
    std::vector<std::pair<double, const SampleCompany*>> ranked;
    for (const SampleCompany& c : market.Companies()) {
      // Only CNY stocks with six-digit bare codes and a code not ending in 't' take part, and only
      // with a market value of at least 30 billion.
      if (c.currency != "CNY" || Host::BareCode(c.code).size() != 6 || c.code.back() == 't') continue;
      if (c.latestPrice * c.shares < 3e10) continue;
      FeedQuote q;
      if (!FeedQuoteAt(data, c.code, tick, q)) continue;
      // Stocks are ranked by price over previous close. stable_sort keeps market order among ties,
      // so the top 20 is repeatable.
      ranked.emplace_back(q.price / q.preClose, &c);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < ranked.size() && i < 20; ++i)
      out.emplace_back(ranked[i].second->code, ranked[i].second->name);
    return out;
  }
  // A pool named after an industry holds companies of that industry; any other
  // name takes from the whole market.
  const int window = tick / (5 * kTicksPerMinute);
  // A company is themed when the pool name contains its first or second level industry, or when
  // its second level contains the pool name.
  auto themed = [&pool](const SampleCompany& c) {
    return pool.find(c.level1) != std::string::npos || pool.find(c.level2) != std::string::npos ||
           c.level2.find(pool) != std::string::npos;
  };
  bool anyThemed = false;
  for (const SampleCompany& c : market.Companies()) anyThemed = anyThemed || themed(c);
  // With a theme, about one themed company in three is kept per window; without one, about one in
  // ninety of the whole market.
  const int odds = anyThemed ? 3 : 90;
  for (const SampleCompany& c : market.Companies()) {
    if (out.size() >= 20) break;
    if (c.currency != "CNY" || c.code.size() < 3 || c.code.compare(c.code.size() - 3, 3, ".st") == 0) continue;
    if (anyThemed && !themed(c)) continue;
    // The key includes window, which changes every 100 ticks (five minutes). Membership is
    // therefore redrawn every five minutes yet fixed within each, and the list stops at 20 in
    // market order.
    if (data.Hash("pool/" + pool + "/" + c.code + "/" + std::to_string(window)) % odds != 0) continue;
    out.emplace_back(c.code, c.name);
  }
  return out;
}

}  // namespace Services
}  // namespace Quillon
