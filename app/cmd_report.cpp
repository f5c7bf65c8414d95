// verdan report: builds a report table (securities x indicators) through the
// module, downloads it with a progress bar driven by the list's splash title,
// sorts it by header clicks and prints it as displayed, as CSV or as JSON.
//
//   verdan report --market 沪深 --securities 600000.sh,000001.sz --index INDEX[,INDEX...]
//                 [--param INDEX:NAME=VALUE ...] [--sort COLUMN[,COLUMN...]] [--csv [--raw] | --json]
//   verdan report --market 沪深 --block NAME NODE --index INDEX ...
//   verdan report ... --save-plan NAME    saves the indicator set as the user's own set
//   verdan report ... --plan NAME         takes the indicators of a saved set (then --index
//                                         is optional and adds further indicators)
//
// INDEX is a GUID, a folder path of the catalogue ("利润表/常用指标/营业收入") or a
// name only one indicator has.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/NaviBlock.h"
#include "app/ReportColumns.h"
#include "app/TerminalText.h"
#include "host/JsonText.h"
#include "report/ORBReportData.h"
#include "report/ReportExport.h"
#include "report/ReportFilter.h"
#include "host/Chart.h"
#include "host/OutputFile.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/MyIndexData.h"
#include "report/VirtualListData.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;
namespace RV = Quillon::ORB::VERDAN::ReportView;

namespace {

struct ReportArgs {
  std::string market = "沪深";
  std::vector<std::string> securities;
  std::string blockName, blockNode;
  std::vector<std::string> guids;
  std::vector<std::string> params;  // GUID:NAME=VALUE
  std::vector<std::string> sort;
  std::vector<std::string> filters;  // "COLUMN OP VALUE[,VALUE]"
  std::string exportPath;
  std::string savePlan;  // the user's own indicator set to save the columns as
  std::string plan;      // the user's own indicator set to take the columns from
  bool csv = false;
  bool raw = false;  // CSV of the stored values, unformatted, an empty field for a missing one
  bool json = false;
};

// Returns kRunCommand or the exit status (0 after --help).
int ParseArgs(const std::vector<std::string>& args, ReportArgs& out) {
  auto app = CommandParser("report");
  std::vector<std::string> securities, guids, sort, block;
  app->add_option("--market", out.market, "market of the indicator catalogue")->type_name("M")->default_str(out.market);
  app->add_option("--securities", securities, "the securities, comma-separated")
      ->allow_extra_args(false)
      ->type_name("C,C");
  app->add_option("--block", block, "the securities of a node of a classification")
      ->expected(2)
      ->allow_extra_args(false)
      ->type_name("NAME NODE");
  AddRepeated(*app, "--index", guids, "indicators: GUID, name or folder path, comma-separated", "G[,G]");
  AddRepeated(*app, "--param", out.params,
              "a parameter of an indicator (repeatable); G: its GUID or what --index named it by", "G:NAME=VALUE");
  AddRepeated(*app, "--filter", out.filters, "keep the rows that match (repeatable); OP: = != < <= > >= between ...",
              "\"COL OP V[,V]\"");
  app->add_option("--sort", sort, "sort by these columns (header clicks)")
      ->allow_extra_args(false)
      ->type_name("COL[,COL]");
  app->add_option("--export", out.exportPath, "also write the table to a workbook")->type_name("FILE.xlsx");
  app->add_option("--save-plan", out.savePlan, "save the indicators as the user's own set")->type_name("NAME");
  app->add_option("--plan", out.plan, "take the indicators of the user's own set")->type_name("NAME");
  app->add_flag("--csv", out.csv, "print CSV instead of the aligned table");
  app->add_flag("--raw", out.raw, "with --csv: unformatted values, an empty field for a missing one")->needs("--csv");
  AddJsonFlag(*app, out.json);
  int status = ParseCommand(*app, "report", args);
  if (status != kRunCommand) return status;
  for (const auto& s : securities)
    for (auto& c : SplitList(s)) out.securities.push_back(c);
  for (const auto& g : guids)
    for (auto& c : SplitList(g)) out.guids.push_back(c);
  for (const auto& s : sort)
    for (auto& c : SplitList(s)) out.sort.push_back(c);
  if (block.size() == 2) {
    out.blockName = block[0];
    out.blockNode = block[1];
  }
  if ((app->count("--plan") && out.plan.empty()) || (app->count("--save-plan") && out.savePlan.empty())) {
    fprintf(stderr, "verdan report: %s needs a name\n",
            out.plan.empty() && app->count("--plan") ? "--plan" : "--save-plan");
    return 2;
  }
  if (out.json && out.csv) {
    fprintf(stderr, "verdan report: --json and --csv exclude each other\n");
    return 2;
  }
  if (out.securities.empty() == out.blockName.empty()) {
    fprintf(stderr, "verdan report: give either --securities CODE,CODE... or --block NAME NODE\n");
    return 2;
  }
  if (out.guids.empty() && out.plan.empty()) {
    fprintf(stderr, "verdan report: --index GUID[,GUID...] or --plan NAME is required\n");
    return 2;
  }
  return kRunCommand;
}

// The stored value of a displayed row's cell; false when the cell is missing.
bool StoredValue(const RV::VirtualListData& table, int displayRow, int position, RV::ReportItemSnapshot& out) {
  const auto& order = table.GetRowOrder();
  if (displayRow < 0 || (size_t)displayRow >= order.size()) return false;
  RV::ReportRowDataPtr row = table.GetRow(order[(size_t)displayRow]);
  RV::ReportIndexDataPtr column = table.GetColumn(position);
  RV::ReportItemDataPtr cell = row && column ? row->Cell(column->columnid) : nullptr;
  if (!cell) return false;
  out = cell->Snapshot();
  return !out.empty;
}

// The shortest text that reads back as the same double.
std::string ShortestDouble(double d) {
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, end.ptr);
}

