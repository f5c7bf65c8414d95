// verdan analysis: opens a data-analysis page through its panel, gives it a block
// of companies (a node of the navigation side, or a list of codes), waits for the
// download to complete and saves the rendered page as a PNG picture.
//
//   verdan analysis --page LABEL --block NAME NODE [--size WxH] --png FILE
//   verdan analysis --page LABEL --securities CODE,CODE... [--size WxH] --png FILE
//
// The command exits with 1 when a request of the page's download failed (the picture
// is still written: it shows the page's empty state when nothing arrived).
//
// --upload NAME requests the picture NAME the way a go-to-analysis command does:
// when the download completes the module saves the chart as "<home>locache/NAME.png"
// and uploads it to the image service; the command waits for the outcome and prints
// the uploaded address (--png is then optional).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ORBDataAnalysis.h"
#include "analysis/ORBDataAnalysisPanel.h"
#include "app/CommandLine.h"
#include "app/Commands.h"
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
  app->add_option("--page", out.page, "the analysis page: its name or a menu label on it")->type_name("LABEL");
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
      fprintf(stderr, "verdan analysis: --size wants WxH between 300x300 and 8000x8000, got \"%s\"\n", size.c_str());
      return false;
    }
    out.width = w;
    out.height = h;
  }
  if (app->count("--upload") && !Quillon::Path::IsSafeComponent(out.upload)) {
    fprintf(stderr, "verdan analysis: --upload wants a plain file name, got \"%s\"\n", out.upload.c_str());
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

void ShowProgress(const std::string& title, bool done) {
  if (!isatty(STDERR_FILENO)) return;  // a bar only where someone watches it
  int percent = 0;
  if (done)
    percent = 100;
  else
    std::sscanf(title.c_str(), "下载数据 (%d%%)", &percent);
  fprintf(stderr, "\r%-24s %3d%%", done ? "完成" : title.c_str(), percent);
  if (done) fprintf(stderr, "\n");
  fflush(stderr);
}

int RunAnalysis(const Options& opt) {
  AnalysisArgs args;
  int parsed = kRunCommand;
  if (!ParseArgs(opt.args, args, parsed)) return parsed;
  std::string why;
  if (!args.png.empty() && !Quillon::Path::CheckReplaceable(args.png, why)) {
    fprintf(stderr, "verdan analysis: cannot save %s: %s\n", args.png.c_str(), why.c_str());
    return 2;
  }
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  V::FrameMenu::SetApiBaseOverride(session.apiBase);
  if (__logon_account__.empty()) __logon_account__ = opt.user;
  if (!args.blockName.empty()) {
    V::Initialize();
    if (!Quillon::Host::MessageLoop::Instance().RunUntil(NaviDataReady, std::chrono::seconds(120))) {
      fprintf(stderr, "verdan analysis: the industry classification did not finish loading\n");
      return 1;
    }
  }

  AnalysisWorkspace w;
  std::shared_ptr<HQ::StockList> received;
  w.workspace = Quillon::Host::CreateHostWindow(
      [&received](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg == V::kMsgNewBlock && wp)
          received = std::make_shared<HQ::StockList>(*reinterpret_cast<const HQ::StockList*>(wp));
        return 0;
      },
      nullptr, "VerdanWorkspace", args.page);
  MoveWindow(w.workspace, 0, 0, args.width + V::ORBDataAnalysisPanel::kNaviWidth, args.height, FALSE);
  w.panel = dynamic_cast<V::ORBDataAnalysisPanel*>(
      ORBPanelCreateFactory::CreateORBPanelContainer(V::ORBDataAnalysisPanel::kKind));
  if (!w.panel) {
    fprintf(stderr, "verdan analysis: the analysis panel (kind 49) is not registered\n");
    return 1;
  }
  RECT rc{};
  rc.right = args.width + V::ORBDataAnalysisPanel::kNaviWidth;
  rc.bottom = args.height;
  w.panel->CreateContainerWindow(rc, w.workspace, 0);
  w.panel->SetAttribute(V::ORBDataAnalysisPanel::kNameAttribute, args.page);
  if (!w.panel->CreatePanelContent({}, 0)) {
    fprintf(stderr, "verdan analysis: page \"%s\" (%s) is not available\n", args.page.c_str(),
            w.panel->GetPage().id.c_str());
    return 1;
  }
  auto* module = dynamic_cast<DA::ORBDataAnalysis*>(w.panel->GetAnalysisModule());
  if (!module) {
    fprintf(stderr, "verdan analysis: page \"%s\" opens %s, which cannot draw a picture yet\n", args.page.c_str(),
            w.panel->GetPage().id.c_str());
    return 1;
  }
  module->GetData()->SetApiBase(session.apiBase);
  if (!args.menu.empty()) {
    int found = -1;
    for (int i = 0; i < module->GetMenuCount(); ++i)
      if (module->GetMenuLabel(i) == args.menu) found = i;
    if (found < 0) {
      fprintf(stderr, "verdan analysis: page \"%s\" has no menu entry \"%s\"\n", args.page.c_str(), args.menu.c_str());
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
      fprintf(stderr, "verdan analysis: no node \"%s\" in \"%s\"\n", args.blockNode.c_str(), args.blockName.c_str());
      return 1;
    }
    navi->GetTreeCtrl().ClickItem(item);
    if (!loop.RunUntil([&] { return received != nullptr; }, std::chrono::seconds(10))) {
      fprintf(stderr, "verdan analysis: node \"%s\" gave no block\n", args.blockNode.c_str());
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
            module->GetData()->GetFailureReason().c_str());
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
      fprintf(stderr, "verdan analysis: picture %s not uploaded: %s\n", args.upload.c_str(),
              ended ? outcome.c_str() : "no outcome within 60 s");
      return 1;
    }
    printf("picture %s uploaded: %s\n",
           Quillon::Path::Make(V::Config::kNamedPicture, session.home.c_str(), args.upload.c_str()).c_str(),
           outcome.substr(success.size()).c_str());
    if (args.png.empty()) return 0;
  }
  std::string error;
  if (!module->SavePicture(args.png, &error)) {
    fprintf(stderr, "verdan analysis: cannot save %s: %s\n", args.png.c_str(), error.c_str());
    return 1;
  }
  printf("page %s (%s): %d companies, %zu series, picture %s (%dx%d)\n", module->GetCurrentMenu().c_str(),
         args.page.c_str(), module->GetData()->GetRowCount(), module->GetCharts().size(), args.png.c_str(), args.width,
         args.height);
  // The picture shows what arrived; a request that brought no values fails the command.
  if (int failed = module->GetData()->GetFailed()) {
    fprintf(stderr, "verdan analysis: %d of %d requests of the download failed (%s; see %slog/verdan.log)\n", failed,
            module->GetData()->GetTotal(), module->GetData()->GetFailureReason().c_str(), session.home.c_str());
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
