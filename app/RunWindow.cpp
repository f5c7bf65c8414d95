#include "app/RunWindow.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentArea.h"
#include "app/TerminalText.h"
#include "browser/BrowserHooks.h"
#include "core/LoopHooks.h"
#include "frame/SubMDIClient.h"
#include "gtk/GtkHost.h"
#include "host/MDI.h"
#include "host/Window.h"
#include "module/Config.h"
#include "session/Logon.h"
#include "window/BoardTable.h"
#include "window/Desktop.h"

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;
namespace Gtk = Quillon::Host::Gtk;
namespace Desk = Quillon::Host::Desktop;

namespace {

std::unique_ptr<Gtk::HostWindow> g_splash;
bool g_relogon = false;

std::string WorkspaceOf(const TavMDIChildWnd* doc) { return doc->WorkspaceName(); }

// The page a web document shows (its record's address), empty for other documents.
std::string PageOf(const DocumentArea& documents, const TavMDIChildWnd* doc) {
  if (!doc || doc->m_pContainer) return std::string();
  for (const auto& o : documents.OpenedDocuments()) {
    if ("[" + o.title + "]" != doc->m_strTitle) continue;
    const std::string url = documents.PageUrl(o);
    if (!url.empty()) return url;
  }
  return std::string();
}

}  // namespace

bool WindowDisplayNamed() { return Gtk::DisplayNamed(); }

bool StartWindowHost() {
  if (!Gtk::Start()) return false;
  Quillon::Host::SetDialogDriver(Gtk::MakeDialogDriver());
  Quillon::Host::SetBrowserDialogRunner(&Gtk::RunBrowserDialog);
  Quillon::Host::SetPopupMenuDriver(&Gtk::RunPopupMenu);
  return true;
}

void ShowSplashWindow() {
  // The splash is a shown window of the desktop (or a shown top-level window).
  std::vector<HWND> candidates = Quillon::Host::ChildWindows(GetDesktopWindow());
  for (HWND h : Quillon::Host::ChildWindows(nullptr))
    if (GetWindowClassName(h) != "#Desktop") candidates.push_back(h);
  for (HWND h : candidates) {
    if (!IsWindowVisible(h)) continue;
    g_splash.reset(new Gtk::HostWindow(h, nullptr, "Verdan", false));
    g_splash->Follow();
    g_splash->WaitDrawn(1000);
    printf("[window] splash window shown\n");
    fflush(stdout);
    return;
  }
}

void RefreshSplashWindow(const std::string& status) {
  if (!g_splash) return;
  const bool drawn = g_splash->WaitDrawn(1000);
  printf("[window] splash %s: %s\n", drawn ? "shows" : "did not repaint", ForTerminal(status).c_str());
  fflush(stdout);
}

int RunWindow(TavMDIFrameWnd& frame, V::SubMDIClient& client, DocumentArea& documents) {
  Gtk::HostWindow window(frame.m_hWnd, &frame, "Verdan", true);
  bool leaving = false;

  // Web pages over their places: the active web document over the document area,
  // the browser panels of the shown workspace over their windows.
  auto syncPages = [&] {
    std::string url = PageOf(documents, frame.GetActiveDocument());
    RECT where = client.m_rcClient;
    for (const auto& panel : Quillon::Host::BrowserPanels()) {
      RECT r{};
      if (url.empty() && !panel.url.empty() && Desk::IsShownIn(panel.window, frame.m_hWnd) &&
          Desk::RectInRoot(panel.window, frame.m_hWnd, r)) {
        url = panel.url;
        where = r;
      }
    }
    window.ShowPage(url, where);
  };

  // The document area reports what it opens, as the text session does.
  frame.SetMessageHandler([&](UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
    // A double click on a board: its members' quote table in a tab of its own.
    if (TavMDIChildWnd* doc = Quillon::Host::OpenBoardMembers(frame, msg, wp)) {
      printf("[window] tab [%s] shows the board's members\n", ForTerminal(WorkspaceOf(doc)).c_str());
      fflush(stdout);
      InvalidateRect(frame.m_hWnd, nullptr, TRUE);
      syncPages();
      return 1;
    }
    size_t before = documents.OpenedDocuments().size();
    LRESULT r = documents.Handle(msg, wp, lp);
    const auto& docs = documents.OpenedDocuments();
    for (size_t i = before; i < docs.size(); ++i)
      printf("[window] opened [%s] message %u\n", ForTerminal(docs[i].title).c_str(), docs[i].message);
    if (docs.size() != before) {
      fflush(stdout);
      InvalidateRect(frame.m_hWnd, nullptr, TRUE);
    }
    syncPages();
    return r;
  });

  window.OnResize([&](int, int) {
    client.RecalcLayout();
    RECT area{};
    GetClientRect(frame.m_hWndMDIClient, &area);
    for (const auto& doc : frame.Documents())
      if (doc->m_pContainer) MoveWindow(doc->m_pContainer->m_hWnd, 0, 0, (int)area.right, (int)area.bottom, TRUE);
    syncPages();
  });

  // Tab clicks go through the host's activation and close paths (the text session's
  // `tab N` and `close N` take the same ones).
  window.OnTabActivate([&](TavMDIChildWnd* doc) {
    std::string name = WorkspaceOf(doc);
    if (frame.ActivateDocument(doc)) printf("[window] tab [%s] active\n", ForTerminal(name).c_str());
    fflush(stdout);
    InvalidateRect(frame.m_hWnd, nullptr, TRUE);
    syncPages();
  });

  window.OnTabClose([&](TavMDIChildWnd* doc) {
    std::string name = WorkspaceOf(doc);
    if (frame.CloseDocument(doc)) printf("[window] tab [%s] closed\n", ForTerminal(name).c_str());
    fflush(stdout);
    InvalidateRect(frame.m_hWnd, nullptr, TRUE);
    syncPages();
  });

  window.OnCloseRequest([&] {
    // The exit question: 退出 leaves, 取消 (or Escape) keeps the window.
    long answer = V::ZEVUVLogon::Relogon();
    if (answer != 1 && answer != 2) return false;
    g_relogon = answer == 1;
    leaving = true;
    Gtk::Quit();
    return true;
  });

  window.OnPagesChanged(syncPages);
  window.Follow();
  printf("[window] main window ready\n");
  fflush(stdout);
  Gtk::Run();
  g_splash.reset();
  printf("[window] closed\n");
  return leaving ? 0 : 1;
}

bool RelogonChosen() { return g_relogon; }

void StartAgainForLogon() {
  // The arguments as the program was started with them: NUL-separated.
  std::string all;
  {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    all.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> args;
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\0', at);
    args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (args.empty()) {
    fprintf(stderr, "verdan: cannot start again for the logon: no arguments read\n");
    return;
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // Nothing the libraries left open reaches the new start (the web view keeps
  // files of /proc and /sys open, for one): only the standard streams go on.
  if (DIR* fds = opendir("/proc/self/fd")) {
    const int own = dirfd(fds);
    while (const dirent* e = readdir(fds)) {
      const int fd = atoi(e->d_name);
      if (fd > 2 && fd != own) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    }
    closedir(fds);
  }
  fflush(stdout);
  fflush(stderr);
  execv("/proc/self/exe", argv.data());
  fprintf(stderr, "verdan: cannot start again for the logon: %s\n", strerror(errno));
}

}  // namespace verdan_app