// The stored value of a cell as a script wants it: digits without grouping, "" for
// a missing value.
std::string RawCellText(const RV::VirtualListData& table, int displayRow, int position) {
  RV::ReportItemSnapshot v;
  if (!StoredValue(table, displayRow, position, v)) return "";
  if (v.type == RV::kItemInt32 || v.type == RV::kItemInt64) return std::to_string(v.l);
  if (v.type == RV::kItemDouble) return ShortestDouble(v.d);
  return ForTerminal(v.text);
}

// The same as a JSON value's text: a number, a string, or null for a missing value
// (and for a number JSON cannot hold).
std::string JsonCellText(const RV::VirtualListData& table, int displayRow, int position) {
  RV::ReportItemSnapshot v;
  if (!StoredValue(table, displayRow, position, v)) return "null";
  if (v.type == RV::kItemInt32 || v.type == RV::kItemInt64) return std::to_string(v.l);
  if (v.type == RV::kItemDouble) return std::isfinite(v.d) ? ShortestDouble(v.d) : "null";
  return Quillon::JsonText::Compact(Json::Value(v.text));
}

// The table as displayed (filtered and sorted rows), one row a line:
// {"market", "columns": [{"caption", "name", "guid", "parameters": {NAME: VALUE}}],
//  "rows": [{"code", "name", "values": [{"caption", "value"}]}]}. Numbers are
// written whole (the jsoncpp writer rounds to 17 digits), so the text is built
// here with each string written by jsoncpp.
void PrintJsonTable(RV::VirtualListData& table, const std::string& market) {
  auto str = [](const std::string& t) { return Quillon::JsonText::Compact(Json::Value(t)); };
  std::vector<std::string> captions;
  std::string columns;
  for (int i = 0; i < table.GetColumnCount(); ++i) {
    const RV::ReportIndexData& index = *table.GetColumn(i);
    captions.push_back(str(Quillon::Text::Trim(Quillon::Text::ReplaceAll(RV::ColumnCaption(index), "\r", " "))));
    Json::Value parameters(Json::objectValue);
    for (const auto& p : index.parameters) parameters[p.paramname] = p.value;
    columns += std::string(i ? "," : "") + "{\"caption\":" + captions.back() + ",\"name\":" + str(index.name) +
               ",\"guid\":" + str(index.guid) + ",\"parameters\":" + Quillon::JsonText::Compact(parameters) + "}";
  }
  printf("{\"market\":%s,\n\"columns\":[%s],\n\"rows\":[", str(market).c_str(), columns.c_str());
  for (int r = 0; r < table.GetRowCount(); ++r) {
    std::string code, name;
    if (auto* items = table.GetItem(r, 0); items && items->GetCount()) code = (*items)[0].text;
    if (auto* items = table.GetItem(r, 1); items && items->GetCount()) name = (*items)[0].text;
    std::string values;
    for (int i = 0; i < table.GetColumnCount(); ++i)
      values += std::string(i ? "," : "") + "{\"caption\":" + captions[(size_t)i] +
                ",\"value\":" + JsonCellText(table, r, i) + "}";
    printf("%s\n{\"code\":%s,\"name\":%s,\"values\":[%s]}", r ? "," : "", str(code).c_str(), str(name).c_str(),
           values.c_str());
  }
  printf("\n]}\n");
}

