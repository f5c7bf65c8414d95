// verdan search [KIND] TEXT [--pick N] (also --kind KIND, --open N): types TEXT into the frame's search
// bar and prints the company suggestions (kind, name, code); with --open, picks
// the N-th suggestion (from 1; 0 opens without a suggestion), presses Enter and
// prints the record posted to the document area. Exit status 2 for bad arguments,
// 1 when the suggestions could not be fetched or nothing was posted.
#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/PostedRecords.h"
#include "app/TerminalText.h"
#include "frame/FrameMenu.h"
#include "frame/ORBFrameSearch.h"
#include "host/FrameWindows.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"

namespace verdan_app {
namespace {

namespace V = Quillon::ORB::VERDAN;

// Prints the reason and the pointer to --help on standard error, and returns 2, the status for bad
// arguments.
int Usage(const char* why) {
  fprintf(stderr, "verdan search: %s\nrun \"verdan search --help\" for the options\n", why);
  return 2;
}

// Builds a lone search bar inside a panel container on the frame that PostedRecords provides. It
// types TEXT into the bar, pumps the message loop until the asynchronous suggestions arrive, and
// prints them. When a suggestion number is given, it picks it, presses Enter, and prints what
// reached the frame.
int RunSearch(const Options& opt) {
  std::string text, kind = V::ORBFrameSearch::kKindCompany;
  int open = -1;
  std::vector<std::string> words;
  auto app = CommandParser("search");
  app->add_option("words", words, "[KIND] TEXT: KIND one of 公司 人物 关系 行业 独家项目 (default 公司)")
      ->type_name("[KIND] TEXT");
  std::string pick;
  app->add_option("--pick,--open", pick, "open the N-th suggestion and print the record posted")->type_name("N");
  app->add_option("--kind", kind, "the kind of search")->type_name("KIND");
  bool json = false;
  AddJsonFlag(*app, json);
  if (int status = ParseCommand(*app, "search", opt.args); status != kRunCommand) return status;
  // --pick and --open are one option, so this count covers either spelling. The number must use
  // every character and lie from 0 to kMaxItems: "3x" stops strtol at 'x', and an empty value is
  // refused.
  if (app->count("--pick")) {
    char* end = nullptr;
    long n = strtol(pick.c_str(), &end, 10);
    if (pick.empty() || !end || *end || n < 0 || n > (long)V::FrameMenuSearchOperation::kMaxItems) {
      fprintf(stderr, "verdan search: --pick wants a number from 0 to %d, got \"%s\"\n",
              (int)V::FrameMenuSearchOperation::kMaxItems, ForTerminal(pick).c_str());
      return 2;
    }
    open = (int)n;
  }
  // "search TEXT" or "search KIND TEXT".
  if (words.size() == 1) {
    text = words[0];
  } else if (words.size() == 2) {
    kind = words[0];
    text = words[1];
  } else {
    return Usage("search [KIND] TEXT expected");
  }

  HostSession session;
  if (!StartHost(opt, session)) return 1;
  V::FrameMenu::SetApiBaseOverride(session.apiBase);
  // The logged-on account is filled from --user only when the host start left it empty.
  if (__logon_account__.empty()) __logon_account__ = opt.user;

  PostedRecords posted;
  HWND frame = posted.Frame();
  ORBPanelContainer* panel = ORBPanelCreateFactory::CreateORBPanelContainer(50);
  RECT rc;
  rc.right = 426;
  rc.bottom = 42;
  // From here on, every return goes through this, so the panel container is destroyed and the MDI
  // client window cleared before the status is passed back unchanged.
  auto done = [&](int status) {
    ORBPanelCreateFactory::DestroyORBPanelContainer(panel);
    Quillon::Host::SetMDIClientWindow(nullptr);
    return status;
  };
  // The comma expression prints the message, then hands 1 to done.
  if (!panel || !panel->CreateContainerWindow(rc, frame, 0x50005) || !panel->CreatePanelContent({}, 1) ||
      panel->Modules().empty())
    return done((fprintf(stderr, "verdan search: the search bar could not be created\n"), 1));
  // The bar is taken as the container's first module; a missing bar or a kind SetSearchKind
  // rejects gives status 2.
  auto* search = dynamic_cast<V::ORBFrameSearch*>(panel->Modules()[0]);
  if (!search || !search->SetSearchKind(kind)) return done(Usage("unknown --kind (公司, 人物, 关系, 行业, 独家项目)"));

  search->OnSearchTextChanged(text);
  V::FrameMenuSearchOperation& op = search->GetSearchOperation();
  // The typed text starts an asynchronous fetch; after 30 s without IsAsyncFinish the command
  // fails with 1.
  if (!Quillon::Host::MessageLoop::Instance().RunUntil([&] { return op.IsAsyncFinish(); }, std::chrono::seconds(30)))
    return done((fprintf(stderr, "verdan search: no reply from %s\n", ForTerminal(session.apiBase).c_str()), 1));
  const std::vector<V::CompanyItemPtr> items = op.GetItems();
  if (json) {
    Json::Value list(Json::arrayValue);
    for (size_t i = 0; i < items.size(); ++i) {
      Json::Value item;
      // Numbers start at 1, the same numbering --pick takes.
      item["number"] = (Json::UInt64)(i + 1);
      item["kind"] = items[i]->roadshow ? "路演企业" : "企业";
      item["name"] = items[i]->fullName;
      item["companyId"] = items[i]->companyId;
      list.append(item);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    printf("%s\n", Json::writeString(writer, list).c_str());
  } else {
    for (size_t i = 0; i < items.size(); ++i)
      printf("%zu\t%s\t%s\t%d\n", i + 1, items[i]->roadshow ? "路演企业" : "企业",
             ForTerminal(items[i]->fullName).c_str(), items[i]->companyId);
    if (items.empty()) fprintf(stderr, "(no suggestions)\n");
  }
  // -1 means no --pick was given, so listing the suggestions is the whole job.
  if (open < 0) return done(0);

  // --pick 3 chooses index 2. --pick 0 skips choosing, so Enter acts on the typed text alone; a
  // number past the list gives 2.
  if (open > 0 && !search->ChooseSuggestion(open - 1))
    return done((fprintf(stderr, "verdan search: there is no suggestion %d\n", open), 2));
  search->OnSearchEditKeyDown(V::ORBFrameSearch::kEditId, V::ORBFrameSearch::kKeyEnter);
  // Draining the loop lets the messages posted on Enter reach PostedRecords before it prints.
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  posted.Print({V::Config::kKeyCefUrl, V::Config::kKeyCefTitle});
  // Nothing posted after Enter counts as failure, status 1.
  if (posted.Empty()) return done((fprintf(stderr, "verdan search: nothing was opened\n"), 1));
  return done(0);
}

CommandRegistrar g_search({"search", "search bar: print the suggestions for TEXT; --open N opens a result page",
                           &RunSearch});

}  // namespace
}  // namespace verdan_app
