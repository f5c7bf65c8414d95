// Download replies read from their text against the same replies read as values:
// whenever the report table or the analysis store takes a plain reply from its text,
// the request layer must read the text as a value too, and the value path must leave
// the table or store showing exactly the same.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/VirtualData.h"
#include "net/HttpJson.h"
#include "report/VirtualListData.h"

namespace RV = Quillon::ORB::VERDAN::ReportView;
namespace DA = Quillon::ORB::VERDAN::DataAnalysis;

namespace {

const char* const kCodes[] = {"600000.sh", "600030.sh", "00001.hk"};

std::vector<std::string> ReportCells(bool byText, const std::string& text, const Json::Value* value) {
  auto list = std::make_shared<RV::VirtualListData>();
  for (const char* c : kCodes) list->AddSecurity(c, c);
  RV::DownloadTaskItem item;
  const int types[] = {RV::kValueInt32, RV::kValueInt64, RV::kValueString, RV::kValueDecimal, RV::kValueDate, 9};
  for (int t : types) {
    item.columnIds.push_back(list->AddColumn(std::make_shared<RV::ReportIndexData>("指标", "g", t, "double")));
    item.valuetypes.push_back(t);
  }
  list->PrepareCells();
  std::vector<std::string> out;
  if (byText) {
    if (!list->FillJsonText(text, item)) return out;
  } else {
    list->FillJsonData(*value, item);
  }
  for (int r = 0; r < list->GetRowCount(); ++r)
    for (int c = 2; c < list->GetColumnCount() + 2; ++c) {
      auto* items = list->GetItem(r, c);
      out.push_back(items && items->GetCount() ? (*items)[0].text : "<none>");
    }
  for (int id : item.columnIds) out.push_back(std::to_string(list->GetColumnWidth(id)));
  return out;
}

std::vector<std::string> AnalysisCells(bool byText, bool route, const std::string& text, const Json::Value* value) {
  auto store = std::make_shared<DA::VirtualData>();
  for (const char* c : kCodes) store->AddRow(c, c);
  const char* path = route ? "/ehr-interface/API/Route" : "/ehr-interface/API/Analysis";
  store->AddIndex(std::make_shared<DA::VirtaulIndexData>("指标", 1, path, 0x5B9BD5, 0, 0, "指标", "指标", 0));
  DA::ReqeustDataItem item;
  item.path = path;
  item.column = store->GetIndexes().front()->column;
  // The text path is also given a run of rows to look in first (none, or starting
  // at row 0..2); the value path finds every row by code.
  item.firstRow = byText ? (int)(text.size() % 4) - 1 : -1;
  std::vector<std::string> out;
  if (byText) {
    if (!store->FillReplyText(text, item)) return out;
  } else {
    store->FillReply(*value, item);
  }
  for (int pos = 0; pos < store->GetRowCount(); ++pos) {
    DA::VirtualItemDataPtr c = store->GetCell(pos, item.column);
    out.push_back(c ? c->text + "/" + std::to_string((int)c->invalid) + "/" + std::to_string(c->value) + "/" +
                          std::to_string(c->second)
                    : "-");
  }
  out.push_back(store->GetEndDate(item.column));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  verdan_fuzz::FuzzHome();
  const std::string text = verdan_fuzz::Text(data, size);
  // The request layer hands owners only plain text (see Request.cpp).
  if (!Quillon::ORB::VERDAN::Net::IsPlainJsonText(text)) return 0;
  std::vector<std::string> report = ReportCells(true, text, nullptr);
  std::vector<std::string> analysis[2] = {AnalysisCells(true, false, text, nullptr),
                                          AnalysisCells(true, true, text, nullptr)};
  if (report.empty() && analysis[0].empty() && analysis[1].empty()) return 0;
  Json::Value value;
  if (!verdan_fuzz::ParseReply(data, size, value)) std::abort();  // taken as text, refused as a value
  if (!report.empty() && report != ReportCells(false, text, &value)) std::abort();
  for (int route = 0; route < 2; ++route)
    if (!analysis[route].empty() && analysis[route] != AnalysisCells(false, route == 1, text, &value)) std::abort();
  return 0;
}