void Pad(std::string& s, size_t width) {
  size_t w = DisplayWidth(s);
  if (w < width) s.append(width - w, ' ');
}

void DrawProgress(const std::string& title, bool done) {
  if (!isatty(STDERR_FILENO)) return;  // a bar only where someone watches it
  int percent = 0;
  if (done)
    percent = 100;
  else
    std::sscanf(title.c_str(), "下载数据 (%d%%)", &percent);
  const int width = 30;
  int filled = percent * width / 100;
  fprintf(stderr, "\r[%s%s] %3d%% %s", std::string((size_t)filled, '#').c_str(),
          std::string((size_t)(width - filled), ' ').c_str(), percent,
          ForTerminal(done ? "完成        " : title).c_str());
  if (done) fprintf(stderr, "\n");
  fflush(stderr);
}

// "COLUMN OP VALUE[,VALUE]": COLUMN is a caption (first line) or a guid; OP one of
// = != < <= > >= between notbetween like notlike (or the list's own texts).
bool ParseFilter(const std::string& text, RV::VirtualListData& table, Quillon::UI::IExtendPainting& list,
                 RV::FilterCondition& out, std::string& error) {
  std::istringstream in(text);
  std::string column, op, values;
  in >> column >> op;
  std::getline(in, values);
  values = Quillon::Text::Trim(values);
  if (column.empty() || op.empty() || values.empty()) {
    error = "expected COLUMN OP VALUE";
    return false;
  }
  out.op = RV::FilterOperatorFromText(op);
  if (out.op < 0) {
    error = "unknown operator " + op;
    return false;
  }
  int found = -1;
  for (int c = 2; c < list.GetColumnCount() && found < 0; ++c) {
    std::string caption = list.GetColumnCaption(c);
    caption = caption.substr(0, caption.find_first_of("\r\n"));
    auto col = table.GetColumn(c - 2);
    if (caption == column || (col && col->guid == column)) found = c - 2;
  }
  if (found < 0) {
    error = "no indicator column " + column;
    return false;
  }
  out.columnid = table.GetColumn(found)->columnid;
  size_t comma = values.find(',');
  out.value1 = values.substr(0, comma);
  if (comma != std::string::npos) out.value2 = values.substr(comma + 1);
  if ((out.op == RV::kFilterBetween || out.op == RV::kFilterNotBetween) && out.value2.empty()) {
    error = "between needs two values";
    return false;
  }
  return true;
}

