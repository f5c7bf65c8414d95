// Sorting 100,000 rows by a decimal column (a header click) next to
// std::stable_sort of the same keys with their indices. Memory per cell reported.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bench/report_common.h"

using namespace report_bench;

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 5;

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (rounds <= 0) rounds = 5;
  Quillon::Services::SampleData data(20261213);
  // Codes: the universe, then made-up ones up to 100,000 rows.
  std::vector<std::string> codes = Codes(data, kRows);
  for (int i = (int)codes.size(); i < kRows; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%06d.bx", i);
    codes.push_back(buf);
  }
  size_t heapBefore = HeapInUse();
  auto table = MakeTable(data, codes, kColumns, "sort-");
  table->PrepareCells();
  // Decimal values, a few empty, as replies of 50 fill them.
  RV::ReportIndexDataPtr col = table->GetColumn(0);  // "double"
  RV::DownloadTaskItem item;
  item.columnIds = {col->columnid};
  item.valuetypes = {col->valuetype};
  for (size_t start = 0; start < codes.size(); start += 50) {
    Json::Value reply;
    for (size_t i = start; i < codes.size() && i < start + 50; ++i) {
      reply["symbol"].append(codes[i]);
      uint64_t h = data.Hash(codes[i]);
      if (h % 20 == 0)
        reply["data"].append(Json::Value());
      else
        reply["data"].append((double)(int64_t)(h % 2000000000) / 100.0 - 5e6);
    }
    reply["index"] = col->ToIndexObject();
    table->FillJsonData(reply, item);
  }
  size_t heapAll = HeapInUse() - heapBefore;
  std::printf("report sort: %d rows, decimal column\n", kRows);

  double bestFloor = 1e9, bestSort = 1e9;
  for (int round = 0; round < rounds; ++round) {
    // Floor: the same keys (read out beforehand) with their indices.
    std::vector<std::pair<double, int>> keys;
    keys.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
      double k;
      if (table->GetRow(r)->Cell(col->columnid)->NumberKey(k)) keys.emplace_back(k, r);
    }
    auto t0 = std::chrono::steady_clock::now();
    std::stable_sort(keys.begin(), keys.end(), [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
      return a.first < b.first;
    });
    bestFloor = std::min(bestFloor, Seconds(t0));

    // Table: unsorted -> ascending (two clicks elsewhere reset it to a fresh column).
    table->Sort(0);
    auto t1 = std::chrono::steady_clock::now();
    table->Sort(2);
    bestSort = std::min(bestSort, Seconds(t1));
    if (table->GetSortState() != -1) std::fprintf(stderr, "unexpected sort state\n");
  }
  std::printf("std::stable_sort floor : %8.4f s\n", bestFloor);
  std::printf("header click (sort)    : %8.4f s\n", bestSort);
  std::printf("ratio                  : %8.2f (target <= 1.5)\n", bestSort / bestFloor);
  std::printf("memory per cell        : %8.1f bytes (rows, cells and values of %d x %d)\n",
              (double)heapAll / ((double)kRows * kColumns), kRows, kColumns);
  return 0;
}
