// verdan run: the terminal, started in the host's order (splash, logon, menu update,
// rights, Initialize, MDI client, main window hand-over, default workspace), then a
// session on the terminal. Commands are read line by line from standard input, so
// the session can also be scripted (verdan run --script FILE; dialogs answer from stdin)
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/LogonMessage.h"
#include "app/DocumentArea.h"
#include "app/Session.h"
#include "app/SessionInput.h"
#include "app/StopSignals.h"
#include "frame/ExitDialog.h"
#include "frame/FrameMenu.h"
#include "frame/ORBFrameLeft.h"
#include "frame/ORBFrameMenuNew.h"
#include "frame/SubMDIClient.h"
#include "host/Environment.h"
#include "host/LocalAddresses.h"
#include "host/Log.h"
#include "host/MDI.h"
#include "host/MessageData.h"
#include "host/QuotePush.h"
#include "host/SelfStock.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Exports.h"
#include "quotes/GlobalHQData.h"
#include "quotes/WorkspaceLookup.h"
#include "session/Authority.h"
#include "session/Logon.h"
#include "module/Splash.h"
#include "window/QuoteTable.h"
#include "session/UserAuthority.h"

#ifdef VERDAN_APP_HAVE_GTK
#include "app/RunWindow.h"
#include "app/TerminalText.h"
#include "gtk/GtkHost.h"
#endif

