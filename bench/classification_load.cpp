// Start-up load of the classification data on the sample installation:
// LoadAllClassificationData plus the industry holder's LoadNodeStock, measured
// next to two references in the same run:
//   floor    reading and parsing the same files with jsoncpp on one thread;
//   one task the same load with LoadNodeStock on one task instead of six.
// Prints the times, the ratios (targets: six tasks faster than one task, and
// within 1.5 x the floor divided by the cores used) and the peak memory per
// stored symbol.
#include <dirent.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/SysKit.h"
#include "navigation/ClassificationData.h"
#include "services/SampleClassification.h"
#include "support/TestHome.h"

namespace C = Quillon::ORB::VERDAN::Classification;

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, std::strlen(key), key) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  return 0;
}

void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

std::vector<std::string> JsonFiles(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) out.push_back(dir + n);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The floor: every file read and parsed on one thread.
double Floor(const std::vector<std::string>& files, size_t& bytes) {
  auto start = std::chrono::steady_clock::now();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  bytes = 0;
  for (const std::string& f : files) {
    std::string text;
    Quillon::Path::ReadFile(f, text);
    bytes += text.size();
    Json::Value v;
    std::string err;
    reader->parse(text.data(), text.data() + text.size(), &v, &err);
  }
  return Seconds(start);
}

double Load(int tasks) {
  C::ClassificationDataNewPtr industry = C::GetClassificationDataNew("岚峰行业分类");
  industry->SetNodeStockTasks(tasks);
  // As at start-up: no earlier trees to release inside the measured load.
  industry->Clear();
  for (const char* name : {"标签分类", "标签分类-沪深", "标签分类-新三板"}) C::GetClassificationData(name)->Clear();
  auto start = std::chrono::steady_clock::now();
  C::LoadAllClassificationData();
  industry->WaitNodeStock();
  return Seconds(start);
}

size_t StoredSymbols() {
  size_t n = 0;
  for (const C::NaviTreeItemPtr& node : C::GetClassificationDataNew("岚峰行业分类")->GetNodes())
    for (const char* l : C::kMarketListNames)
      if (auto list = node->GetMarketList(l)) n += (size_t)list->GetCount();
  for (const char* name : {"标签分类", "标签分类-沪深", "标签分类-新三板"})
    for (const C::NaviTreeItemPtr& node : C::GetClassificationData(name)->GetNodes())
      if (auto list = node->GetSecurities()) n += (size_t)list->GetCount();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  verdan_test::TempDir home;
  if (!Quillon::Services::WriteSampleClassificationData(home.path())) {
    std::fprintf(stderr, "cannot write the sample classification data\n");
    return 1;
  }
  __main_home__ = home.path();
  std::vector<std::string> files = JsonFiles(home.path() + "classificationdata/");

  // Memory: the first load, from a reset peak.
  long before = StatusKb("VmRSS:");
  ResetPeak();
  Load(6);
  long peak = StatusKb("VmHWM:");
  size_t symbols = StoredSymbols();

  double bestFloor = 1e9, bestSix = 1e9, bestOne = 1e9;
  size_t bytes = 0;
  for (int r = 0; r < rounds; ++r) {
    bestFloor = std::min(bestFloor, Floor(files, bytes));
    bestSix = std::min(bestSix, Load(6));
    bestOne = std::min(bestOne, Load(1));
  }
  unsigned cores = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
  double floorPerCore = bestFloor / cores;
  std::printf("classification_load: %zu files, %.1f MB, %zu industry nodes, %zu stored symbols, best of %d\n",
              files.size(), bytes / 1048576.0, C::GetClassificationDataNew("岚峰行业分类")->GetNodeCount(), symbols,
              rounds);
  std::printf("  floor (read + jsoncpp parse, 1 thread): %8.1f ms\n", bestFloor * 1000);
  std::printf("  load, LoadNodeStock on 6 tasks        : %8.1f ms\n", bestSix * 1000);
  std::printf("  load, LoadNodeStock on 1 task         : %8.1f ms\n", bestOne * 1000);
  std::printf("  ratio six tasks / one task            : %.3f (target < 1: %s)\n", bestSix / bestOne,
              bestSix < bestOne ? "met" : "NOT met");
  std::printf("  ratio six tasks / (floor / %u cores)   : %.3f (target <= 1.5: %s)\n", cores, bestSix / floorPerCore,
              bestSix <= 1.5 * floorPerCore ? "met" : "NOT met");
  std::printf("  peak memory: %.1f MB above the start, %.1f bytes per stored symbol\n", (peak - before) / 1024.0,
              symbols ? (peak - before) * 1024.0 / symbols : 0.0);
  return 0;
}
