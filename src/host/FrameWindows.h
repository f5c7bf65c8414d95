// Windows of the host's main frame that panels address directly: the MDI client
// (document area) that opens workspaces, and the frame's popup menus.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace Host {

// The document-area window of the main frame; set by the client when it attaches
// to the frame, cleared when it goes. Null when there is none.
void SetMDIClientWindow(HWND hwnd);
HWND GetMDIClientWindow();

// A popup menu of the host: items with a command id, or sub-menus.
struct PopupMenuItem {
  utility::string_t text;
  UINT command = 0;  // 0 for a separator or a sub-menu
  std::vector<PopupMenuItem> children;
};
using PopupMenu = std::vector<PopupMenuItem>;

// Shows the menu at pt (the owner window's client coordinates) for the owner window
// and returns the chosen command, 0 when the menu was dismissed. Runs through the popup-menu driver
// when one is installed (a desktop shows a real menu there), else through the
// dialog driver: the leaf items are the choices, listed depth first with their path.
UINT TrackPopupMenu(const PopupMenu& menu, POINT pt, HWND owner);
using PopupMenuDriver = std::function<UINT(const PopupMenu& menu, POINT pt, HWND owner)>;
void SetPopupMenuDriver(PopupMenuDriver driver);  // an empty driver uninstalls
// The menus shown so far (tests).
std::vector<PopupMenu> ShownPopupMenus();
void ClearShownPopupMenus();

}  // namespace Host
}  // namespace Quillon
