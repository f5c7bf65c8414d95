// The desktop face of `verdan run`: the logon splash as its own window, then the
// main window over the frame the start-up built, until the user leaves through
// the exit dialog.
#pragma once

#include <string>

class TavMDIFrameWnd;

namespace Quillon {
namespace ORB {
namespace VERDAN {
class SubMDIClient;
}
}  // namespace ORB
}  // namespace Quillon

namespace verdan_app {

class DocumentArea;

// $DISPLAY or $WAYLAND_DISPLAY names a display.
bool WindowDisplayNamed();
// Opens the display, ties the host loop into the GLib loop and installs the GTK
// dialog driver and browser dialog; false when the display cannot be opened.
[[nodiscard]] bool StartWindowHost();
// Shows the logon splash (the shown top-level host window) as a window of its own.
void ShowSplashWindow();
// After a start-up step changed the splash's status line: the splash window shows
// it before the next blocking step begins.
void RefreshSplashWindow(const std::string& status);
// Runs the main window until it is closed; the exit status.
[[nodiscard]] int RunWindow(TavMDIFrameWnd& frame, Quillon::ORB::VERDAN::SubMDIClient& client, DocumentArea& documents);
// The user left the main window through 重新登录 (log on again).
bool RelogonChosen();
// Starts the program again in this process, as it was started (its own file and
// arguments), so that it logs on anew; returns only when that failed.
void StartAgainForLogon();

}  // namespace verdan_app
