// The desktop front-end of the reference host on GTK 3: top-level windows that
// show a host window tree (drawn by the chart renderer into the window's cairo
// context, repainting only what changed), pointer and key input turned into the
// window messages of the host controls, the host message loop run inside the GLib
// main loop, modal dialogs as GTK dialogs, and web pages in WebKitGTK.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/Dialog.h"
#include "host/FrameWindows.h"
#include "host/Types.h"

class TavMDIFrameWnd;
class TavMDIChildWnd;

namespace Quillon {
namespace Host {
namespace Desktop {
class DesktopView;
}

namespace Gtk {

// Whether a display is named in the environment ($DISPLAY or $WAYLAND_DISPLAY).
bool DisplayNamed();
// Opens the display and ties the host message loop into the GLib main loop
// (posted messages, timers and workers' posts wake it; nothing polls). False when
// the display cannot be opened.
bool Start();
// Runs the GLib main loop until Quit.
void Run();
void Quit();
// Runs pending GLib events without blocking (tests and start-up).
void Iterate();

// The GTK dialog driver: every dialog model as a modal GTK dialog over the main
// window.
std::shared_ptr<DialogDriver> MakeDialogDriver();

// A top-level window showing one host window tree.
class HostWindow {
 public:
  // frame: the main frame whose tabs the tree shows (null for other trees).
  HostWindow(HWND root, TavMDIFrameWnd* frame, const std::string& title, bool decorated);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Shows or hides the window as the host window is shown or hidden.
  void Follow();
  Desktop::DesktopView& View();
  // Called after the window's size changed (the tree is laid out again there).
  void OnResize(std::function<void(int width, int height)> f);
  // Called when the user closes the window: true lets it close.
  void OnCloseRequest(std::function<bool()> f);
  // The host's activation and close of document tabs.
  void OnTabActivate(std::function<void(TavMDIChildWnd*)> f);
  void OnTabClose(std::function<void(TavMDIChildWnd*)> f);
  // Pages shown over the document area: a web document's page (empty hides it).
  void ShowPage(const std::string& url, const RECT& where);
  // Called (from the GLib loop, once per batch of window changes) to place the
  // pages again: a workspace or browser panel shown, hidden or given a page.
  void OnPagesChanged(std::function<void()> f);
  // The GtkWindow (for dialogs' parents).
  void* Native() const;
  // Runs the GLib loop until the window has drawn what changed since it last drew,
  // at most limitMs (for start-up steps that block the loop between them). False
  // when it did not draw in time.
  bool WaitDrawn(int limitMs);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The keyboard wizard over a window, started with the text typed so far: the rows
// KeyboardWizard finds as the text grows; Enter or a double click chooses a row.
void RunKeyboardWizard(void* parentWindow, const std::string& typed);

// A popup menu dropping down from pt (the owner's client coordinates) over the
// window that shows the owner, as the host's popup-menu driver; the chosen
// command, 0 when dismissed.
UINT RunPopupMenu(const PopupMenu& items, POINT pt, HWND owner);

// Shows url in a modal browser dialog of width x height; IDOK when closed.
int RunBrowserDialog(const std::string& url, int width, int height, const std::string& title);

}  // namespace Gtk
}  // namespace Host
}  // namespace Quillon
