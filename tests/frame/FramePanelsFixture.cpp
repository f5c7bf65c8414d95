/*
 * Builds the windows and panels that the frame panel tests drive, on top of the menu fixture.
 * SetUp loads the menu for group_ and creates two recording windows: the main frame and the MDI
 * client, which is its child. It then registers both with the host. CreatePanels must run after
 * SetUp, because the panels read the process-wide menu model. Messages posted to the MDI client
 * accumulate in records_ until TakeRecords drains them. TearDown undoes this in reverse order and
 * empties the menu model.
 */
#include "FramePanelsFixture.h"

#include "frame/FrameMenu.h"
#include "host/Browser.h"
#include "host/Environment.h"
#include "host/FrameWindows.h"
#include "host/MessageData.h"
#include "host/Module.h"
#include "host/Window.h"
#include "module/Config.h"

namespace verdan_test {

namespace V = Quillon::ORB::VERDAN;

void FramePanelsFixture::SetUp() {
  FrameMenuFixture::SetUp();
  Quillon::Host::ClearBrowserRecords();
  Quillon::Host::ClearShownPopupMenus();
  dialogs_ = std::make_shared<Quillon::Host::ScriptedDialogDriver>();
  Quillon::Host::SetDialogDriver(dialogs_);
  g_ORBEnvirormentVariables.AddVariables(V::Config::kEnvHqData, "1");
  // The assertion expects UpdateMenu to report 1 for the group; later steps read the menu this
  // loads.
  ASSERT_EQ(V::FrameMenu::GetInstance().UpdateMenu(group_), 1);
  mainFrame_ = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        // Only WM_USER and above are kept, with their wparam; the lparam is dropped.
        if (msg >= WM_USER) frameMessages_.emplace_back(msg, wp);
        return 0;
      },
      nullptr, "TavMDIFrameWnd");
  Quillon::Host::SetMainFrame(mainFrame_);
  mdiClient_ = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
        if (msg < WM_USER) return 0;
        PostedRecord r;
        r.msg = msg;
        // The wparam names a record in the message-data cache; when no record has that id, the
        // entry keeps only the message and an empty name.
        if (auto rec = g_ORBMessageDataChace.PopMessageData((int)wp)) {
          r.name = rec->GetName();
          // Only these three keys of the record section are copied, and absent keys get no map
          // entry, so a test can tell a missing key from an empty one.
          for (const char* key : {V::Config::kKeyWorkspacePath, V::Config::kKeyCefUrl, V::Config::kKeyCefTitle})
            if (rec->HasKey(V::Config::kRecordSection, key)) r.keys[key] = rec->GetKey(V::Config::kRecordSection, key);
        }
        records_.push_back(r);
        return 0;
      },
      mainFrame_, "SubMDIClient");
  Quillon::Host::SetMDIClientWindow(mdiClient_);
}

void FramePanelsFixture::CreatePanels() {
  // The top panel gets a strip 1200 wide and 52 high, and the left panel a column 200 wide that
  // starts at 52, below that strip.
  RECT topRc;
  topRc.right = 1200;
  topRc.bottom = 52;
  RECT leftRc;
  leftRc.top = 52;
  leftRc.right = 200;
  leftRc.bottom = 800;
  top_ = ORBPanelCreateFactory::CreateORBPanelContainer(45);
  left_ = ORBPanelCreateFactory::CreateORBPanelContainer(46);
  ASSERT_TRUE(top_ && left_);
  top_->CreateContainerWindow(topRc, mainFrame_, 0x50003);
  ASSERT_TRUE(top_->CreatePanelContent({}, 1));
  left_->CreateContainerWindow(leftRc, mainFrame_, 0x50006);
  ASSERT_TRUE(left_->CreatePanelContent({}, 1));
  // Makes the left container the friend of the top one, which is the pairing the MDI client sets
  // up.
  top_->SetFriendPanelContainer(left_);
  ASSERT_TRUE(Top() && Left());
}

void FramePanelsFixture::TearDown() {
  // Pumps queued posts while the containers and windows still exist, so none arrive at destroyed
  // windows.
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ORBPanelCreateFactory::DestroyORBPanelContainer(top_);
  ORBPanelCreateFactory::DestroyORBPanelContainer(left_);
  // The host forgets both windows before they are destroyed, and the child client is destroyed
  // before its parent frame.
  Quillon::Host::SetMDIClientWindow(nullptr);
  Quillon::Host::SetMainFrame(nullptr);
  DestroyWindow(mdiClient_);
  DestroyWindow(mainFrame_);
  Quillon::Host::SetDialogDriver(nullptr);
  // The menu model is process-wide: leave it empty for the next suite.
  services_->SetFault("/sx-api/API/sxGetMenu", Quillon::Services::Fault{0, false, R"({"group":"","menu":[]})"});
  V::FrameMenu::GetInstance().DownLoad("reset");
  EXPECT_TRUE(V::FrameMenu::GetInstance().GetTopItems().empty());
  services_->ClearFaults();
  FrameMenuFixture::TearDown();
}

V::ORBFrameMenuNew* FramePanelsFixture::Top() const {
  // Returns null when the container is missing, has no modules, or its first module is not this
  // class.
  return top_ && !top_->Modules().empty() ? dynamic_cast<V::ORBFrameMenuNew*>(top_->Modules()[0]) : nullptr;
}

V::ORBFrameLeft* FramePanelsFixture::Left() const {
  return left_ && !left_->Modules().empty() ? dynamic_cast<V::ORBFrameLeft*>(left_->Modules()[0]) : nullptr;
}

V::FrameMenuItemPtr FramePanelsFixture::Item(const std::string& name) const {
  return V::FrameMenu::GetInstance().FindItemByName(name);
}

std::vector<PostedRecord> FramePanelsFixture::TakeRecords() {
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  std::vector<PostedRecord> out;
  out.swap(records_);
  return out;
}

std::vector<std::string> FramePanelsFixture::ListTexts() const {
  std::vector<std::string> out;
  // Left() is dereferenced unchecked, so call this only after CreatePanels succeeds.
  auto& list = const_cast<Quillon::UI::ChartDataArray<V::tagFrameLeftItem>&>(Left()->GetList());
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i].text);
  return out;
}

}  // namespace verdan_test
