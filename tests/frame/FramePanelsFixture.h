// The top menu and the left frame as the MDI client creates them (panel kinds 45
// and 46, the left frame as the friend container of the top menu), over the menu
// the sample services give the "standard" group, with stand-ins for the main frame
// and the MDI client that record what they are posted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FrameMenuTestSupport.h"
#include "dialog/DialogDrivers.h"
#include "frame/ORBFrameLeft.h"
#include "frame/ORBFrameMenuNew.h"

namespace verdan_test {

// A message that reached the MDI client, with the record it named (popped).
struct PostedRecord {
  UINT msg = 0;
  std::string name;
  std::map<std::string, std::string> keys;  // section "*!T"
};

class FramePanelsFixture : public FrameMenuFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates both panels (after the menu update).
  void CreatePanels();
  Quillon::ORB::VERDAN::ORBFrameMenuNew* Top() const;
  Quillon::ORB::VERDAN::ORBFrameLeft* Left() const;
  Quillon::ORB::VERDAN::FrameMenuItemPtr Item(const std::string& name) const;
  // Runs the loop until idle and returns the records posted since the last call.
  std::vector<PostedRecord> TakeRecords();
  std::vector<std::string> ListTexts() const;

  std::string group_ = "standard";
  HWND mainFrame_ = nullptr;
  HWND mdiClient_ = nullptr;
  ORBPanelContainer* top_ = nullptr;
  ORBPanelContainer* left_ = nullptr;
  std::vector<PostedRecord> records_;
  std::vector<std::pair<UINT, WPARAM>> frameMessages_;
  std::shared_ptr<Quillon::Host::ScriptedDialogDriver> dialogs_;
};

}  // namespace verdan_test
