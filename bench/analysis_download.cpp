// Download of a block of 4,000 companies on a page of 14 indicators through the
// analysis data store (RequestData to the completion message), next to the same
// requests sent by a raw cpprestsdk client on five workers in the same run (bodies
// read, not parsed).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/VirtualData.h"
#include "bench/BenchSupport.h"
#include "host/Chart.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"

namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
using bench_support::CompactJson;
using bench_support::RawRequest;
using bench_support::Seconds;

namespace {

// Caps how many codes Codes keeps. The request count is ceil(codes / kBatchSize) × kIndicators; if
// kBatchSize is 200, 4,000 codes give 20 batches × 14 = 280 requests.
constexpr size_t kCompanies = 4000;
constexpr int kWorkers = 5;

// Indicator k goes to kPaths[k % 4], so the four paths rotate: indicators 0, 4, 8 and 12 use the
// first. Requests and StoreDownload both index it this way, so the raw floor posts to the same
// endpoints as the store.
const char* const kPaths[] = {"/ehr-interface/API/Analysis", "/ehr-interface/API/ValuationAnalysis",
                              "/ehr-interface/API/ManagementAnalysis", "/ehr-interface/api/getPowerEfficiency"};
const char* const kNames[] = {"市值",         "账面权益",     "股息率",     "净资产收益率", "净利润率",
                              "毛利率",       "资产负债率",   "流动比率",   "速动比率",     "存货周转率",
                              "总资产周转率", "净利润增长率", "累计总募资", "累计总分红"};
// Number of indicators, taken from the size of kNames, so adding a name adds a column and a
// request per batch.
constexpr int kIndicators = sizeof kNames / sizeof kNames[0];

// Keeps the first kCompanies securities in universe order, or all of them when the universe is
// smaller. The loop still walks the whole universe but adds nothing once the cap is reached.
std::vector<std::string> Codes(const Quillon::Services::SampleData& data) {
  std::vector<std::string> out;
  for (const auto& s : data.Securities())
    if (out.size() < kCompanies) out.push_back(s.code);
  return out;
}

// The requests the store sends: one per batch of 200 codes and indicator.
std::vector<RawRequest> Requests(const std::vector<std::string>& codes) {
  std::vector<RawRequest> out;
  // Steps by the store's batch size; the last batch is shorter when codes.size() is not a multiple
  // of it, and an empty code list gives no requests.
  for (size_t start = 0; start < codes.size(); start += DA::VirtualData::kBatchSize) {
    Json::Value symbol(Json::arrayValue);
    for (size_t i = start; i < codes.size() && i < start + DA::VirtualData::kBatchSize; ++i) symbol.append(codes[i]);
    for (int k = 0; k < kIndicators; ++k) {
      Json::Value body;
      body["symbol"] = symbol;
      body["field"] = Json::Value(Json::arrayValue);
      body["name"] = kNames[k];
      out.push_back({kPaths[k % 4], CompactJson(body)});
    }
  }
  return out;
}

double StoreDownload(const std::string& base, const Quillon::Services::SampleData& data,
                     const std::vector<std::string>& codes, int& valid) {
  // A 1600 × 900 container created without a parent, given to the store as its chart owner
  // together with the module.
  Quillon::UI::ChartContainer chart;
  RECT rc;
  rc.right = 1600;
  rc.bottom = 900;
  chart.Create(nullptr, rc);
  TavModule9 module;
  bool finished = false;
  // The only message acted on is kMsgDownloadFinished, which sets finished and so ends the
  // RunUntil wait below.
  HWND window = Quillon::Host::CreateHostWindow([&](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == DA::VirtualData::kMsgDownloadFinished) finished = true;
    return 0;
  });
  auto store = std::make_shared<DA::VirtualData>();
  store->SetApiBase(base);
  store->SetOwner(&module, &chart);
  store->SetWindow(window);
  for (const auto& c : codes) {
    const auto* rec = data.FindSecurity(c);
    // Rows are named after the security, falling back to the code when FindSecurity finds no
    // record.
    store->AddRow(c, rec ? rec->name : c);
  }
  for (int k = 0; k < kIndicators; ++k)
    store->AddIndex(
        std::make_shared<DA::VirtaulIndexData>(kNames[k], 1, kPaths[k % 4], 0x5B9BD5, 120, k, kNames[k], kNames[k], 0));
  // Time runs from RequestData until the loop sees finished. If the five-minute cap is reached
  // first, the time is the cap and valid comes out short.
  auto started = std::chrono::steady_clock::now();
  store->RequestData();
  Quillon::Host::MessageLoop::Instance().RunUntil([&] { return finished; }, std::chrono::minutes(5));
  double s = Seconds(started);
  // Counts the cells that exist and are not marked invalid, over every row and index; the most is
  // codes × kIndicators.
  valid = 0;
  for (int pos = 0; pos < store->GetRowCount(); ++pos)
    for (const auto& ind : store->GetIndexes()) {
      auto cell = store->GetCell(pos, ind->column);
      valid += cell && !cell->invalid;
    }
  // Detaches the store and closes its window, then waits for pool tasks before chart and module
  // leave scope.
  store->ClearOwner();
  DestroyWindow(window);
  Quillon::Host::TaskPool::WaitAll();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for a non-number, so any count that is not positive falls back to 3.
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds <= 0) rounds = 3;
  Quillon::Services::SampleServices services;
  if (!services.Start(Quillon::Services::ServicesOptions())) {
    std::fprintf(stderr, "cannot start the sample services\n");
    return 1;
  }
  // Turned off after the services start, so log echo to stderr is not part of the timed rounds.
  TavChartLog::SetEchoToStderr(false);
  std::vector<std::string> codes = Codes(services.Data());
  std::vector<RawRequest> requests = Requests(codes);
  std::printf("analysis download: %zu companies x %d indicators = %zu requests, %d workers\n", codes.size(),
              kIndicators, requests.size(), kWorkers);

  long failures = 0;
  int valid = 0;
  // failures and valid are overwritten on each call, so the printed counts are those of the last
  // round, while the times are the best.
  bench_support::RoundFigures f = bench_support::AlternateRounds(
      rounds, [&] { return bench_support::RawFloor(services.BaseUrl(), requests, kWorkers, failures); },
      [&] { return StoreDownload(services.BaseUrl(), services.Data(), codes, valid); });
  std::printf("cpu (client+services): %.3f s raw, %.3f s store per round\n", f.cpuRaw, f.cpuModule);
  std::printf("raw cpprestsdk floor : %8.3f s (%ld failures)\n", f.bestRaw, failures);
  std::printf("analysis data store  : %8.3f s (%d valid cells of %zu)\n", f.bestModule, valid,
              codes.size() * kIndicators);
  // Ratio of the best store time to the best raw time; for example, 1.8 s against 1.5 s gives
  // 1.20, which is just within the target.
  std::printf("ratio                : %8.2f (target <= 1.2)\n", f.bestModule / f.bestRaw);
  return 0;
}