namespace verdan_app {
namespace {

namespace V = Quillon::ORB::VERDAN;
using Loop = Quillon::Host::MessageLoop;

constexpr int kFrameWidth = 1600;
constexpr int kFrameHeight = 900;
constexpr int kSplashWidth = 720;
constexpr int kSplashHeight = 410;
constexpr const char* kEditionCode = "VERDAN";  // the reference host's edition
// A click on a main-menu entry of the top menu: (painter id, entry index).
constexpr UINT kTopMenuClick = 33840;
constexpr WPARAM kTopMenuPainter = 10138;
// The session's typed lines, kept in the home from one session to the next.
constexpr const char* kHistoryFile = "session_history";
// Posted to the frame when a stop signal came (WM_APP range, apart from the
// module's own messages).
constexpr UINT kStopSessionMessage = 0xBF01;

void Pump(int ms) { Loop::Instance().RunFor(std::chrono::milliseconds(ms)); }

void PrintRect(const char* what, HWND h) {
  RECT r;
  if (!h || !GetWindowRect(h, &r)) {
    printf("  %-10s (none)\n", what);
    return;
  }
  printf("  %-10s %s (%ld,%ld) %ldx%ld\n", what, IsWindowVisible(h) ? "shown " : "hidden", r.left, r.top,
         r.right - r.left, r.bottom - r.top);
}

void PrintFrame(V::SubMDIClient& client) {
  printf("frame %dx%d\n", kFrameWidth, kFrameHeight);
  auto panel = [&](V::SubMDIClient::Slot s) {
    ORBPanelContainer* c = client.GetPanel(s);
    return c ? c->m_hWnd : nullptr;
  };
  PrintRect("top menu", panel(V::SubMDIClient::kTop));
  PrintRect("tabs", client.m_hTabStrip);
  PrintRect("search", panel(V::SubMDIClient::kSearch));
  PrintRect("left", panel(V::SubMDIClient::kLeft));
  PrintRect("right", client.GetRightPanel() ? client.GetRightPanel()->m_hWnd : nullptr);
  PrintRect("bottom", panel(V::SubMDIClient::kBottom));
  printf("  %-10s (%ld,%ld) %ldx%ld\n", "documents", client.m_rcClient.left, client.m_rcClient.top,
         client.m_rcClient.right - client.m_rcClient.left, client.m_rcClient.bottom - client.m_rcClient.top);
}

// The main menu as the top menu shows it: its entries (the admin folder left out,
// names cut as drawn, locked entries marked).
void PrintMainMenu(V::SubMDIClient& client) {
  printf("main menu:\n");
  ORBPanelContainer* top = client.GetPanel(V::SubMDIClient::kTop);
  V::ORBFrameMenuNew* menu = nullptr;
  for (TavModule9* m : top ? top->Modules() : std::vector<TavModule9*>())
    if (!menu) menu = dynamic_cast<V::ORBFrameMenuNew*>(m);
  if (!menu) {
    printf("  (no top menu)\n");
    return;
  }
  auto& entries = const_cast<Quillon::UI::ChartDataArray<V::tagFrameMainMenuItem>&>(menu->GetMainMenu());
  for (int i = 0; i < entries.GetCount(); ++i)
    printf("  %s%s\n", ForTerminal(entries[i].text).c_str(), entries[i].locked ? "  [locked]" : "");
}

void PrintTree(const V::FrameMenuItemPtr& item, int depth) {
  static const char* kinds[] = {"folder", "workspace file", "web page", "analysis", "report"};
  int t = item->GetType();
  printf("%*s%s  (%s)\n", depth * 2, "", ForTerminal(item->GetName()).c_str(), t >= 0 && t <= 4 ? kinds[t] : "?");
  for (const auto& c : item->GetChildren()) PrintTree(c, depth + 1);
}

V::ORBFrameLeft* LeftFrame(V::SubMDIClient& client) {
  ORBPanelContainer* c = client.GetPanel(V::SubMDIClient::kLeft);
  if (!c) return nullptr;
  for (TavModule9* m : c->Modules())
    if (auto* left = dynamic_cast<V::ORBFrameLeft*>(m)) return left;
  return nullptr;
}

void PrintLeftList(V::SubMDIClient& client) {
  V::ORBFrameLeft* left = LeftFrame(client);
  if (!left) {
    printf("left list: (no left frame)\n");
    return;
  }
  printf("left list:\n");
  auto& list = const_cast<Quillon::UI::ChartDataArray<V::tagFrameLeftItem>&>(left->GetList());
  for (int i = 0; i < list.GetCount(); ++i) printf("  %d %s\n", i, ForTerminal(list[i].text).c_str());
}

void PrintDocuments(const DocumentArea& area, size_t from) {
  const auto& docs = area.OpenedDocuments();
  for (size_t i = from; i < docs.size(); ++i) {
    const auto& d = docs[i];
    printf("opened [%s] message %u record \"%s\"%s\n", ForTerminal(d.title).c_str(), d.message,
           ForTerminal(d.record).c_str(), d.panelKind ? (" panel kind " + std::to_string(d.panelKind)).c_str() : "");
    for (const auto& k : d.keys) printf("    %s = %s\n", ForTerminal(k.first).c_str(), ForTerminal(k.second).c_str());
  }
}

// Routes a menu item by name the way the user reaches it: a top-level entry is
// selected as in the top menu (the left frame lists its children), anything else
// is opened by the left frame as a click does.
bool OpenByName(V::SubMDIClient& client, const DocumentArea& documents, const std::string& name) {
  V::FrameMenuItemPtr item = V::FrameMenu::GetInstance().FindItemByName(name);
  if (!item) {
    printf("no menu entry named %s\n", ForTerminal(name).c_str());
    return false;
  }
  // Select the top-level entry first, as the top menu does; the left frame then
  // lists its children.
  V::FrameMenuItemPtr top = item;
  while (top->GetParent()) top = top->GetParent();
  const auto& tops = V::FrameMenu::GetInstance().GetTopItems();
  int index = 0;
  while (index < (int)tops.size() && tops[(size_t)index] != top) ++index;
  if (ORBPanelContainer* menu = client.GetPanel(V::SubMDIClient::kTop))
    for (TavModule9* m : menu->Modules()) PostMessage(m->m_hWnd, kTopMenuClick, kTopMenuPainter, index);
  size_t before = documents.OpenedDocuments().size();
  Pump(100);
  if (item->IsFolder()) return true;
  // The left frame opens its first entry by itself after a top-menu click.
  const auto& opened = documents.OpenedDocuments();
  for (size_t i = before; i < opened.size(); ++i)
    if (V::StripMenuNumberPrefix(opened[i].record) == item->GetName() || opened[i].title == item->GetName())
      return true;
  V::ORBFrameLeft* left = LeftFrame(client);
  if (!left) {
    printf("no left frame\n");
    return false;
  }
  return left->OpenItem(item) != 0;
}

void Help() {
  printf(
      "commands:\n"
      "  menu          the menu tree\n"
      "  open NAME     open a menu entry as a click does\n"
      "  frame         panel rectangles and the main menu\n"
      "  left          the left frame's list\n"
      "  docs          the documents opened so far\n"
      "  quit          leave through the exit dialog\n");
  Session::Help();
}

// Tab completion: the command word, or a menu entry after "open ".
std::vector<std::string> Completions(const std::string& typed) {
  std::vector<std::string> out;
  if (typed.compare(0, 5, "open ") == 0) {
    std::function<void(const V::FrameMenuItemPtr&)> walk = [&](const V::FrameMenuItemPtr& item) {
      out.push_back("open " + item->GetName());
      for (const auto& c : item->GetChildren()) walk(c);
    };
    for (const auto& item : V::FrameMenu::GetInstance().GetTopItems()) walk(item);
    return out;
  }
  for (const char* c : {"help", "menu", "open ", "frame", "left", "docs", "quit"}) out.push_back(c);
  for (const auto& c : Session::CommandNames()) out.push_back(c + " ");
  return out;
}

int RunTerminal(const Options& opt) {
  std::string scriptPath;
  bool terminal = false;
  auto app = CommandParser("run");
  app->add_option("--script", scriptPath, "read the session's commands from FILE; dialogs answer from standard input")
      ->type_name("FILE");
  app->add_flag("--terminal", terminal, "the text session even where a display is named");
  app->footer(
      "On a terminal the session's line is edited as in a shell (arrows, Home, End, Delete, Ctrl-U, "
      "Ctrl-W; Tab completes; up/down recall lines, also those of earlier sessions, kept in "
      "<home>/session_history); a script or a pipe is read as it comes.\n" +
      app->get_footer());
  if (int status = ParseCommand(*app, "run", opt.args); status != kRunCommand) return status;
  // The desktop window where a display is named (a script or --terminal keeps the
  // text session); a display that cannot be opened falls back to the text session.
  bool window = false;
#ifdef VERDAN_APP_HAVE_GTK
  if (!terminal && scriptPath.empty() && WindowDisplayNamed()) {
    window = StartWindowHost();
    if (!window) fprintf(stderr, "verdan run: cannot open the display; the text session runs instead\n");
  }
#else
  (void)terminal;
#endif
  FILE* script = nullptr;
  if (!scriptPath.empty()) {
    script = fopen(scriptPath.c_str(), "r");
    if (!script) {
      fprintf(stderr, "verdan run: cannot read %s\n", ForTerminal(scriptPath).c_str());
      return 2;
    }
  }
  HostSession session;
  if (!StartHost(opt, session)) return 1;
  Quillon::Host::LoadLocalAddresses();
  V::FrameMenu::SetApiBaseOverride(session.apiBase);
  printf("[host] home %s, account %s\n", ForTerminal(session.home).c_str(), ForTerminal(opt.user).c_str());
  printf("[host] API base %s%s\n", ForTerminal(session.apiBase).c_str(),
         session.embedded ? " (embedded sample services)" : "");

  V::IERegisterSetting();
  V::LoadVDALEnvirormentVariables();
  // The splash at the size its picture placements are made for, centred on the
  // screen; the third argument is the host's edition code, the status line is set
  // apart.
  RECT splashRect;
  splashRect.left = (kFrameWidth - kSplashWidth) / 2;
  splashRect.top = (kFrameHeight - kSplashHeight) / 2;
  splashRect.right = splashRect.left + kSplashWidth;
  splashRect.bottom = splashRect.top + kSplashHeight;
  V::ShowLogonSplash(splashRect, 0, kEditionCode);
  V::SetLogonSplashText("正在登录...");
  printf("[host] splash shown (edition %s, resources %s)\n", kEditionCode,
         ForTerminal(g_ORBEnvirormentVariables.GetOEMResourcePath()).c_str());
  std::string snapshot = session.home + "log/splash.png";
  if (V::SaveLogonSplashSnapshot(snapshot)) printf("[host] splash snapshot %s\n", ForTerminal(snapshot).c_str());
#ifdef VERDAN_APP_HAVE_GTK
  if (window) ShowSplashWindow();
#endif

  // Each start-up step's status line; the splash window shows it before the step
  // blocks the loop.
  auto splashStatus = [&](const char* text) {
    V::SetLogonSplashText(text);
#ifdef VERDAN_APP_HAVE_GTK
    if (window) RefreshSplashWindow(text);
#endif
  };

  V::ZEVUVLogon logon;
  if (!logon.LoadConfig()) {
    fprintf(stderr, "verdan run: no usable logon address\n");
    return 1;
  }
  long result = logon.Logon(opt.user, opt.password, 1);
  if (result != V::ZEVUVLogon::kLogonSucceeded) {
    fputs(ForTerminalLines(LogonFailureMessage("run", logon, result, opt.user, session.home)).c_str(), stderr);
    V::Uninitialize();
    return 1;
  }
  __logon_group__ = logon.GetGroup();
  printf("[host] logged on as %s, group %s\n", ForTerminal(logon.GetUserID()).c_str(),
         ForTerminal(logon.GetGroup()).c_str());

  splashStatus("正在更新菜单...");
  int menu = V::ZEVUVLogon::bUpdateFrameMenu();
  printf("[host] menu update %s (%zu top entries)\n", menu ? "done" : "FAILED",
         V::FrameMenu::GetInstance().GetTopItems().size());
  splashStatus("正在下载权限...");
  int users = V::DownloadUserAuthority(opt.user, g_ORBEnvirormentVariables.GetVariable("@@Session"));
  int menus = V::DownloadMenuAuthority(logon.GetUserID());
  printf("[host] rights: user %d, menu %d\n", users, menus);

  TavMDIFrameWnd frame;
  RECT frameRect;
  frameRect.right = kFrameWidth;
  frameRect.bottom = kFrameHeight;
  frame.Create("Verdan", frameRect);
  DocumentArea documents(frame);
  frame.SetMessageHandler([&](UINT msg, WPARAM wp, LPARAM lp) { return documents.Handle(msg, wp, lp); });
  // Ctrl-C or SIGTERM: the window's loop ends (the text session's input returns by
  // itself); the leaving path below runs as on quit. A window of its own takes the
  // message, since the window host handles the frame's messages itself.
  struct StopWindow {
    HWND hwnd = nullptr;
    ~StopWindow() {
      SetStopHook(nullptr);
      if (hwnd) DestroyWindow(hwnd);
    }
  } stopWindow;
  stopWindow.hwnd = Quillon::Host::CreateHostWindow([&window](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
#ifdef VERDAN_APP_HAVE_GTK
    if (msg == kStopSessionMessage && window) Quillon::Host::Gtk::Quit();
#else
    (void)msg;
    (void)window;
#endif
    return 0;
  });
  const HWND stopHwnd = stopWindow.hwnd;
  SetStopHook([stopHwnd] { PostMessage(stopHwnd, kStopSessionMessage, 0, 0); });
  if (StopRequested()) PostMessage(stopHwnd, kStopSessionMessage, 0, 0);
  Quillon::Host::SetMainFrame(frame.m_hWnd);

  splashStatus("正在初始化...");
  TavChartLog::StartCapture();
  int init = V::Initialize();
  for (auto& l : TavChartLog::StopCapture())
    if (l.text.compare(0, 12, "[Initialize]") == 0) printf("%s\n", ForTerminal(l.text).c_str());

  // This host is not the edition-branded terminal that draws a status strip of its
  // own: the edition's bottom strip (index quotes) takes its row in the frame. It is
  // the common terminal, which keeps the user's self-selected stocks.
  g_ORBEnvirormentVariables.SetEdition(true, false, false);
  V::SubMDIClient client;
  client.Attach(&frame, 0, 0);
  // The host's self-selected stocks: every change (a reload asked by the bottom
  // strip's page, the session's own changes) tells the frame that the self-selected
  // block changed (25993 with its name).
  Quillon::Host::SelfStockManager& selfStocks = Quillon::Host::SelfStockManager::GetInstance();
  struct ListenerGuard {
    Quillon::Host::SelfStockManager& store;
    int id;
    ~ListenerGuard() { store.RemoveListener(id); }
  } selfStockListener{selfStocks, selfStocks.AddListener([&client] {
                        SendMessage(client.m_hWnd, V::SubMDIClient::kMsgSetSelfStockBlock,
                                    reinterpret_cast<WPARAM>(Quillon::Host::SelfStockManager::kBlockName), 0);
                      })};
  printf("[host] self-selected stocks: %zu (%s)\n", selfStocks.GetStocks().size(), selfStocks.GetPath().c_str());
  // The host's quote push, in the window and in the text session alike: the
  // session's index quotes reach the bottom strip.
  Quillon::Host::QuoteFeed quoteFeed;
  if (quoteFeed.Start(session.apiBase)) printf("[host] quote feed: %zu indexes\n", quoteFeed.Codes().size());
  Quillon::Host::SetQuoteServiceBase(session.apiBase);  // the quote tables of the host's quote workspaces
#ifdef VERDAN_APP_HAVE_GTK
  if (window) {
    // The window takes over when RunMainFrame shows the frame; the session ends
    // when the user closes it through the exit dialog.
    V::RunMainFrame(&frame);
    int status = RunWindow(frame, client, documents);
    SessionLeaving();
    if (StopRequested()) printf("[host] interrupted; leaving\n");
    documents.CloseAll();  // each workspace's browse record goes to the log service
    V::Uninitialize();
    Quillon::Host::TaskPool::WaitAll();
    if (V::GlobalHQData* hq = V::GlobalHQData::Existing())
      printf("[host] quote context %s\n", hq->Save() ? "saved" : "NOT saved");
    if (RelogonChosen() && !StopRequested()) {
      // 重新登录: the program starts over and logs on again.
      printf("[window] logging on again\n");
      StartAgainForLogon();
      return 1;
    }
    return status;
  }
#endif
  V::RunMainFrame(&frame);
  bool shown =
      Loop::Instance().RunUntil([&] { return IsWindowVisible(frame.m_hWnd) != 0; }, std::chrono::milliseconds(10000));
  Pump(300);  // first timer of the client: top menu notified, default workspace
  printf("[host] main window %s, Initialize %d\n", shown ? "shown" : "NOT shown", init);
  PrintFrame(client);
  PrintMainMenu(client);
  PrintLeftList(client);
  PrintDocuments(documents, 0);
  if (!shown || init != 1) return 1;

  bool tty = !script && isatty(0);
  if (tty) Help();
  // The line editor only where a person types and sees its redraws: its escape
  // sequences never reach a file or a pipe that standard output goes to.
  const bool editing = tty && isatty(STDOUT_FILENO);
  SessionInput input(script ? script : stdin, editing, Completions, editing ? session.home + kHistoryFile : "");
  Session work(frame, client, session.home);
  std::string line;
  int status = 0;
  for (;;) {
    if (!tty) fflush(stdout);
    if (!input.ReadLine("verdan> ", line)) break;
    if (!tty && script) {
      printf("verdan> %s\n", ForTerminal(line).c_str());
      fflush(stdout);
    }
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::string arg;
    std::getline(in, arg);
    arg = Quillon::Text::Trim(arg);
    size_t before = documents.OpenedDocuments().size();
    if (cmd.empty()) continue;
    if (cmd == "help") {
      Help();
    } else if (cmd == "menu") {
      for (const auto& item : V::FrameMenu::GetInstance().GetTopItems()) PrintTree(item, 1);
    } else if (cmd == "open") {
      if (!OpenByName(client, documents, arg)) status = 1;
      Pump(200);
      PrintLeftList(client);
      PrintDocuments(documents, before);
    } else if (cmd == "frame") {
      PrintFrame(client);
      PrintMainMenu(client);
    } else if (cmd == "left") {
      PrintLeftList(client);
    } else if (cmd == "docs") {
      PrintDocuments(documents, 0);
    } else if (cmd == "quit" || cmd == "exit") {
      // The exit question: 退出 leaves, 取消 (or Escape) stays in the session.
      long answer = V::ZEVUVLogon::Relogon();
      if (answer == 2) break;  // 退出
      if (answer == 1) {       // 重新登录
        printf("relogon is not part of this session; leaving\n");
        break;
      }
      printf("staying in the session\n");
    } else if (work.Execute(cmd, arg, status)) {
    } else {
      printf("unknown command %s (help lists them)\n", ForTerminal(cmd).c_str());
      status = 1;
    }
    Pump(50);
  }
  SessionLeaving();
  if (script) fclose(script);
  if (StopRequested()) printf("\n[host] interrupted; leaving\n");
  // Leaving closes every tab: each workspace's browse record goes to the log service.
  documents.CloseAll();
  Loop::Instance().RunUntilIdle();
  V::Uninitialize();
  Quillon::Host::TaskPool::WaitAll();
  // Unload: the quote context writes the portfolio and securities back.
  if (V::GlobalHQData* hq = V::GlobalHQData::Existing())
    printf("[host] quote context %s\n", hq->Save() ? "saved" : "NOT saved");
  return status;
}

CommandRegistrar g_run({"run",
                        "run the terminal: start-up in the host's order, then the desktop window where a display is "
                        "named, else a session (help lists its commands); --terminal, --script FILE",
                        &RunTerminal});

}  // namespace
}  // namespace verdan_app
