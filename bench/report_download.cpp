// Download of 5,000 securities x 20 indicators from the sample services through
// the report table (start to splash closed), next to the same requests sent by a
// raw cpprestsdk client on six workers in the same run (bodies read, not parsed).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "bench/BenchSupport.h"
#include "bench/report_common.h"
#include "host/Chart.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"

using namespace report_bench;

namespace {

// Codes may return fewer than 5,000 rows when the universe is smaller; the printed figures use the
// real count.
constexpr int kRows = 5000;
constexpr int kColumns = 20;
constexpr int kWorkers = 6;

// The requests the table posts: one per batch of 50 and indicator.
std::vector<bench_support::RawRequest> Requests(const std::vector<std::string>& codes, const RV::VirtualListData& t) {
  std::vector<bench_support::RawRequest> out;
  // Batches of 50 codes: 5,000 codes × 20 columns give 100 × 20 = 2,000 requests, with a shorter
  // last batch when the count is not a multiple of 50.
  for (size_t start = 0; start < codes.size(); start += 50) {
    Json::Value symbol(Json::arrayValue);
    for (size_t i = start; i < codes.size() && i < start + 50; ++i) symbol.append(codes[i]);
    for (const auto& c : t.GetColumns()) {
      Json::Value body;
      // main sets __logon_account__ to "bench" before this runs, so every body carries that
      // userid.
      body["userid"] = __logon_account__;
      body["symbol"] = symbol;
      // The index object comes from the column itself, so each raw body has the same column
      // definition as the table's.
      body["index"] = c->ToIndexObject();
      out.push_back({"/ehr-interface/Test/PostTestApi", bench_support::CompactJson(body)});
    }
  }
  return out;
}

double TableDownload(const std::string& base, const Quillon::Services::SampleData& data,
                     const std::vector<std::string>& codes, int& filled) {
  Quillon::UI::ChartContainer chart;
  RECT rc;
  rc.right = 800;
  rc.bottom = 600;
  chart.Create(nullptr, rc);
  // Uses the same "bench-" prefix as the probe table, so column ids match those in the raw request
  // bodies.
  auto t = MakeTable(data, codes, kColumns, "bench-");
  t->SetApiBase(base);
  t->SetMarket("沪深");
  t->AttachView(&chart, nullptr, nullptr);
  // The end is the moment the splash closes (the worker that finishes the last
  // request closes it), not the moment this loop next looks at it.
  std::mutex endMutex;
  std::chrono::steady_clock::time_point closed{};
  // The observer can run on a worker thread, hence the mutex; each time the splash is disabled,
  // closed is overwritten with now.
  chart.SetSplashObserver([&](bool enabled, const std::string&) {
    std::lock_guard<std::mutex> lock(endMutex);
    if (!enabled) closed = std::chrono::steady_clock::now();
  });
  auto started = std::chrono::steady_clock::now();
  t->StartDownload();
  Quillon::Host::MessageLoop::Instance().RunUntil([&] { return !t->IsDownloading() && !chart.IsSplashEnabled(); },
                                                  std::chrono::minutes(5));
  double s;
  {
    std::lock_guard<std::mutex> lock(endMutex);
    // If the observer never fired, closed keeps its default (epoch) value, which is not later than
    // started, so the time falls back to now minus started.
    s = closed > started ? std::chrono::duration<double>(closed - started).count() : Seconds(started);
  }
  // Cleared before chart and the lambda's captured locals go out of scope.
  chart.SetSplashObserver(nullptr);
  filled = 0;
  // Indicator columns are 2 to kColumns + 1. A cell counts when it has at least one item whose
  // first text is not "--".
  for (int r = 0; r < t->GetRowCount(); ++r)
    for (int c = 2; c < kColumns + 2; ++c)
      filled += t->GetItem(r, c)->GetCount() && (*t->GetItem(r, c))[0].text != "--";
  t->DetachView();
  Quillon::Host::TaskPool::WaitAll();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds <= 0) rounds = 3;
  // Set before the probe table and the request bodies are built, so both carry it.
  __logon_account__ = "bench";
  Quillon::Services::SampleServices services;
  if (!services.Start(Quillon::Services::ServicesOptions())) {
    std::fprintf(stderr, "cannot start the sample services\n");
    return 1;
  }
  std::vector<std::string> codes = Codes(services.Data(), kRows);
  // Used only to build the request bodies; it is never downloaded.
  auto probe = MakeTable(services.Data(), codes, kColumns, "bench-");
  std::vector<bench_support::RawRequest> requests = Requests(codes, *probe);
  std::printf("report download: %zu securities x %d indicators = %zu requests, %d workers\n", codes.size(), kColumns,
              requests.size(), kWorkers);
  TavChartLog::SetEchoToStderr(false);

  long failures = 0;
  int filled = 0;
  // failures and filled hold the last round's counts, while the times are the best of all rounds.
  bench_support::RoundFigures f = bench_support::AlternateRounds(
      rounds, [&] { return bench_support::RawFloor(services.BaseUrl(), requests, kWorkers, failures); },
      [&] { return TableDownload(services.BaseUrl(), services.Data(), codes, filled); });
  std::printf("cpu (client+services): %.3f s raw, %.3f s table per round\n", f.cpuRaw, f.cpuModule);
  std::printf("raw cpprestsdk floor : %8.3f s (%ld failures)\n", f.bestRaw, failures);
  std::printf("report table         : %8.3f s (%d cells with a value of %zu)\n", f.bestModule, filled,
              codes.size() * kColumns);
  // For example, a best table time of 2.4 s against a raw time of 2.0 s prints 1.20.
  std::printf("ratio                : %8.2f (target <= 1.2)\n", f.bestModule / f.bestRaw);
  return 0;
}
