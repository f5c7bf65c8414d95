// Analysis replies of every store shape: "symbol"/"field"/"enddate" and
// "symbol"/"x"/"y", stored into a store of three rows, then the derived
// indicators, the sort and the chart tables.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "analysis/VirtualData.h"
#include "host/Chart.h"

using namespace Quillon::ORB::VERDAN::DataAnalysis;

// FuzzHome runs first so the host globals point into the scratch folder before any store exists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value reply;
  if (!verdan_fuzz::ParseJson(data, size, reply)) return 0;
  // A fresh three-row store for each input, so no stored value carries over between inputs.
  auto store = std::make_shared<VirtualData>();
  store->AddRow("600000.sh", "浦发银行");
  store->AddRow("600030.sh", "中信证券");
  store->AddRow("00001.hk", "长和");
  auto bar = std::make_shared<VirtaulIndexData>("市值（万元）", 1, "/ehr-interface/API/Analysis", 0x2EC8CA,
                                                kChartTypeBar, 0, "市值", "label", 0);
  auto pie = std::make_shared<VirtaulIndexData>("分布", 1, "/ehr-interface/API/ValuationAnalysis", 0x2EC8CA,
                                                kChartTypePie, 0, "分布", "label", 0);
  store->AddIndex(bar);
  store->AddIndex(pie);
  ReqeustDataItem q;
  q.column = bar->column;
  // The same reply is fed to both fill paths, so every shape reaches one of them.
  store->FillJsonData(reply, q);
  q.column = pie->column;
  store->FillJsonData2(reply, q);
  store->ComputeDerivedIndexes();
  store->SortByColumn(bar->column);
  Quillon::UI::ChartData values, labels;
  double high = 0, low = 0;
  // values, labels, high and low are reused by the pie call that follows.
  store->FillChartData(bar->column, &values, 0, 3, &labels, high, low);
  store->FillPieData(pie->column, &values, 0, 3, &labels, high, low);
  // The cell texts are fetched only to exercise formatting; the results are discarded.
  for (int pos = 0; pos < 3; ++pos) store->GetCellText(pos, bar->column);
  return 0;
}
