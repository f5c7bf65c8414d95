// verdan report: builds a report table (securities x indicators) through the
// module, downloads it with a progress bar driven by the list's splash title,
// sorts it by header clicks and prints it as displayed, or as CSV.
//
//   verdan report --market 沪深 --securities 600000.sh,000001.sz --index GUID[,GUID...]
//                 [--param GUID:NAME=VALUE ...] [--sort COLUMN[,COLUMN...]] [--csv]
//   verdan report --market 沪深 --block NAME NODE --index GUID ...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/NaviBlock.h"
#include "report/ReportExport.h"
#include "report/ReportFilter.h"
#include "host/Chart.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "report/VirtualListData.h"

#if __has_include("session/Logon.h")
#include "frame/FrameMenu.h"
#include "host/LocalAddresses.h"
#include "session/Logon.h"
#define VERDAN_REPORT_HAS_LOGON 1
#endif
#if __has_include("report/TreeIndexDataLookup.h")
#include "report/TreeIndexDataLookup.h"
#define VERDAN_REPORT_HAS_TREE 1
// Resolved only when the module exports the catalogue walk; checked before use.
namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {
IndexLookupResult LookupIndexByGuid(const utility::string_t&, const utility::string_t&, const utility::string_t&)
    __attribute__((weak));
}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
#endif
#if __has_include("report/ParamDialogs.h") && __has_include("report/ReportParamKind.h")
#include "report/ParamDialogs.h"
#include "report/ReportParamKind.h"
#define VERDAN_REPORT_HAS_DIALOGS 1
namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
int GetParamDialogKind(const ReportIndexData& index) __attribute__((weak));
int ShowParamDialog(const ReportIndexDataPtr& index) __attribute__((weak));
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
#endif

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
  bool csv = false;
};

