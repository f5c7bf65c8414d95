// verdan analysis: opens a data-analysis page through its panel, gives it a block
// of companies (a node of the navigation side, or a list of codes), waits for the
// download to complete and saves the rendered page as a PNG picture.
//
//   verdan analysis --page LABEL --block NAME NODE [--size WxH] --png FILE
//   verdan analysis --page LABEL --securities CODE,CODE... [--size WxH] --png FILE
//
// LABEL is a page name (估值分析, 资本市场路线, ...) or an entry of a page's menu
// (市场倍数分析): the page that holds the entry opens on it. Anything else fails with
// the list of the pages and their entries.
//
// The command exits with 1 when a request of the page's download failed (the picture
// is still written: it shows the page's empty state when nothing arrived).
//
// --upload NAME requests the picture NAME the way a go-to-analysis command does:
// when the download completes the module saves the chart as "<home>locache/NAME.png"
// and uploads it to the image service; the command waits for the outcome and prints
// the uploaded address (--png is then optional).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ORBDataAnalysis.h"
#include "analysis/ORBDataAnalysisPanel.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/TerminalText.h"
#include "frame/FrameMenu.h"
#include "host/OutputFile.h"
#include "host/Environment.h"
#include "host/Log.h"
#include "host/Module.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/Exports.h"
#include "navigation/NaviTreeView.h"
#include "navigation/ORBSelfCommBlockNavi.h"

namespace V = Quillon::ORB::VERDAN;
namespace DA = Quillon::ORB::VERDAN::DataAnalysis;

