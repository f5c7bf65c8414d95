// The top menu in use: the top-level items of the frame menu (locked when the user
// lacks the item's right), the system menu on the right (feedback, and the host
// menus for developer accounts), the window buttons and the highlight of the item
// whose subtree holds the open workspace.
#pragma once

#include <json/json.h>

#include <map>

#include "frame/FrameMenuItem.h"
#include "frame/ORBFrameMenuCommon.h"
#include "host/ChartData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class ORBFrameMenuNew : public ORBFrameChartModule {
 public:
  static constexpr int kPainterId = 10138;
  static constexpr UINT_PTR kFeedbackTimer = 52231;
  static constexpr UINT kFeedbackPeriodMs = 3600000;
  static constexpr int kCmdFeedback = 0xF902AA;
  static constexpr int kCmdSystemMenu = 0xF9028A;
  static constexpr int kCmdLocalWorkspace = 0xF9028B;
  // Posted to itself by the feedback reply (wParam: 1 unread reply, 0 none).
  static constexpr UINT kMsgFeedbackState = 0x7D64;

  ORBFrameMenuNew() = default;
  ~ORBFrameMenuNew() override;

  BOOL OnCreate() override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void OnTimer(UINT_PTR id) override;
  void OnNcDestory() override;

  void FillMainMenu();
  void FillSystemMenu();
  void OpenDefaultWorkspaceMenu();
  void OpenFeedbackPage();
  void RequestFeedBackState();
  // Highlight of the top-level item above the item (26095).
  void HighlightItem(int32_t itemId);
  void OnClickMainMenu(int index);
  // Verdict on a feedback list reply: 1 when some record has "isReply" 1 and
  // "isRead" 0, 0 when none, -1 when the reply is not a feedback list ("code"
  // other than 0, no "data" object or no "records" array).
  static int FeedbackUnreadState(const Json::Value& reply);

  const UI::ChartDataArray<tagFrameMainMenuItem>& GetMainMenu() const { return mainMenu_; }
  const UI::ChartDataArray<tagFrameSystemMenuItem>& GetSystemMenu() const { return systemMenu_; }
  UI::IExtendPainting* GetPainter() const { return painter_; }
  int GetSelectedIndex() const { return selIndex_; }

 private:
  void SetFeedbackImages(bool unread);

  UI::IExtendPainting* painter_ = nullptr;
  UI::ChartDataArray<tagFrameMainMenuItem> mainMenu_;
  UI::ChartDataArray<tagFrameSystemMenuItem> systemMenu_;
  int selIndex_ = -1;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
