// The host's embedded browser interface as the module sees it.
//
// Browser panels of the host show the edition's web pages. Before a page navigates,
// the browser hands the address to the installed callbacks (IEInterface::PopupWindow);
// a callback that returns TRUE has handled the address and the browser stays where
// it is. Modal browser dialogs (feedback page, add-to-report page) run through the
// host's dialog driver: the dialog shows the page address under its title and ends
// when the user closes it.
#pragma once

#include <string>
#include <vector>

#include "host/Types.h"

class IEInterface {
 public:
  virtual ~IEInterface() = default;
  // Called before the browser navigates to url; TRUE when the terminal handled it.
  virtual BOOL PopupWindow(const utility::string_t& /*url*/) { return FALSE; }

  // Shows url in a modal browser dialog of width x height pixels; returns when it
  // is closed (IDOK or IDCANCEL).
  static int ChromeDialogDoModal(const utility::string_t& url, int width, int height, const utility::string_t& title);
};

namespace Quillon {
namespace Host {

// Callbacks asked, in registration order, before every navigation.
void RegisterBrowserCallback(IEInterface* callback);
void UnregisterBrowserCallback(IEInterface* callback);
// What a browser panel does when a page navigates to url: asks the callbacks and
// returns TRUE when one of them handled the address. Unhandled addresses are
// recorded as navigated.
BOOL BrowserNavigate(const utility::string_t& url);
std::vector<utility::string_t> NavigatedPages();

struct BrowserDialogRecord {
  utility::string_t url;
  int width = 0;
  int height = 0;
  utility::string_t title;
};
// The modal browser dialogs shown so far (most recent last), and a reset for tests.
std::vector<BrowserDialogRecord> BrowserDialogs();
void ClearBrowserRecords();

}  // namespace Host
}  // namespace Quillon
