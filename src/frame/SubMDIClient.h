// The edition's client of the main frame: creates the frame panels around the
// tabbed document area, lays them out and relays the frame messages.
#pragma once

#include <string>

#include "frame/FrameMessages.h"
#include "host/MDI.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class VERDAN_API SubMDIClient : public ORBSubMDIClient {
 public:
  // Messages of the client's message map (with the shared kMsgOpenSecondMenu,
  // kMsgOpenReportWorkspace and kMsgOpenDataAnalysisWorkspace of FrameMessages.h).
  enum : UINT {
    kMsgUpdateMenu = 25842,
    kMsgKeyboardOK = 25845,
    kMsgOpenVirtualTrade = 25846,
    kMsgSetSelfStockBlock = 25993,
    kMsgOpenVerdaWorkspace = 26092,
    kMsgSetPortfolioID = 41802,
  };
  // Messages sent to others.
  enum : UINT {
    kMsgOpenPanel = 25737,
    kMsgMenuSelected = 26095,
    kMsgTopMenuStarted = 25865,
    kMsgNoteKeyboard = 26000,
  };
  static constexpr UINT_PTR kStartTimer = 5000;
  static constexpr UINT kStartTimerPeriodMs = 100;
  static constexpr WPARAM kCmdSelfStockBlock = 0xF20099;

  // Layout constants in pixels.
  static constexpr int kTopMenuHeight = 52;
  static constexpr int kTabStripHeight = 42;
  static constexpr int kSearchBarWidth = 426;
  static constexpr int kLeftFrameWidth = 200;
  static constexpr int kRightPanelWidth = 24;
  static constexpr int kBottomBarHeight = 26;

  SubMDIClient();
  ~SubMDIClient() override;

  int Attach(TavMDIFrameWnd* frame, int a, int b) override;
  void CalcWindowRect(RECT* rc, UINT adjustType) override;
  COLORREF GetBackgroupColor() override { return 0xFFFFFF; }
  const std::vector<MessageEntry>& GetMessageMap() override;
  void OnTimer(UINT_PTR id) override;

  LRESULT OnUpdateMenu(WPARAM wp, LPARAM lp);
  LRESULT OnOpenSecondMenu(WPARAM wp, LPARAM lp);
  LRESULT OnKeyboardOK(WPARAM wp, LPARAM lp);
  LRESULT OnOpenVirtualTrade(WPARAM wp, LPARAM lp);
  LRESULT OnSetSelfStockBlock(WPARAM wp, LPARAM lp);
  LRESULT OnOpenVERDAWorkspace(WPARAM wp, LPARAM lp);
  LRESULT OnOpenReportWorkspace(WPARAM wp, LPARAM lp);
  LRESULT OnOpenDataAnalysisWorkspace(WPARAM wp, LPARAM lp);
  LRESULT OnSetPortfolioID(WPARAM wp, LPARAM lp);
  int OnNewNoteKeyboard(ORBPanelContainer* container, void* blockData);

  // The five slots, in slot order.
  enum Slot { kBottom = 0, kLeft, kTop, kSearch, kSlotCount };
  ORBPanelContainer* GetPanel(Slot slot) const { return slots_[slot].container; }
  ORBPanelContainer* GetRightPanel() const { return m_rightPanel.container; }
  const utility::string_t& GetCurrentMenuName() const { return menuName_; }

  // Height of the bottom strip: 0 for this edition or the OEM type 101.
  static int BottomBarHeight();

 private:
  void CreatePanel(PanelSlot& slot, int kind, UINT id, const char* caption);
  void RelayToFrame(UINT msg, WPARAM wp, LPARAM lp);
  ORBPanelContainer* ContainerOfView(HWND view) const;
  HWND ActiveView() const;
  // Posts a new message-data record named `name` to the view (open or activate).
  void PostOpenRecord(HWND view, const utility::string_t& name) const;

  PanelSlot slots_[kSlotCount];
  utility::string_t menuName_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
