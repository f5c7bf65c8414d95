// The edition's keyboard shortcut provider: adds the edition's indicator shortcuts
// to the host's keyboard wizard and decides which workspace opens when the user
// asks to go to the current security (per security class, from the user's jump
// file), for the portfolio, and on the "jump" key.
//
// One instance per process (GetInstance); the start-up step loads both files,
// registers it with the host and installs the MDI client's keyboard routing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/KeyboardFiles.h"
#include "host/HostServices.h"
#include "host/KeyboardWizard.h"
#include "host/Types.h"

class TavMDIFrameWnd;

namespace Quillon {
namespace ORB {
namespace VERDAN {

class KeyboardShortcut : public Quillon::ORB::Base::IKeyboardShortcut,
                         public Quillon::ORB::Base::IKeyboardShortcutOperations {
 public:
  enum : UINT {
    kMsgOpenPanel = 25737,       // message-data record id to the view / MDI client
    kMsgOpenSecondMenu = 25843,  // menu and row of the classic top menu
    kMsgActivateIndex = 25988,   // address of the chosen wizard entry
    kMsgOpenMenuItem = 26096,    // frame-menu item id to the left frame
  };
  static constexpr uint16_t kRowKind = 0x1772;
  static constexpr uint32_t kIndexBase = 100000;
  static constexpr size_t kMaxDocumentWindows = 200;
  static constexpr COLORREF kRowColor = 0xFF9900;

  static KeyboardShortcut* GetInstance();

  KeyboardShortcut() = default;
  ~KeyboardShortcut() override;

  // ---- wizard operations ----
  int OnKeyboard(int kind, Quillon::ORB::Base::KeyboardWizard* wizard) override;
  int Fill(Quillon::ORB::Base::KeyboardWizardGrid& grid, const utility::string_t& text) override;
  int OnGoTo(HWND hwnd) override;
  int Jump() override;
  int IsSystem(const utility::string_t& text, int kind) override;
  int OnGoTo() override;

  int OnGoToPortfolio(HWND hwnd);
  // Posts the entry's address to the host main window and everything below it.
  // 0 for an index out of range.
  int ActivateIndex(int index);

  // ---- data ----
  // A missing file leaves the map (list) empty; false then.
  bool LoadKeyboardGoTo(const std::string& path);
  bool LoadKeyboardIndex(const std::string& path);
  // Both files of the logged-on user.
  void LoadFiles();
  const KeyboardGoToMap& GetGoToMap() const { return goTo_; }
  int GetIndexCount() const { return (int)entries_.size(); }
  // Null out of range.
  const tagKeyboardIndex* GetIndex(int index) const;

  // Class key of the security the wizard works on; false when there is none.
  bool GetCurrentClassKey(uint16_t& key) const;
  // Workspace configured for the current security (its class, else "其他");
  // empty when there is none.
  utility::string_t GetGoToName() const;

  // ---- windows ----
  // The MDI client that receives wizard results (the keyboard routing's target).
  void SetMainFrameWindow(HWND hwnd) { mainFrameWnd_ = hwnd; }
  HWND GetMainFrameWindow() const { return mainFrameWnd_; }
  // The left frame; when none was set, the frame menu's notify window.
  void SetLeftFrameWindow(HWND hwnd) { leftFrameWnd_ = hwnd; }
  HWND GetLeftFrameWindow() const;
  // The host frame whose open workspaces the jump and the trend preference walk.
  void SetMainFrame(TavMDIFrameWnd* frame) { frame_ = frame; }
  // Portfolio workspaces opened through the classic top menu (menu, row).
  void SetPortfolioMenu(const utility::string_t& name, int menu, int row) { portfolioMenus_[name] = {menu, row}; }

  // Hands OnGoTo and OnGoToPortfolio to the MDI client.
  void InstallRouting();

 private:
  HWND MdiClientWindow() const;
  // Adds a record named `name` and posts kMsgOpenPanel with its id; false when
  // the window is gone (the record is dropped again).
  static bool PostRecord(HWND hwnd, const utility::string_t& name);

  KeyboardGoToMap goTo_;
  std::vector<std::unique_ptr<tagKeyboardIndex>> entries_;
  // Entries of earlier loads: their addresses may still travel in posted messages.
  std::vector<std::unique_ptr<tagKeyboardIndex>> retired_;
  std::map<utility::string_t, std::pair<int, int>> portfolioMenus_;
  HWND mainFrameWnd_ = nullptr;
  HWND leftFrameWnd_ = nullptr;
  TavMDIFrameWnd* frame_ = nullptr;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