// Saves the table's indicator set as the user's own set (a set of that name is
// replaced) and waits for the service's answer.
bool SaveIndexSet(RV::VirtualListData& table, const std::string& name, const std::string& market, const bool& saved) {
  auto& store = RV::ReportMyIndex::MyIndexData::GetInstance();
  if (!store.DownloadDataAndWait()) {
    fprintf(stderr, "verdan report: the saved indicator sets could not be downloaded\n");
    return false;
  }
  const bool replace = store.Exists(name, market);
  table.SaveMyIndex(name, market, replace);
  // The reply is posted to the owner window only for a success; anything else
  // leaves the wait to run out.
  Quillon::Host::MessageLoop::Instance().RunUntil([&saved] { return saved; }, std::chrono::seconds(30));
  if (!saved) {
    fprintf(stderr, "verdan report: the indicator set %s was not saved (see the log)\n", ForTerminal(name).c_str());
    return false;
  }
  fprintf(stderr, "%s indicator set %s: %d indicators\n", replace ? "replaced" : "saved", ForTerminal(name).c_str(),
          table.GetColumnCount());
  return true;
}

int RunReport(const Options& opt) {
  ReportArgs args;
  if (int status = ParseArgs(opt.args, args); status != kRunCommand) return status;
  std::string why;
  if (!args.exportPath.empty() && !Quillon::Path::CheckReplaceable(args.exportPath, why)) {
    fprintf(stderr, "verdan report: cannot export to %s: %s\n", ForTerminal(args.exportPath).c_str(),
            ForTerminalLines(why).c_str());
    return 2;
  }
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  if (!args.blockName.empty()) {
    std::shared_ptr<HQ::StockList> block;
    std::string error;
    if (!ChooseBlock(args.blockName, args.blockNode, block, error)) {
      fprintf(stderr, "verdan report: %s\n", ForTerminalLines(error).c_str());
      return 1;
    }
    for (int i = 0; i < block->GetCount(); ++i) args.securities.push_back(block->GetStock(i));
    fprintf(stderr, "block %s: %d securities\n", ForTerminal(args.blockNode).c_str(), block->GetCount());
  }

  if (!LogOnCommandUser("report", opt, session)) return 1;

  // Securities with their names from the installation's securities file.
  std::vector<Quillon::Host::SecurityRecord> universe;
  Quillon::Host::LoadSecuritiesFile(Quillon::Host::SecuritiesFilePath(session.home), universe);
  std::map<std::string, std::string> names;
  for (const auto& r : universe) names[r.code] = r.name;
  for (const auto& code : args.securities) {
    if (!names.count(code)) {
      fprintf(stderr, "verdan report: unknown security %s\n", ForTerminal(code).c_str());
      return 2;
    }
  }

  // Indicators of the saved set, then those from the market's catalogue.
  std::vector<RV::ReportIndexDataPtr> columns;
  if (!args.plan.empty()) {
    auto& store = RV::ReportMyIndex::MyIndexData::GetInstance();
    if (!store.DownloadDataAndWait()) {
      fprintf(stderr, "verdan report: the saved indicator sets could not be downloaded\n");
      return 1;
    }
    RV::ReportMyIndex::MyIndexItemPtr set = store.Find(args.plan, args.market);
    if (!set) {
      fprintf(stderr, "verdan report: no saved indicator set %s for %s\n", ForTerminal(args.plan).c_str(),
              ForTerminal(args.market).c_str());
      return 2;
    }
    for (const auto& index : set->indicators) columns.push_back(std::make_shared<RV::ReportIndexData>(index));
    fprintf(stderr, "indicator set %s: %zu indicators\n", ForTerminal(args.plan).c_str(), set->indicators.size());
  }
  std::map<std::string, std::string> aliases;
  if (int status = LookUpColumns("report", args.market, args.guids, session.apiBase, columns, &aliases)) return status;
  if (int status = ApplyParams("report", args.params, aliases, columns)) return status;
  // Indicators whose parameters were not all given are asked through the dialog driver.
  if (int status = AskMissingParams("report", columns)) return status;

  // The table, its list and container as a report view holds them.
  auto chart = std::make_unique<Quillon::UI::ChartContainer>();
  RECT rc;
  rc.right = 1200;
  rc.bottom = 800;
  if (!chart->Create(nullptr, rc)) {
    fprintf(stderr, "verdan report: cannot create the list window\n");
    return 1;
  }
  auto table = std::make_shared<RV::VirtualListData>();
  Quillon::UI::IExtendPainting* list = chart->CreateChartExtendPaint(10082, "CHART_EXTEND_MULTILINE_LIST", table.get());
  bool planSaved = false;
  HWND owner = Quillon::Host::CreateHostWindow([&planSaved](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
    if (msg == RV::VirtualListData::kMsgPlanSaved) planSaved = true;
    return 0;
  });
  table->SetApiBase(session.apiBase);
  table->SetMarket(args.market);
  table->AttachView(chart.get(), list, owner);
  for (const auto& code : args.securities) table->AddSecurity(code, names[code]);
  for (auto& c : columns) table->AddColumn(c);
  list->SetColumnCount(table->GetColumnCount() + 2);
  list->SetColumn(0, "证券代码", 100);
  list->SetColumn(1, "证券简称", 100);
  for (int i = 0; i < table->GetColumnCount(); ++i) list->SetColumn(i + 2, table->GetColumn(i)->name, 100);
  list->SetAttribute("V_List_Count", table->GetRowCount());

  auto finish = [&](int code) {
    table->DetachView();
    chart.reset();
    DestroyWindow(owner);
    return code;
  };
  if (!args.savePlan.empty() && !SaveIndexSet(*table, args.savePlan, args.market, planSaved)) return finish(1);
  if (!table->StartDownload()) {
    fprintf(stderr, "verdan report: nothing to download\n");
    return finish(1);
  }
  auto& loop = Quillon::Host::MessageLoop::Instance();
  std::string shown;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (table->IsDownloading() || chart->IsSplashEnabled()) {
    loop.RunUntil([&] { return chart->GetSplashTitle() != shown || !table->IsDownloading(); },
                  std::chrono::milliseconds(100));
    std::string title = chart->GetSplashTitle();
    if (title != shown) {
      shown = title;
      DrawProgress(title, false);
    }
    if (std::chrono::steady_clock::now() > deadline) {
      fprintf(stderr, "\nverdan report: download did not finish\n");
      return finish(1);
    }
  }
  loop.RunUntilIdle();
  // Requests that brought nothing are told, never shown as complete.
  const int failed = table->GetFailedTasks();
  if (failed == 0) {
    DrawProgress(shown, true);
  } else {
    fprintf(stderr, "\r%s\n", ForTerminalLines(shown).c_str());
    fflush(stderr);
  }
  const std::string failure =
      failed == 0 ? std::string()
                  : Quillon::Text::Format("%d of %d requests failed (%s)", failed, table->GetTotalTasks(),
                                          ForTerminal(table->GetFailureReason()).c_str());

  // Filter conditions, on the columns as captioned or by guid.
  if (!args.filters.empty()) {
    std::vector<RV::FilterCondition> conditions;
    for (const auto& f : args.filters) {
      RV::FilterCondition c;
      std::string error;
      if (!ParseFilter(f, *table, *list, c, error)) {
        fprintf(stderr, "verdan report: --filter \"%s\": %s\n", ForTerminal(f).c_str(),
                ForTerminalLines(error).c_str());
        return finish(2);
      }
      conditions.push_back(c);
    }
    int kept = RV::ApplyRowFilter(*table, conditions);
    list->SetAttribute("V_List_Count", kept);
    fprintf(stderr, "filter kept %d rows\n", kept);
  }

  // Header clicks.
  for (const auto& s : args.sort) {
    int col = -1;
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (end && *end == 0 && !s.empty()) col = (int)n;
    for (int c = 0; col < 0 && c < list->GetColumnCount(); ++c) {
      std::string caption =
          Quillon::Text::ReplaceAll(Quillon::Text::ReplaceAll(list->GetColumnCaption(c), "↓", ""), "↑", "");
      if (caption == s || (c >= 2 && table->GetColumn(c - 2)->guid == s)) col = c;
    }
    if (col < 0 || col >= list->GetColumnCount()) {
      fprintf(stderr, "verdan report: no column %s to sort by\n", ForTerminal(s).c_str());
      return finish(2);
    }
    table->Sort(col);
  }

  if (!args.exportPath.empty() && failed > 0) {
    fprintf(stderr, "verdan report: not exported, %s is left as it was: %s\n", ForTerminal(args.exportPath).c_str(),
            ForTerminalLines(failure).c_str());
  } else if (!args.exportPath.empty()) {
    std::string error;
    RV::ReportExportTable captured = RV::ReportExport::Capture(*table, *list);
    // Indicator captions as the report view shows them: the name, then the
    // parameter values on a second line (and the sort arrow).
    for (int i = 0; i < table->GetColumnCount() && i + 2 < (int)captured.captions.size(); ++i) {
      const std::string& header = captured.captions[(size_t)i + 2];
      std::string arrow;
      for (const char* a : {"↓", "↑"})
        if (header.size() >= std::strlen(a) &&
            header.compare(header.size() - std::strlen(a), std::string::npos, a) == 0)
          arrow = a;
      captured.captions[(size_t)i + 2] = RV::ColumnCaption(*table->GetColumn(i)) + arrow;
    }
    if (!RV::ReportExport::Write(
            captured, args.market, args.exportPath, [](int) {}, error)) {
      fprintf(stderr, "verdan report: export to %s failed: %s\n", ForTerminal(args.exportPath).c_str(),
              ForTerminalLines(error).c_str());
      return finish(1);
    }
    fprintf(stderr, "exported %s\n", ForTerminal(args.exportPath).c_str());
  }

  if (args.json) {
    PrintJsonTable(*table, args.market);
    if (failed > 0) {
      fprintf(stderr, "verdan report: the download is incomplete: %s\n", ForTerminalLines(failure).c_str());
      return finish(1);
    }
    return finish(0);
  }

  // The table as displayed.
  int cols = list->GetColumnCount();
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> header;
  for (int c = 0; c < cols; ++c) header.push_back(ForTerminal(list->GetColumnCaption(c)));
  lines.push_back(header);
  for (int r = 0; r < table->GetRowCount(); ++r) {
    std::vector<std::string> line;
    for (int c = 0; c < cols; ++c) {
      auto* items = table->GetItem(r, c);
      // Text from the services: no control characters reach the terminal.
      std::string text = items && items->GetCount() ? ForTerminal((*items)[0].text) : std::string();
      if (args.raw && c >= 2) text = RawCellText(*table, r, c - 2);
      line.push_back(text.empty() && !args.raw ? "--" : text);
    }
    lines.push_back(line);
  }
  if (args.csv) {
    for (const auto& line : lines) {
      std::string out;
      for (size_t c = 0; c < line.size(); ++c) out += (c ? "," : "") + CsvField(line[c]);
      printf("%s\n", ForTerminalLines(out).c_str());
    }
  } else {
    std::vector<size_t> widths((size_t)cols, 0);
    for (const auto& line : lines)
      for (size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(line[c]));
    for (const auto& line : lines) {
      std::string out;
      for (size_t c = 0; c < line.size(); ++c) {
        std::string cell = line[c];
        if (c + 1 < line.size()) Pad(cell, widths[c] + 2);
        out += cell;
      }
      printf("%s\n", ForTerminalLines(out).c_str());
    }
  }
  if (failed > 0) {
    fprintf(stderr, "verdan report: the download is incomplete: %s\n", ForTerminalLines(failure).c_str());
    return finish(1);
  }
  return finish(0);
}

CommandRegistrar g_report({"report",
                           "report table: --market M --securities C,C | --block NAME NODE --index G[,G] | --plan NAME "
                           "[--param G:NAME=VALUE] [--filter \"COL OP V[,V]\"] [--sort COL[,COL]] [--export F.xlsx] "
                           "[--save-plan NAME] [--csv [--raw] | --json]",
                           &RunReport});

}  // namespace

}  // namespace verdan_app
