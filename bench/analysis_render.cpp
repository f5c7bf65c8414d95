// One analysis page at 1600 x 900: UpdateChart (series, ranges, list) plus drawing
// the page to a PNG file, next to the floor of drawing an empty container of the
// same size to PNG (surface, background and PNG encoding) in the same run.
// Target: under 100 ms for the page.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "analysis/ORBDataAnalysis.h"
#include "host/ChartRender.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleData.h"
#include "services/SampleServices.h"
#include "support/TestHome.h"

namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
using Quillon::Host::MessageLoop;

namespace {
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
}  // namespace

int main(int argc, char** argv) {
  // Default of 20 rounds; atoi returns 0 for a non-number, and that, like any count that is not
  // positive, falls back to 20.
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (rounds <= 0) rounds = 20;
  if (!Quillon::UI::ChartRenderAvailable()) {
    std::fprintf(stderr, "renderer not built\n");
    return 1;
  }
  verdan_test::TempDir home;
  // Points the module's home at the temporary directory, which is also where both PNG files are
  // written.
  __main_home__ = home.path();
  Quillon::Services::SampleServices services;
  if (!services.Start({})) {
    std::fprintf(stderr, "sample services did not start\n");
    return 1;
  }
  HWND parent = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  MoveWindow(parent, 0, 0, 1600, 900, FALSE);
  // Creates the module by its registered name as a child of parent. dynamic_cast yields null when
  // the name is unknown or the module is of another type.
  auto* module = dynamic_cast<DA::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_DataAnalysis_", parent));
  if (!module) {
    std::fprintf(stderr, "analysis module not registered\n");
    return 1;
  }
  module->GetData()->SetApiBase(services.BaseUrl());
  MoveWindow(module->GetSafeHwnd(), 0, 0, 1600, 900, TRUE);
  // Calls OnSize directly after the move, so the layout is laid out at 1600 × 900 before any data
  // arrives.
  module->OnSize(0, 1600, 900);

  // A block of 40 companies of the sample universe, downloaded once.
  Quillon::Services::SampleData data(20261213);
  HQ::StockList block;
  block.SetName("样本板块");
  // Takes the first 40 securities whose code is not empty and does not start with 't'.
  for (const auto& s : data.Securities()) {
    if (block.GetCount() >= 40) break;
    if (!s.code.empty() && s.code[0] != 't') block.AddStock(s.code, s.name);
  }
  // SendMessage is synchronous, so passing the address of the stack-held block is valid while it
  // runs.
  SendMessage(module->GetSafeHwnd(), DA::kMsgSetStockList, reinterpret_cast<WPARAM>(&block), 0);
  // Waits for both the download to end and the splash to close, at most 60 s; otherwise the
  // program exits with 1.
  if (!MessageLoop::Instance().RunUntil(
          [&] { return !module->GetData()->IsDownloading() && !module->GetChart()->IsSplashEnabled(); },
          std::chrono::seconds(60))) {
    std::fprintf(stderr, "download did not complete\n");
    return 1;
  }

  // An empty container of the same size as the page, used as the PNG floor.
  Quillon::UI::ChartContainer empty;
  RECT rc{};
  rc.right = 1600;
  rc.bottom = 900;
  empty.Create(nullptr, rc);
  empty.SizeChange(1600, 900);

  const std::string pagePng = home.path() + "page.png", floorPng = home.path() + "floor.png";
  double bestPage = 1e9, bestFloor = 1e9, bestUpdate = 1e9;
  // Each round draws the floor first and then the page. bestPage runs from t1, so it covers
  // UpdateChart plus the PNG. The three minima are taken separately and may come from different
  // rounds.
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    Quillon::UI::RenderChartContainerToPng(&empty, floorPng);
    bestFloor = std::min(bestFloor, Seconds(t0));

    auto t1 = std::chrono::steady_clock::now();
    module->UpdateChart(true);
    double update = Seconds(t1);
    std::string error;
    if (!Quillon::UI::RenderChartContainerToPng(module->GetChart(), pagePng, nullptr, &error)) {
      std::fprintf(stderr, "render failed: %s\n", error.c_str());
      return 1;
    }
    bestPage = std::min(bestPage, Seconds(t1));
    bestUpdate = std::min(bestUpdate, update);
  }
  std::printf("analysis page render: 1600x900, %d companies, %zu series, %d rounds\n", module->GetData()->GetRowCount(),
              module->GetCharts().size(), rounds);
  std::printf("empty container PNG floor : %8.2f ms\n", bestFloor * 1000);
  std::printf("UpdateChart               : %8.2f ms\n", bestUpdate * 1000);
  std::printf("UpdateChart + page PNG    : %8.2f ms (target < 100 ms)\n", bestPage * 1000);
  // For example, a 60 ms page against a 20 ms floor prints 3.00.
  std::printf("ratio to floor            : %8.2f\n", bestPage / bestFloor);
  // Tears down the module before its parent window, then waits for pool tasks.
  Quillon::Host::DestroyModule(module);
  DestroyWindow(parent);
  Quillon::Host::TaskPool::WaitAll();
  return 0;
}
