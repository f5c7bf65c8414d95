// Pieces shared by the two top menu variants: the entry records the painter draws,
// the developer accounts setting, the menu-rights map, the window commands and the
// chart container both variants are built on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/FrameMenuItem.h"
#include "frame/FrameMessages.h"
#include "host/Chart.h"
#include "host/FrameWindows.h"
#include "host/MessageData.h"
#include "host/Module.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Messages between the frame panels.
enum : UINT {
  kMsgFrameHitTest = 132,  // WM_NCHITTEST
  kMsgSysCommand = 274,    // WM_SYSCOMMAND
  kMsgOpenDefaultWorkspace = 25865,
  kMsgAskMaximized = 25984,
  kMsgAskFrameMenu = 26004,
  kMsgMainFrameRelayB = 26080,  // relayed to the main frame for 33847
  kMsgMainFrameRelayA = 26081,  // relayed to the main frame for 33846
  kMsgListMenuChildren = 26091,
  kMsgSelectMenuItem = 26095,
  kMsgOpenMenuItem = 26096,
  kMsgChartClick = 33840,
  kMsgOpenFirstMenu = 33845,
  kMsgRelayA = 33846,
  kMsgRelayB = 33847,
};

// Window command codes of the system command.
enum : int { kScMinimize = 61472, kScMaximize = 61488, kScClose = 61536, kScRestore = 61728 };

// Texts are UTF-8: 63 characters take at most 252 bytes.
constexpr size_t kMenuTextBytes = 256;
constexpr size_t kMenuTextChars = 63;

struct tagFrameMainMenuItem {
  char text[kMenuTextBytes];
  int32_t id;
  int32_t locked;
};

struct tagFrameSystemMenuItem {
  int32_t image;
  char text[kMenuTextBytes];
  int32_t command;
  HWND owner;
  int32_t hotImage;
};

// Copies text cut to 63 characters (never splitting a character) into dst.
void CopyMenuText(char (&dst)[kMenuTextBytes], const utility::string_t& text);

// Developer accounts from the "DeveloperAccounts" setting of System.config;
// compared case-sensitively with the logon account.
std::vector<utility::string_t> DeveloperAccounts();
bool IsDeveloperAccount(const utility::string_t& account);

// menuauthority.txt: top-level item name -> rights key (later lines win).
std::map<utility::string_t, utility::string_t> ParseMenuRights(const std::string& text);
std::map<utility::string_t, utility::string_t> LoadMenuRights();
// The key names a page of the menu rights; granted when some page group lets the
// user view a page of that name. Unknown keys are not granted.
bool IsMenuRightGranted(const utility::string_t& key);

// Chart module base of the frame panels: the container over the module window.
class ORBFrameChartModule : public TavModule9 {
 public:
  ~ORBFrameChartModule() override;
  void OnSize(UINT type, int cx, int cy) override;
  UI::ChartContainer* GetChart() { return chart_.get(); }
  // Creation argument handed on by the panel container.
  void SetCreateParams(const ORBModuleParams& params) { params_ = params; }
  const ORBModuleParams& GetCreateParams() const { return params_; }

 protected:
  // Container set-up shared by the panels: resource, no selection rectangle, no
  // cross cursor, no splash, GDI+ on, border 0.
  void CreateChart(COLORREF background);
  // The panel's painter over data: margins 0 and the resource's item images.
  UI::IExtendPainting* CreatePainter(int id, const char* name, UI::ChartData* data);
  // Posts to the modules of the friend container (the left frame); falls back to
  // the own container when there is none.
  BOOL PostToFramePanels(UINT msg, WPARAM wp, LPARAM lp);
  // System command to the main frame (minimise, maximise/restore, close).
  void RunWindowCommand(int code, UI::IPainting* painter);
  // Main frame popup menu n under rect (message 26004), chosen command sent back.
  void ShowFramePopupMenu(int menu, const RECT* rect);
  void Repaint();

  std::unique_ptr<UI::ChartContainer> chart_;
  ORBModuleParams params_;
  int windowState_ = 0;  // last maximise/restore sent
};

// Opening a workspace: a new message-data record (keys set by fill) posted to the
// MDI client with msg. 1 when posted; 0 when the MDI client window is gone or the
// cache refuses the record.
int PostWorkspaceRecord(const utility::string_t& recordName, UINT msg,
                        const std::function<void(SysKit_keyvar&)>& fill = {});
bool HasMDIClientWindow();

// Popup menu of the main frame converted into host menu data (sub-menus kept).
Host::PopupMenu ConvertFrameMenu(const Host::PopupMenu& source);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
