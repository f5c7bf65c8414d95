// Competition page replies ({"data": [{"stock_id", "data"}]}) of one report type:
// the reply parsed as the request layer parses it, stored into a store of three
// companies (one of them a code without a market suffix), then the page built
// from the cells as the analysis module builds it after the download.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "analysis/CompetitionDataAnalysis.h"

using namespace Quillon::ORB::VERDAN;
using namespace Quillon::ORB::VERDAN::CompetitionDataAnalysis;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value reply;
  if (!verdan_fuzz::ParseReply(data, size, reply)) return 0;
  auto store = std::make_shared<CompetitionData>();
  store->AddRow("600000.sh", "浦发银行");
  store->AddRow("00001.hk", "长和");
  store->AddRow("RS0001", "路演企业甲");
  const CompetitionType& type = CompetitionTypes().front();
  auto index = std::make_shared<DataAnalysis::VirtaulIndexData>(type.caption, 1, kCompetitionPath, type.colour,
                                                                DataAnalysis::kChartTypeBar, type.position,
                                                                type.caption, type.caption, type.type);
  store->AddIndex(index);
  DataAnalysis::ReqeustDataQueue queue;
  store->CreateRequests(queue);
  if (queue.empty()) __builtin_trap();  // the selected type always makes a request
  store->FillReply(reply, *queue.front());

  CompetitionPageInput page;
  page.home = verdan_fuzz::FuzzHome();
  page.userId = "fuzz01";
  page.webDomain = "web.example.cn";
  page.releaseBase = "http://127.0.0.1:1";
  page.debugBase = "http://127.0.0.1:8080";
  page.currentType = type.caption;
  for (int i = 0; i < store->GetRowCount(); ++i) {
    auto row = store->GetRowByIndex(i);
    if (!row) continue;
    page.companies.push_back({row->code, row->name, store->GetCellText(i, index->column)});
  }
  BuildCompetitionPage(page);
  return 0;
}
