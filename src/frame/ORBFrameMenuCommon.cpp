/*
 * Provides helpers shared by the top menu variants: fixed-size menu text copies, the developer
 * account list, the per-account menu rights file, and posting workspace records to the MDI client.
 * ORBFrameChartModule owns the chart container that each panel draws in. CreateChart must run
 * before CreatePainter, which returns null without a container. RunWindowCommand and
 * ShowFramePopupMenu talk to the main frame through messages and do nothing when it is absent.
 */
#include "frame/ORBFrameMenuCommon.h"

#include <cstring>

#include "frame/ORBFrameMenuResource.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "session/MenuAuthority.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

void CopyMenuText(char (&dst)[kMenuTextBytes], const utility::string_t& text) {
  // Cut by characters first, then capped at 255 bytes, so a terminating zero always remains;
  // memset zero-fills the tail.
  std::string cut = Text::CutChars(text, kMenuTextChars);
  std::memset(dst, 0, sizeof(dst));
  std::memcpy(dst, cut.data(), std::min(cut.size(), sizeof(dst) - 1));
}

std::vector<utility::string_t> DeveloperAccounts() {
  const std::string path = Path::Make(Config::kSystemConfig, __main_home__.c_str());
  // The setting is read on every call; entries split on ',' or ';', are trimmed and empties are
  // dropped, so " a;,b " gives "a" and "b".
  std::string value = GetPrivateProfileString(Config::kSectionVerdan, Config::kKeyDeveloperAccounts, "", path);
  std::vector<utility::string_t> out;
  std::string cur;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || value[i] == ',' || value[i] == ';') {
      cur = Text::Trim(cur);
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(value[i]);
    }
  }
  return out;
}

bool IsDeveloperAccount(const utility::string_t& account) {
  // An empty account is never a developer.
  if (account.empty()) return false;
  for (const auto& name : DeveloperAccounts())
    if (name == account) return true;
  return false;
}

std::map<utility::string_t, utility::string_t> ParseMenuRights(const std::string& text) {
  std::map<utility::string_t, utility::string_t> map;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t cr = text.find('\r', pos);
    // Blanks and '\n' are trimmed, so CRLF lines work. The first two fields must be non-empty,
    // extra fields are ignored, and a later line wins.
    std::string line = Text::Trim(text.substr(pos, cr == std::string::npos ? std::string::npos : cr - pos), " \n");
    std::vector<std::string> fields;
    size_t f = 0;
    while (true) {
      size_t semi = line.find(';', f);
      fields.push_back(Text::Trim(line.substr(f, semi == std::string::npos ? std::string::npos : semi - f)));
      if (semi == std::string::npos) break;
      f = semi + 1;
    }
    if (fields.size() >= 2 && !fields[0].empty() && !fields[1].empty()) map[fields[0]] = fields[1];
    if (cr == std::string::npos) break;
    pos = cr + 1;
  }
  return map;
}

std::map<utility::string_t, utility::string_t> LoadMenuRights() {
  std::string text;
  Path::ReadFile(Path::Make(Config::kMenuAuthority, __main_home__.c_str(), __logon_account__.c_str()), text);
  return ParseMenuRights(text);
}

bool IsMenuRightGranted(const utility::string_t& key) {
  if (key.empty()) return false;
  // Granted when any page group lets the user view the page named by key.
  for (const auto& group : MenuAuthorityManage::GetInstance().GetGroupsByName())
    if (CanViewPage(group.second, key)) return true;
  return false;
}

bool HasMDIClientWindow() {
  HWND client = Host::GetMDIClientWindow();
  return client && IsWindow(client);
}

int PostWorkspaceRecord(const utility::string_t& recordName, UINT msg,
                        const std::function<void(SysKit_keyvar&)>& fill) {
  HWND client = Host::GetMDIClientWindow();
  // Without the MDI client window no record is created.
  if (!client || !IsWindow(client)) return 0;
  const int id = g_ORBMessageDataChace.GetNewIdentify();
  // The record is keyed by a new id; the receiver finds it through the id in wParam.
  std::shared_ptr<SysKit_keyvar> record = g_ORBMessageDataChace.AddMessageData(id, recordName);
  if (!record) return 0;
  // fill runs before posting, so the receiver never sees a half-filled record.
  if (fill) fill(*record);
  if (!PostMessage(client, msg, (WPARAM)id, 0)) {
    g_ORBMessageDataChace.PopMessageData(id);  // nobody will read it
    return 0;
  }
  return 1;
}