namespace verdan_app {
namespace {

struct AnalysisArgs {
  std::string page;
  std::string blockName, blockNode;
  std::vector<std::string> securities;
  int width = 1600, height = 900;
  std::string png;
  std::string menu;    // menu entry of the page's module (its first when empty)
  std::string upload;  // requested picture name
};

std::vector<std::string> SplitCodes(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    std::string part = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!part.empty()) out.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

bool ParseArgs(const std::vector<std::string>& args, AnalysisArgs& out, int& status) {
  auto app = CommandParser("analysis");
  std::vector<std::string> blockArgs;
  std::string securities, size;
  app->add_option("--page", out.page,
                  "the analysis page: its name (估值分析, 资本市场路线, 经营分析, ...) or an entry of a page's menu "
                  "(市场倍数分析), which opens the page that holds it on that entry")
      ->type_name("LABEL");
  app->add_option("--block", blockArgs, "the companies of a node of a classification")
      ->expected(2)
      ->allow_extra_args(false)
      ->type_name("NAME NODE");
  app->add_option("--securities", securities, "the companies, comma-separated")->type_name("C,C");
  app->add_option("--menu", out.menu, "the page's menu entry to show")->type_name("ENTRY");
  app->add_option("--size", size, "picture size, 300x300 to 8000x8000")->type_name("WxH");
  app->add_option("--png", out.png, "write the page's picture")->type_name("FILE");
  app->add_option("--upload", out.upload, "save the requested picture and upload it under this name")
      ->type_name("NAME");
  status = ParseCommand(*app, "analysis", args);
  if (status != kRunCommand) return false;
  status = 2;
  if (blockArgs.size() == 2) {
    out.blockName = blockArgs[0];
    out.blockNode = blockArgs[1];
  }
  if (app->count("--securities")) out.securities = SplitCodes(securities);
  if (app->count("--size")) {
    int w = 0, h = 0;
    char tail = 0;
    if (std::sscanf(size.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 300 || h < 300 || w > 8000 || h > 8000) {
      fprintf(stderr, "verdan analysis: --size wants WxH between 300x300 and 8000x8000, got \"%s\"\n",
              ForTerminal(size).c_str());
      return false;
    }
    out.width = w;
    out.height = h;
  }
  if (app->count("--upload") && !Quillon::Path::IsSafeComponent(out.upload)) {
    fprintf(stderr, "verdan analysis: --upload wants a plain file name, got \"%s\"\n", ForTerminal(out.upload).c_str());
    return false;
  }
  bool block = !out.blockName.empty(), list = !out.securities.empty();
  if (out.page.empty() || (out.png.empty() && out.upload.empty()) || block == list) {
    fprintf(stderr,
            "verdan analysis: give --page LABEL, either --block NAME NODE or --securities CODE,CODE..., and "
            "--png FILE or --upload NAME (or both)\nrun \"verdan analysis --help\" for the options\n");
    return false;
  }
  return true;
}

HTREEITEM FindItem(const TavTreeCtrl& tree, HTREEITEM parent, const std::string& label) {
  for (HTREEITEM item : tree.GetChildren(parent)) {
    if (tree.GetItemText(item) == label) return item;
    if (HTREEITEM found = FindItem(tree, item, label)) return found;
  }
  return nullptr;
}

bool NaviDataReady() {
  std::string v = g_ORBEnvirormentVariables.GetVariable(V::Config::kEnvNaviData);
  return !v.empty() && v != "0";
}

struct AnalysisWorkspace {
  HWND workspace = nullptr;
  V::ORBDataAnalysisPanel* panel = nullptr;
  ~AnalysisWorkspace() {
    if (panel) ORBPanelCreateFactory::DestroyORBPanelContainer(panel);
    if (workspace) DestroyWindow(workspace);
  }
};

// The analysis panel (kind 49) in a workspace window of the picture's size, showing
// the page named `page`; the workspace hands the blocks it receives to `onBlock`.
bool OpenPanel(AnalysisWorkspace& w, const std::string& page, int width, int height,
               std::function<void(const HQ::StockList&)> onBlock) {
  w.workspace = Quillon::Host::CreateHostWindow(
      [onBlock](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == V::kMsgNewBlock && wp && onBlock) onBlock(*reinterpret_cast<const HQ::StockList*>(wp));
        return 0;
      },
      nullptr, "VerdanWorkspace", page);
  MoveWindow(w.workspace, 0, 0, width + V::ORBDataAnalysisPanel::kNaviWidth, height, FALSE);
  w.panel = dynamic_cast<V::ORBDataAnalysisPanel*>(
      ORBPanelCreateFactory::CreateORBPanelContainer(V::ORBDataAnalysisPanel::kKind));
  if (!w.panel) {
    fprintf(stderr, "verdan analysis: the analysis panel (kind 49) is not registered\n");
    return false;
  }
  RECT rc{};
  rc.right = width + V::ORBDataAnalysisPanel::kNaviWidth;
  rc.bottom = height;
  w.panel->CreateContainerWindow(rc, w.workspace, 0);
  w.panel->SetAttribute(V::ORBDataAnalysisPanel::kNameAttribute, page);
  if (!w.panel->CreatePanelContent({}, 0)) {
    fprintf(stderr, "verdan analysis: page \"%s\" (%s) is not available\n", ForTerminal(page).c_str(),
            ForTerminal(w.panel->GetPage().id).c_str());
    return false;
  }
  return true;
}

// The pages the analysis panel tells apart, by the names the menus give them: the
// company (valuation) page answers to its own name and to the sample menu's entry.
const char* const kPageNames[] = {"估值分析", "公司分析",    "资本市场路线", "资本市场线",
                                  "竞争分析", "IPO前景展望", "经营分析"};

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
  return true;
}

// The page name `page` gives (a "(n)" prefix as menus carry it left out), or null.
const char* PageNamed(const std::string& page) {
  const std::string label = V::ORBDataAnalysisPanel::PageLabel(page);
  for (const char* name : kPageNames)
    if (SameIgnoringAsciiCase(label, name)) return name;
  return nullptr;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// One page and the entries of its menu, as the panel builds them.
struct PageMenu {
  std::vector<std::string> names;  // the names that open it
  std::string module;
  std::vector<std::string> labels;
};

std::vector<PageMenu> PageMenus(int width, int height) {
  std::vector<PageMenu> pages;
  for (const char* name : kPageNames) {
    const std::string module = V::ORBDataAnalysisPanel::ChoosePage(name).id;
    auto same = std::find_if(pages.begin(), pages.end(), [&](const PageMenu& p) { return p.module == module; });
    if (same != pages.end()) {
      same->names.push_back(name);
      continue;
    }
    PageMenu menu;
    menu.names.push_back(name);
    menu.module = module;
    AnalysisWorkspace w;
    if (OpenPanel(w, name, width, height, nullptr))
      if (auto* analysis = dynamic_cast<DA::ORBDataAnalysis*>(w.panel->GetAnalysisModule()))
        for (int i = 0; i < analysis->GetMenuCount(); ++i) menu.labels.push_back(analysis->GetMenuLabel(i));
    pages.push_back(menu);
  }
  return pages;
}

// --page takes a page name or a label of a page's menu: the page that holds the
// label opens on it. False (with the pages and their labels on standard error)
// when neither matches.
bool ResolvePage(AnalysisArgs& args, std::string& page) {
  if (PageNamed(args.page)) {
    page = args.page;
    return true;
  }
  const std::vector<PageMenu> pages = PageMenus(args.width, args.height);
  for (const PageMenu& p : pages)
    if (std::find(p.labels.begin(), p.labels.end(), args.page) != p.labels.end()) {
      page = p.names.front();
      if (args.menu.empty()) args.menu = args.page;
      return true;
    }
  fprintf(stderr, "verdan analysis: no analysis page or menu entry \"%s\"; the pages (and their menu entries) are:\n",
          ForTerminal(args.page).c_str());
  for (const PageMenu& p : pages) {
    std::string line = "  " + Joined(p.names);
    if (!p.labels.empty()) line += ": " + Joined(p.labels);
    fprintf(stderr, "%s\n", ForTerminal(line).c_str());
  }
  return false;
}

void ShowProgress(const std::string& title, bool done) {
  if (!isatty(STDERR_FILENO)) return;  // a bar only where someone watches it
  int percent = 0;
  if (done)
    percent = 100;
  else
    std::sscanf(title.c_str(), "下载数据 (%d%%)", &percent);
  fprintf(stderr, "\r%-24s %3d%%", ForTerminal(done ? "完成" : title).c_str(), percent);
  if (done) fprintf(stderr, "\n");
  fflush(stderr);
}

int RunAnalysis(const Options& opt) {
  AnalysisArgs args;
  int parsed = kRunCommand;
  if (!ParseArgs(opt.args, args, parsed)) return parsed;
  std::string why;
  if (!args.png.empty() && !Quillon::Path::CheckReplaceable(args.png, why)) {
    fprintf(stderr, "verdan analysis: cannot save %s: %s\n", ForTerminal(args.png).c_str(),
            ForTerminalLines(why).c_str());
    return 2;
  }
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  V::FrameMenu::SetApiBaseOverride(session.apiBase);
  if (__logon_account__.empty()) __logon_account__ = opt.user;
  std::string page;
  if (!ResolvePage(args, page)) return 2;
  if (!args.blockName.empty()) {
    V::Initialize();
    if (!Quillon::Host::MessageLoop::Instance().RunUntil(NaviDataReady, std::chrono::seconds(120))) {
      fprintf(stderr, "verdan analysis: the industry classification did not finish loading\n");
      return 1;
    }
  }

  AnalysisWorkspace w;
  std::shared_ptr<HQ::StockList> received;
  if (!OpenPanel(w, page, args.width, args.height,
                 [&received](const HQ::StockList& block) { received = std::make_shared<HQ::StockList>(block); }))
    return 1;
  auto* module = dynamic_cast<DA::ORBDataAnalysis*>(w.panel->GetAnalysisModule());
  if (!module) {
    fprintf(stderr, "verdan analysis: page \"%s\" opens %s, which cannot draw a picture yet\n",
            ForTerminal(page).c_str(), ForTerminal(w.panel->GetPage().id).c_str());
    return 1;
  }
  module->GetData()->SetApiBase(session.apiBase);
  if (!args.menu.empty()) {
    int found = -1;
    for (int i = 0; i < module->GetMenuCount(); ++i)
      if (module->GetMenuLabel(i) == args.menu) found = i;
    if (found < 0) {
      fprintf(stderr, "verdan analysis: page \"%s\" has no menu entry \"%s\"\n", ForTerminal(page).c_str(),
              ForTerminal(args.menu).c_str());
      return 1;
    }
    module->OnMenuItemSelected(found);
  }
  auto& loop = Quillon::Host::MessageLoop::Instance();
  loop.RunUntil([&] { return !module->GetData()->IsDownloading(); }, std::chrono::seconds(60));
  loop.RunUntilIdle();
  // The requested picture rides on the module's request list until the completion
  // of the block's download starts the picture timer.
  if (!args.upload.empty()) {
    TavChartLog::StartCapture();
    module->GetRequestList()->SetCode(args.upload);
  }

  if (!args.blockName.empty()) {
    auto* navi = dynamic_cast<V::ORBSelfCommBlockNavi*>(w.panel->GetNavigation());
    if (!navi) {
      fprintf(stderr, "verdan analysis: the page has no navigation side\n");
      return 1;
    }
    navi->SetClassificationName(args.blockName);
    HTREEITEM item = FindItem(navi->GetTreeCtrl(), TVI_ROOT, args.blockNode);
    if (!item) {
      fprintf(stderr, "verdan analysis: no node \"%s\" in \"%s\"\n", ForTerminal(args.blockNode).c_str(),
              ForTerminal(args.blockName).c_str());
      return 1;
    }
    navi->GetTreeCtrl().ClickItem(item);
    if (!loop.RunUntil([&] { return received != nullptr; }, std::chrono::seconds(10))) {
      fprintf(stderr, "verdan analysis: node \"%s\" gave no block\n", ForTerminal(args.blockNode).c_str());
      return 1;
    }
  } else {
    std::vector<Quillon::Host::SecurityRecord> universe;
    Quillon::Host::LoadSecuritiesFile(Quillon::Host::SecuritiesFilePath(session.home), universe);
    std::map<std::string, std::string> names;
    for (const auto& r : universe) names[r.code] = r.name;
    auto block = std::make_shared<HQ::StockList>();
    block->SetCode("securities");
    block->SetName("自选证券");
    for (const std::string& code : args.securities) block->AddStock(code, names.count(code) ? names[code] : "");
    received = block;
    PostMessage(module->GetSafeHwnd(), V::kMsgNewBlock, reinterpret_cast<WPARAM>(block.get()), 0);
  }

  // The block reaches the module as a posted message; the download then runs on the
  // workers and ends with the completion message.
  bool finished = false;
  module->GetChart()->SetSplashObserver([](bool on, const std::string& title) {
    if (on) ShowProgress(title, false);
  });
  bool started = loop.RunUntil([&] { return module->GetData()->GetRowCount() > 0 || received->GetCount() == 0; },
                               std::chrono::seconds(10));
  if (!started || module->GetData()->GetRowCount() == 0) {
    fprintf(stderr, "verdan analysis: the block holds no companies\n");
    return 1;
  }
  // The completion message switches the splash off after the last redraw.
  finished =
      loop.RunUntil([&] { return !module->GetData()->IsDownloading() && !module->GetChart()->IsSplashEnabled(); },
                    std::chrono::seconds(120));
  module->GetChart()->SetSplashObserver(nullptr);
  if (!finished) {
    fprintf(stderr, "\nverdan analysis: the download did not complete\n");
    return 1;
  }
  loop.RunUntilIdle();
  if (module->GetData()->DownloadFailed()) {
    // A download that brought nothing saves nothing: an earlier picture stays.
    fprintf(stderr, "\nverdan analysis: the download brought nothing: %d of %d requests failed (%s)\n",
            module->GetData()->GetFailed(), module->GetData()->GetTotal(),
            ForTerminal(module->GetData()->GetFailureReason()).c_str());
    return 1;
  }
  ShowProgress("", true);
  if (!args.upload.empty()) {
    // The upload reports only through the log: wait for its outcome line.
    std::string outcome;
    auto outcomeLine = [&] {
      for (const auto& l : TavChartLog::CapturedLines())
        for (const char* p : {"[ORBDataAnalysis::UploadImage]", "[ORBDataAnalysis::UploadPicture]"})
          if (l.text.compare(0, std::strlen(p), p) == 0) {
            outcome = l.text;
            return true;
          }
      return false;
    };
    bool ended = loop.RunUntil(outcomeLine, std::chrono::seconds(60));
    TavChartLog::StopCapture();
    const std::string success = "[ORBDataAnalysis::UploadImage] upload image success. imgUrl=";
    if (!ended || outcome.compare(0, success.size(), success) != 0) {
      fprintf(stderr, "verdan analysis: picture %s not uploaded: %s\n", ForTerminal(args.upload).c_str(),
              ended ? outcome.c_str() : "no outcome within 60 s");
      return 1;
    }
    printf(
        "picture %s uploaded: %s\n",
        ForTerminal(Quillon::Path::Make(V::Config::kNamedPicture, session.home.c_str(), args.upload.c_str())).c_str(),
        ForTerminal(outcome.substr(success.size())).c_str());
    if (args.png.empty()) return 0;
  }
  std::string error;
  if (!module->SavePicture(args.png, &error)) {
    fprintf(stderr, "verdan analysis: cannot save %s: %s\n", ForTerminal(args.png).c_str(),
            ForTerminalLines(error).c_str());
    return 1;
  }
  printf("page %s (%s): %d companies, %zu series, picture %s (%dx%d)\n", ForTerminal(module->GetCurrentMenu()).c_str(),
         ForTerminal(page).c_str(), module->GetData()->GetRowCount(), module->GetCharts().size(),
         ForTerminal(args.png).c_str(), args.width, args.height);
  // The picture shows what arrived; a request that brought no values fails the command.
  if (int failed = module->GetData()->GetFailed()) {
    fprintf(stderr, "verdan analysis: %d of %d requests of the download failed (%s; see %slog/verdan.log)\n", failed,
            module->GetData()->GetTotal(), ForTerminal(module->GetData()->GetFailureReason()).c_str(),
            ForTerminal(session.home).c_str());
    return 1;
  }
  return 0;
}

CommandRegistrar g_analysis({"analysis",
                             "render an analysis page to PNG: --page LABEL (--block NAME NODE | --securities C,C) "
                             "[--size WxH] --png FILE [--upload NAME]",
                             &RunAnalysis});

}  // namespace
}  // namespace verdan_app