std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    std::string part = Quillon::Text::Trim(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

bool ParseArgs(const std::vector<std::string>& args, ReportArgs& out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto need = [&](size_t n) {
      if (i + n < args.size()) return true;
      fprintf(stderr, "verdan report: %s needs %zu value%s\n", a.c_str(), n, n > 1 ? "s" : "");
      return false;
    };
    if (a == "--market") {
      if (!need(1)) return false;
      out.market = args[++i];
    } else if (a == "--securities") {
      if (!need(1)) return false;
      out.securities = SplitList(args[++i]);
    } else if (a == "--block") {
      if (!need(2)) return false;
      out.blockName = args[++i];
      out.blockNode = args[++i];
    } else if (a == "--index") {
      if (!need(1)) return false;
      for (auto& g : SplitList(args[++i])) out.guids.push_back(g);
    } else if (a == "--param") {
      if (!need(1)) return false;
      out.params.push_back(args[++i]);
    } else if (a == "--sort") {
      if (!need(1)) return false;
      out.sort = SplitList(args[++i]);
    } else if (a == "--filter" && i + 1 < args.size()) {
      out.filters.push_back(args[++i]);
    } else if (a == "--export" && i + 1 < args.size()) {
      out.exportPath = args[++i];
    } else if (a == "--csv") {
      out.csv = true;
    } else {
      fprintf(stderr, "verdan report: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  if (out.securities.empty() == out.blockName.empty()) {
    fprintf(stderr, "verdan report: give either --securities CODE,CODE... or --block NAME NODE\n");
    return false;
  }
  if (out.guids.empty()) {
    fprintf(stderr, "verdan report: --index GUID[,GUID...] is required\n");
    return false;
  }
  return true;
}

// "GUID:NAME=VALUE" -> guid, name, value.
bool SplitParam(const std::string& p, std::string& guid, std::string& name, std::string& value) {
  size_t colon = p.find(':');
  size_t eq = p.find('=', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || eq == std::string::npos || colon == 0 || eq == colon + 1) return false;
  guid = p.substr(0, colon);
  name = p.substr(colon + 1, eq - colon - 1);
  value = p.substr(eq + 1);
  return true;
}

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  return "\"" + Quillon::Text::ReplaceAll(s, "\"", "\"\"") + "\"";
}

// Terminal columns of a text: CJK characters take two, the sort arrows one.
size_t DisplayWidth(const std::string& s) {
  size_t ascii = (size_t)std::count_if(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
  size_t wide = Quillon::Text::CharCount(s) - ascii;
  size_t arrows = 0;
  for (const char* arrow : {"↓", "↑"})
    for (size_t p = s.find(arrow); p != std::string::npos; p = s.find(arrow, p + 1)) ++arrows;
  return ascii + 2 * wide - arrows;
}

void Pad(std::string& s, size_t width) {
  size_t w = DisplayWidth(s);
  if (w < width) s.append(width - w, ' ');
}

void DrawProgress(const std::string& title, bool done) {
  int percent = 0;
  if (done)
    percent = 100;
  else
    std::sscanf(title.c_str(), "下载数据 (%d%%)", &percent);
  const int width = 30;
  int filled = percent * width / 100;
  fprintf(stderr, "\r[%s%s] %3d%% %s", std::string((size_t)filled, '#').c_str(),
          std::string((size_t)(width - filled), ' ').c_str(), percent, done ? "完成        " : title.c_str());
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

int RunReport(const Options& opt) {
  ReportArgs args;
  if (!ParseArgs(opt.args, args)) return 2;
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  if (!args.blockName.empty()) {
    std::shared_ptr<HQ::StockList> block;
    std::string error;
    if (!ChooseBlock(args.blockName, args.blockNode, block, error)) {
      fprintf(stderr, "verdan report: %s\n", error.c_str());
      return 1;
    }
    for (int i = 0; i < block->GetCount(); ++i) args.securities.push_back(block->GetStock(i));
    fprintf(stderr, "block %s: %d securities\n", args.blockNode.c_str(), block->GetCount());
  }

#ifdef VERDAN_REPORT_HAS_LOGON
  Quillon::Host::LoadLocalAddresses();
  V::FrameMenu::SetApiBaseOverride(session.apiBase);
  V::ZEVUVLogon logon;
  if (!logon.LoadConfig()) {
    fprintf(stderr, "verdan report: no usable logon address in %sconfig/System.config\n", session.home.c_str());
    return 1;
  }
  if (logon.Logon(opt.user, opt.password, 1) != V::ZEVUVLogon::kLogonSucceeded) {
    fprintf(stderr, "verdan report: logon failed: %s\n", logon.GetError().c_str());
    return 1;
  }
#else
  __logon_account__ = opt.user;
#endif

  // Securities with their names from the installation's securities file.
  std::vector<Quillon::Host::SecurityRecord> universe;
  Quillon::Host::LoadSecuritiesFile(Quillon::Host::SecuritiesFilePath(session.home), universe);
  std::map<std::string, std::string> names;
  for (const auto& r : universe) names[r.code] = r.name;
  for (const auto& code : args.securities) {
    if (!names.count(code)) {
      fprintf(stderr, "verdan report: unknown security %s\n", code.c_str());
      return 2;
    }
  }

  // Indicators from the market's catalogue.
  std::vector<RV::ReportIndexDataPtr> columns;
  for (const auto& guid : args.guids) {
#ifdef VERDAN_REPORT_HAS_TREE
    if (!&RV::TreeIndexData::LookupIndexByGuid) {
      fprintf(stderr, "verdan report: the module does not export the indicator catalogue walk; cannot look up %s\n",
              guid.c_str());
      return 2;
    }
    RV::TreeIndexData::IndexLookupResult found = RV::TreeIndexData::LookupIndexByGuid(args.market, guid, session.apiBase);
    if (!found.found || !found.node) {
      fprintf(stderr, "verdan report: indicator %s not found in the %s catalogue: %s\n", guid.c_str(),
              args.market.c_str(), found.error.c_str());
      return 2;
    }
    // The column as the workspace makes it from a node: every parameter but "scode".
    auto column = std::make_shared<RV::ReportIndexData>(found.node->name, found.node->key, found.node->valuetype,
                                                        found.node->returntype);
    for (const auto& p : found.node->parameters)
      if (!Quillon::Text::EqualsNoCase(p.paramname, "scode")) column->AddParameter(p.paramname, p.displayname, p.type);
    columns.push_back(column);
#else
    fprintf(stderr, "verdan report: this build has no indicator catalogue browser; cannot look up %s\n", guid.c_str());
    return 2;
#endif
  }
  for (const auto& p : args.params) {
    std::string guid, name, value;
    if (!SplitParam(p, guid, name, value)) {
      fprintf(stderr, "verdan report: --param %s is not GUID:NAME=VALUE\n", p.c_str());
      return 2;
    }
    bool applied = false;
    for (auto& c : columns) {
      if (c->guid != guid) continue;
      if (!c->HasParameter(name)) {
        fprintf(stderr, "verdan report: indicator %s has no parameter %s\n", guid.c_str(), name.c_str());
        return 2;
      }
      c->SetParameter(name, value);
      applied = true;
    }
    if (!applied) {
      fprintf(stderr, "verdan report: --param names %s, which is not in --index\n", guid.c_str());
      return 2;
    }
  }
  // Indicators whose parameters were not all given are asked through the dialog driver.
  for (auto& c : columns) {
    bool missing = false;
    for (const auto& p : c->parameters) missing = missing || p.value.empty();
    if (!missing) continue;
#ifdef VERDAN_REPORT_HAS_DIALOGS
    int (*kindOf)(const RV::ReportIndexData&) = &RV::GetParamDialogKind;
    if (!kindOf || !&RV::ShowParamDialog) {
      fprintf(stderr, "verdan report: parameters of %s are missing; give them with --param\n", c->guid.c_str());
      return 2;
    }
    if (RV::GetParamDialogKind(*c) != 0 && !RV::ShowParamDialog(c)) {
      fprintf(stderr, "verdan report: parameters of %s were not given\n", c->name.c_str());
      return 1;
    }
#else
    fprintf(stderr, "verdan report: parameters of %s are missing; give them with --param\n", c->guid.c_str());
    return 2;
#endif
  }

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
  HWND owner = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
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
  DrawProgress(shown, true);

  // Filter conditions, on the columns as captioned or by guid.
  if (!args.filters.empty()) {
    std::vector<RV::FilterCondition> conditions;
    for (const auto& f : args.filters) {
      RV::FilterCondition c;
      std::string error;
      if (!ParseFilter(f, *table, *list, c, error)) {
        fprintf(stderr, "verdan report: --filter \"%s\": %s\n", f.c_str(), error.c_str());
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
      std::string caption = Quillon::Text::ReplaceAll(Quillon::Text::ReplaceAll(list->GetColumnCaption(c), "↓", ""), "↑", "");
      if (caption == s || (c >= 2 && table->GetColumn(c - 2)->guid == s)) col = c;
    }
    if (col < 0 || col >= list->GetColumnCount()) {
      fprintf(stderr, "verdan report: no column %s to sort by\n", s.c_str());
      return finish(2);
    }
    table->Sort(col);
  }

  if (!args.exportPath.empty()) {
    std::string error;
    RV::ReportExportTable captured = RV::ReportExport::Capture(*table, *list);
    if (!RV::ReportExport::Write(captured, args.market, args.exportPath, [](int) {}, error)) {
      fprintf(stderr, "verdan report: export to %s failed: %s\n", args.exportPath.c_str(), error.c_str());
      return finish(1);
    }
    fprintf(stderr, "exported %s\n", args.exportPath.c_str());
  }

  // The table as displayed.
  int cols = list->GetColumnCount();
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> header;
  for (int c = 0; c < cols; ++c) header.push_back(list->GetColumnCaption(c));
  lines.push_back(header);
  for (int r = 0; r < table->GetRowCount(); ++r) {
    std::vector<std::string> line;
    for (int c = 0; c < cols; ++c) {
      auto* items = table->GetItem(r, c);
      std::string text = items && items->GetCount() ? (*items)[0].text : std::string();
      line.push_back(text.empty() ? "--" : text);
    }
    lines.push_back(line);
  }
  if (args.csv) {
    for (const auto& line : lines) {
      std::string out;
      for (size_t c = 0; c < line.size(); ++c) out += (c ? "," : "") + CsvField(line[c]);
      printf("%s\n", out.c_str());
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
      printf("%s\n", out.c_str());
    }
  }
  return finish(0);
}

CommandRegistrar g_report({"report",
                           "report table: --market M --securities C,C | --block NAME NODE --index G[,G] "
                           "[--param G:NAME=VALUE] [--filter \"COL OP V[,V]\"] [--sort COL[,COL]] [--export F.xlsx] [--csv]",
                           &RunReport});

}  // namespace

}  // namespace verdan_app
