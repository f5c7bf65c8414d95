// The edition's market and research pages of the sample services, drawn from the
// sample market and its moving quotes: the market overview (main indexes, how
// many Shanghai and Shenzhen stocks rise and fall, the day's best and worst), the
// companies' latest periodic-report notices, the news list made of both, and
// brokers' notes on those reports.
#pragma once

#include <string>
#include <vector>

#include "services/Router.h"
#include "services/SampleFeed.h"

namespace Quillon {
namespace Services {

class SampleData;

struct MarketOverview {
  int tick = 0;
  std::vector<FeedQuote> indexes;  // the main indexes, in a fixed order
  int up = 0, down = 0, flat = 0;  // Shanghai and Shenzhen stocks
  double amount = 0;               // their turnover, yuan
  std::vector<FeedQuote> gainers;  // best change first
  std::vector<FeedQuote> losers;   // worst change first
};
MarketOverview OverviewAt(const SampleData& data, int tick, size_t listed = 10);

// A periodic report as its notice lists it.
struct ReportNotice {
  int date = 0;  // disclosure day, yyyymmdd
  std::string code, name, title;
  int year = 0, quarter = 0;
};
// The latest notices up to the market's today, newest first (then by code).
std::vector<ReportNotice> LatestNotices(const SampleData& data, size_t count);

void OverviewPage(const SampleData& data, int tick, ServiceReply& reply);
void NoticesPage(const SampleData& data, ServiceReply& reply);
void NewsPage(const SampleData& data, int tick, ServiceReply& reply);
// Brokers' notes on the latest reports: each names the report's revenue and profit
// growth and a rating that follows the profit growth.
void ResearchReportsPage(const SampleData& data, ServiceReply& reply);

}  // namespace Services
}  // namespace Quillon
