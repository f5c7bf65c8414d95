// Report replies: one batch reply stored into a table of three rows and columns of
// every value type, then every cell read as the list draws it.
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "report/VirtualListData.h"

using namespace Quillon::ORB::VERDAN::ReportView;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  Json::Value reply;
  if (!verdan_fuzz::ParseJson(data, size, reply)) return 0;
  auto list = std::make_shared<VirtualListData>();
  list->AddSecurity("600000.sh", "浦发银行");
  list->AddSecurity("600030.sh", "中信证券");
  list->AddSecurity("00001.hk", "长和");
  DownloadTaskItem item;
  const int types[] = {kValueInt32, kValueInt64, kValueString, kValueDecimal, kValueDate, 9};
  for (int t : types) {
    int id = list->AddColumn(std::make_shared<ReportIndexData>("指标", "guid-" + std::to_string(t), t, "double"));
    item.columnIds.push_back(id);
    item.valuetypes.push_back(t);
  }
  list->PrepareCells();
  list->FillJsonData(reply, item);
  for (int r = 0; r < list->GetRowCount(); ++r)
    for (int c = 0; c < list->GetColumnCount() + 2; ++c) list->GetItem(r, c);
  return 0;
}