Host::PopupMenu ConvertFrameMenu(const Host::PopupMenu& source) {
  Host::PopupMenu out;
  for (const auto& item : source) {
    Host::PopupMenuItem copy;
    copy.text = item.text;
    // Items with children carry no command, so only leaves can be chosen.
    copy.command = item.children.empty() ? item.command : 0;
    copy.children = ConvertFrameMenu(item.children);
    out.push_back(std::move(copy));
  }
  return out;
}

ORBFrameChartModule::~ORBFrameChartModule() = default;

void ORBFrameChartModule::CreateChart(COLORREF background) {
  chart_ = std::make_unique<UI::ChartContainer>();
  RECT rc;
  GetClientRect(m_hWnd, &rc);
  chart_->Create(m_hWnd, rc, 0);
  chart_->SetPaintingResource(&ORBFrameMenuResource::GetInstance());
  chart_->SetTooltipType(1);
  chart_->CloseSelectRect();
  chart_->EnableCorssCursor(FALSE);
  chart_->EnableSplash(FALSE);
  chart_->EnableGDIPlus(TRUE);
  chart_->SetBorder(0, 0, 0, 0);
  chart_->SetBackgroundColor(background);
}

UI::IExtendPainting* ORBFrameChartModule::CreatePainter(int id, const char* name, UI::ChartData* data) {
  // Null when CreateChart has not run.
  UI::IExtendPainting* painter = chart_ ? chart_->CreateChartExtendPaint(id, name, data) : nullptr;
  if (!painter) return nullptr;
  painter->SetAttribute("Chart_Extend_Left", 0);
  painter->SetAttribute("Chart_Extend_Top", 0);
  painter->SetAttribute("Chart_Extend_Right", 0);
  painter->SetAttribute("Chart_Extend_bottom", 0);
  painter->SetAttribute("Chart_Extend_Ptr_ImageList", ORBFrameMenuResource::GetInstance().GetImageList(0));
  return painter;
}

void ORBFrameChartModule::OnSize(UINT, int cx, int cy) {
  if (chart_ && chart_->GetSafeHwnd()) MoveWindow(chart_->GetSafeHwnd(), 0, 0, cx, cy, TRUE);
}

BOOL ORBFrameChartModule::PostToFramePanels(UINT msg, WPARAM wp, LPARAM lp) {
  ORBPanelContainer* own = GetPanelContainer();
  // The friend container's modules take precedence; the own panel is used only without one.
  if (own && own->GetFriendPanelContainer()) return own->GetFriendPanelContainer()->PostToModules(msg, wp, lp);
  return PanelPostMessage(msg, wp, lp);
}

void ORBFrameChartModule::RunWindowCommand(int code, UI::IPainting* painter) {
  HWND frame = GetMainFrame();
  if (!frame) return;
  int send = code;
  if (code == kScMaximize) {
    LRESULT answer = SendMessage(frame, kMsgAskMaximized, 0, 0);
    // The frame answers 1 when maximised and 2 when not; without an answer the
    // last state this menu set stands for the frame's.
    bool zoomed = answer == 0 ? windowState_ == kScMaximize : answer == 1;
    // A zoomed frame is restored and any other is maximised; the command sent is remembered and
    // shown on the painter.
    send = zoomed ? kScRestore : kScMaximize;
    windowState_ = send;
    if (painter) painter->SetAttribute("CE_Status_id", send);
  }
  SendMessage(frame, kMsgSysCommand, (WPARAM)send, 0);
  Repaint();
}

void ORBFrameChartModule::ShowFramePopupMenu(int menu, const RECT* rect) {
  HWND frame = GetMainFrame();
  if (!frame) return;
  // The frame answers with a pointer to its popup menu data, or null when it has none.
  const auto* source = reinterpret_cast<const Host::PopupMenu*>(SendMessage(frame, kMsgAskFrameMenu, (WPARAM)menu, 0));
  if (!source) return;
  Host::PopupMenu data = ConvertFrameMenu(*source);
  POINT pt;
  if (rect) {
    pt.x = rect->left;
    pt.y = rect->bottom;
  }
  UINT command = Host::TrackPopupMenu(data, pt, m_hWnd);
  // A chosen command goes back to the frame as WM_COMMAND; 0 means nothing was chosen.
  if (command) PostMessage(frame, WM_COMMAND, command, 0);
}

void ORBFrameChartModule::Repaint() {
  // Invalidates the container and the module window without erasing the background.
  if (chart_ && chart_->GetSafeHwnd()) InvalidateRect(chart_->GetSafeHwnd(), nullptr, FALSE);
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
