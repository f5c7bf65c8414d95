// Storing and formatting 1,000,000 cells (20,000 replies of 50 values, every value
// type, nulls, numbers and strings that are numbers, dates) next to parsing the
// same reply texts without storing.
#include <cstdio>
#include <cstdlib>

#include "bench/report_common.h"
#include "host/JsonText.h"
#include "services/endpoints/ReportDataValues.h"

using namespace report_bench;

namespace {

// Five thousand codes by 200 columns gives the million cells.
constexpr int kRows = 5000;
constexpr int kColumns = 200;  // 5,000 x 200 = 1,000,000 cells

// Pairs a reply's compact JSON text with the task item that FillJsonData needs to place its
// values.
struct Reply {
  std::string text;
  RV::DownloadTaskItem item;
};

// The success flag and error text are discarded, so the caller gets v as the reader left it.
Json::Value ParseText(Json::CharReader& reader, const std::string& text) {
  Json::Value v;
  std::string errs;
  reader.parse(text.data(), text.data() + text.size(), &v, &errs);
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  if (rounds <= 0) rounds = 3;
  Quillon::Services::SampleData data(20261213);
  std::vector<std::string> codes = Codes(data, kRows);
  auto table = MakeTable(data, codes, kColumns, "store-");

  // The replies the services would send, as text.
  std::vector<Reply> replies;
  // Batches of 50 codes, each answered once per column: 100 batches times 200 columns gives 20,000
  // replies.
  for (size_t start = 0; start < codes.size(); start += 50) {
    Json::Value symbol(Json::arrayValue);
    for (size_t i = start; i < codes.size() && i < start + 50; ++i) symbol.append(codes[i]);
    for (const auto& c : table->GetColumns()) {
      Json::Value reply;
      reply["symbol"] = symbol;
      reply["index"] = c->ToIndexObject();
      Json::Value values(Json::arrayValue);
      for (const auto& s : symbol)
        values.append(Quillon::Services::ReportValue(data, s.asString(), c->guid, c->returntype, Json::Value()));
      reply["data"] = values;
      Reply r;
      r.text = Quillon::JsonText::Compact(reply);
      r.item.columnIds = {c->columnid};
      r.item.valuetypes = {c->valuetype};
      replies.push_back(std::move(r));
    }
  }
  size_t cells = codes.size() * (size_t)kColumns;
  std::printf("report store: %zu replies, %zu cells\n", replies.size(), cells);

  Json::CharReaderBuilder rb;
  std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
  // The heap growth across PrepareCells alone is the cost of the empty cells.
  size_t heapBefore = HeapInUse();
  table->PrepareCells();
  size_t heapCells = HeapInUse() - heapBefore;
  double bestParse = 1e9, bestStore = 1e9;
  size_t check = 0;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    // Summing the data sizes keeps the parse from being skipped. It is divided by the round count
    // later to give values per round.
    for (const auto& r : replies) check += ParseText(*reader, r.text)["data"].size();
    bestParse = std::min(bestParse, Seconds(t0));
    auto t1 = std::chrono::steady_clock::now();
    // The store timing includes parsing the same texts, so the ratio measures store and format
    // cost on top of parsing. Every round refills the same cells.
    for (const auto& r : replies) table->FillJsonData(ParseText(*reader, r.text), r.item);
    bestStore = std::min(bestStore, Seconds(t1));
  }
  size_t heapFilled = HeapInUse() - heapBefore;
  int empty = 0;
  // Samples the first 200 rows of column 2, counting cells formatted as "--".
  for (int r = 0; r < 200; ++r) empty += (*table->GetItem(r, 2))[0].text == "--";
  std::printf("parse only           : %8.3f s (%zu values)\n", bestParse, check / (size_t)rounds);
  std::printf("parse, store, format : %8.3f s\n", bestStore);
  std::printf("ratio                : %8.2f (target <= 2)\n", bestStore / bestParse);
  std::printf("memory per cell      : %8.1f bytes empty, %.1f bytes with its value (%d of 200 sampled empty)\n",
              (double)heapCells / (double)cells, (double)heapFilled / (double)cells, empty);
  return 0;
}
