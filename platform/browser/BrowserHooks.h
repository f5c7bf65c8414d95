// What a desktop front-end plugs into the browser interface: the window that
// shows modal browser dialogs (the dialog driver's text form is used otherwise).
#pragma once

#include <functional>
#include <string>

namespace Quillon {
namespace Host {

using BrowserDialogRunner = std::function<int(const std::string& url, int width, int height, const std::string& title)>;
void SetBrowserDialogRunner(BrowserDialogRunner runner);

}  // namespace Host
}  // namespace Quillon

#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace Host {

// The host's browser panel, registered as the module type
// "__@Tutu_ORB_Local_Chrome__": a workspace module that shows a page. It opens a
// generated page file when a module of its workspace posts 26067 (wParam: the number
// of the message-data record whose key "path" of section "page" holds the file).
constexpr const char* kBrowserPanelType = "__@Tutu_ORB_Local_Chrome__";
constexpr UINT kMsgBrowserOpenPage = 26067;

struct BrowserPanelPage {
  HWND window = nullptr;  // the panel module's window
  std::string url;        // empty until a page is opened
};
// Every live browser panel with its page.
std::vector<BrowserPanelPage> BrowserPanels();

}  // namespace Host
}  // namespace Quillon
