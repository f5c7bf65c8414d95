// verdan indicators: the indicator catalogue of a market, as the report
// workspace's indicator tree and search box show it: each indicator with its
// folder path, GUID and the parameters a report asks for.
//
//   verdan indicators                      every indicator of the 沪深 catalogue
//   verdan indicators --folders            its folders, with the indicators in each
//   verdan indicators 营业收入              indicators whose names contain the text (the search box)
//   verdan indicators 利润表/常用指标       what is below a folder
//   verdan indicators --market 港股 GUID    one indicator
//   ... --json                             the same for scripts
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/IndicatorCatalogue.h"
#include "app/ReportColumns.h"
#include "app/TerminalText.h"

namespace verdan_app {

namespace {

// Lists entries of a market's indicator catalogue, chosen by optional text. Find resolves the text
// to a failure, no match, a folder, or a set of indicators. A folder, or no text at all (the
// root), is expanded by ListBelow into its subfolders and indicators. Results print as JSON, as
// folder lines with counts, or through DescribeEntries, and a folder listing adds a summary on
// stderr. Status 2 marks an unknown market or --folders used with text that names indicators; 1
// marks a failed lookup.
Json::Value EntriesJson(const std::vector<CatalogueEntry>& entries) {
  Json::Value list(Json::arrayValue);
  for (const auto& e : entries) {
    Json::Value o(Json::objectValue);
    o["path"] = e.Path();
    o["folder"] = e.folderPath;
    o["name"] = e.node->name;
    o["guid"] = e.node->key;
    o["returntype"] = e.node->returntype;
    o["unit"] = e.node->unit;
    o["magnitudes"] = e.node->magnitudes;
    // parameters is always present, and empty for an indicator that has none, so scripts can
    // iterate it without a check.
    o["parameters"] = Json::Value(Json::arrayValue);
    for (const auto& p : e.node->parameters) {
      Json::Value param(Json::objectValue);
      param["paramname"] = p.paramname;
      param["displayname"] = p.displayname;
      param["type"] = p.type;
      o["parameters"].append(param);
    }
    list.append(o);
  }
  return list;
}

Json::Value FoldersJson(const std::vector<CatalogueFolderEntry>& folders) {
  Json::Value list(Json::arrayValue);
  for (const auto& f : folders) {
    Json::Value o(Json::objectValue);
    o["path"] = f.path;
    o["indicators"] = f.indicators;
    list.append(o);
  }
  return list;
}

int RunIndicators(const Options& opt) {
  std::string market = "沪深", text;
  bool json = false, foldersOnly = false;
  auto app = CommandParser("indicators");
  app->add_option("text", text, "a name or part of one, a folder path (利润表/常用指标) or a GUID")->type_name("TEXT");
  app->add_option("--market", market, "market of the catalogue: 沪深, 港股, 新三板 or 海外")
      ->type_name("M")
      ->default_str(market);
  app->add_flag("--folders", foldersOnly, "list the folders (below TEXT's folder), with their indicator counts");
  AddJsonFlag(*app, json);
  if (int status = ParseCommand(*app, "indicators", opt.args); status != kRunCommand) return status;

  HostSession session;
  if (!StartHost(opt, session)) return 1;
  IndicatorCatalogue catalogue(market, session.apiBase);
  std::string error;
  // Checked before the logon, so an unknown market fails with status 2 without logging on.
  if (!catalogue.Known(error)) {
    fprintf(stderr, "verdan indicators: %s\n", ForTerminalLines(error).c_str());
    return 2;
  }
  if (!LogOnCommandUser("indicators", opt, session)) return 1;

  std::vector<CatalogueFolderEntry> folders;
  std::vector<CatalogueEntry> entries;
  // below starts at the root, so with no text the whole catalogue is listed.
  CatalogueFolderEntry below = catalogue.Root();
  bool listFolder = text.empty();
  if (!text.empty()) {
    IndexChoice found = catalogue.Find(text);
    switch (found.kind) {
      case IndexChoice::kFailed:
        fprintf(stderr, "verdan indicators: %s\n", ForTerminalLines(found.error).c_str());
        return 1;
      case IndexChoice::kNone:
        // A GUID that matches nothing gets Find's own error instead of the name-search hint, which
        // does not apply to a GUID.
        if (LooksLikeGuid(text)) {
          fprintf(stderr, "verdan indicators: %s\n", ForTerminalLines(found.error).c_str());
          return 1;
        }
        // The ": " separator and Find's error are added only when Find gave an error; with an
        // empty error the first line ends right after the quoted text.
        fprintf(stderr,
                "verdan indicators: nothing in the %s catalogue is named \"%s\" or has it in its name%s%s\n"
                "\"verdan indicators --folders\" lists the folders, \"verdan indicators FOLDER\" what is in one\n",
                ForTerminal(market).c_str(), ForTerminal(text).c_str(), found.error.empty() ? "" : ": ",
                ForTerminalLines(found.error).c_str());
        return 1;
      case IndexChoice::kFolder:
        // Only the first folder that Find returned is listed.
        below = found.folders.front();
        listFolder = true;
        break;
      case IndexChoice::kIndicators:
        // Indicator matches skip ListBelow, so folders stays empty for them.
        entries = found.matches;
        break;
    }
  }
  // --folders needs a folder to list; text that matched indicators leaves listFolder false, which
  // is status 2.
  if (foldersOnly && !listFolder) {
    fprintf(stderr, "verdan indicators: --folders lists a folder, and \"%s\" names indicators\n",
            ForTerminal(text).c_str());
    return 2;
  }
  if (listFolder && !catalogue.ListBelow(below, folders, entries, error)) {
    fprintf(stderr, "verdan indicators: %s\n", ForTerminalLines(error).c_str());
    return 1;
  }

  if (json) {
    // With --folders only the folders are printed; otherwise only the entries, even when ListBelow
    // also found folders.
    PrintJson(foldersOnly ? FoldersJson(folders) : EntriesJson(entries));
    return 0;
  }
  if (foldersOnly) {
    for (const auto& f : folders)
      printf("%s  %d indicator%s\n", ForTerminal(f.path).c_str(), f.indicators, f.indicators == 1 ? "" : "s");
  } else {
    fputs(ForTerminalLines(DescribeEntries(entries, "")).c_str(), stdout);
  }
  // The summary goes to stderr, so stdout holds only the listing. The root is labelled "
  // catalogue", for example "沪深 catalogue: 12 folders, 340 indicators".
  if (listFolder)
    fprintf(stderr, "%s%s: %zu folders, %zu indicators\n", ForTerminal(market).c_str(),
            ForTerminal(below.path.empty() ? " catalogue" : (" " + below.path)).c_str(), folders.size(),
            entries.size());
  return 0;
}

CommandRegistrar g_indicators({"indicators",
                               "the indicator catalogue: [--market M] [TEXT] [--folders] [--json]; TEXT a name, part "
                               "of one, a folder path or a GUID",
                               &RunIndicators});

}  // namespace

}  // namespace verdan_app
