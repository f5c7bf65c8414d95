// The left frame: lists the children of the chosen top-level menu item, opens the
// chosen entry, and is the one place where a frame-menu item becomes a request to
// open a workspace (a message-data record posted to the MDI client). It also
// handles the pseudo-URLs that web pages inside the terminal navigate to.
#pragma once

#include <atomic>
#include <functional>

#include "frame/FrameMenuItem.h"
#include "frame/FrameMessages.h"
#include "frame/ORBFrameLeftUrl.h"
#include "frame/ORBFrameMenuCommon.h"
#include "frame/ORBFrameMenuPanel.h"
#include "host/Browser.h"
#include "host/ChartData.h"
#include "host/MessageData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Messages posted to the MDI client and to the host to open workspaces.
enum : UINT {
  kMsgOpenPanelRecord = 25737,
  kMsgOpenVERDAWorkspace = 26092,
};

struct tagFrameLeftItem {
  char text[kMenuTextBytes];
  int32_t id;
  COLORREF textColor;
  COLORREF backColor;
};

class ORBFrameLeftPanel : public ORBFramePanelContainer {
 public:
  ORBFrameLeftPanel();
};

class ORBFrameLeft : public ORBFrameChartModule, public IEInterface {
 public:
  static constexpr int kPainterId = 10132;
  static constexpr int kItemHeight = 36;
  static constexpr int kFirstAnalysisTitle = 100;

  ORBFrameLeft() = default;
  ~ORBFrameLeft() override;

  BOOL OnCreate() override;
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void OnNcDestory() override;

  // Routing: 1 when the record was posted, 0 when the MDI client window is gone or
  // the cache refuses the record.
  int OpenLocalWorkspace(const FrameMenuItemPtr& item);
  int OpenWebWorkspace(const FrameMenuItemPtr& item);
  int OpenDataAnalysisWorkspace(const FrameMenuItemPtr& item);
  int OpenReportWorkspace(const FrameMenuItemPtr& item);
  int OpenUrlWorkspace(const utility::string_t& name, const utility::string_t& url);
  // Rights check (kinds 1, 3, 4), then the routing of the item's kind.
  int OpenItem(const FrameMenuItemPtr& item);

  // Pseudo-URL handler; TRUE when the terminal handled the address.
  BOOL PopupWindow(const utility::string_t& url) override;
  void UrlGoToDataanalysis(const UrlQuery& query);
  void OnGoToWebWorkspace(const utility::string_t& url);

  // Placeholders: "@@UserName", "@@Roleid", and with all four "@@RSID", "@@CID".
  static utility::string_t ExpandUrl(const utility::string_t& url, bool allFour);

  void FillList(const FrameMenuItemPtr& parent);
  void SelectEntry(int index);
  // Click or entry 0 after 26091: quote-data check for kind 1, then OpenItem.
  void OpenEntry(int index);

  const UI::ChartDataArray<tagFrameLeftItem>& GetList() const { return list_; }
  int GetSelectedIndex() const { return selIndex_; }
  UI::IExtendPainting* GetPainter() const { return painter_; }
  static int PeekAnalysisTitleCounter();

 private:
  int PostDataAnalysis(const utility::string_t& name);

  UI::IExtendPainting* painter_ = nullptr;
  UI::ChartDataArray<tagFrameLeftItem> list_;
  int selIndex_ = -1;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
