/*
 * Builds and tears down the logon splash window and settles the group's cover picture once
 * start-up hands over. Live() holds the most recently constructed splash, so the start-up hook can
 * reach it through Current() without owning it. Create makes the host window, sizes it, and then
 * runs OnInitDialog. OnInitDialog builds the chart container, adds the pictures with their
 * placements, and creates the disabled account and password fields and the status text on the
 * chart's window. OnSize keeps the chart and the controls matched to the window. SettleCover is
 * static, so it also runs when no splash exists.
 */
#include "session/LogonSplash.h"

#include <cstdio>

#include "host/ChartRender.h"
#include "host/Environment.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/Config.h"
#include "module/StartupHooks.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Applies to both the edition code and the status text.
constexpr size_t kMaxTextChars = 63;

// A function-local static, so the pointer is initialised on first use, whatever order the
// namespace-scope objects are built in.
std::atomic<CDialogLogonSplash*>& Live() {
  static std::atomic<CDialogLogonSplash*> live{nullptr};
  return live;
}

// Runs in the splash hand-over task while the splash still exists.
StartupHookRegistrar g_settleCover(StartupHook::SettleCover, [] {
  CDialogLogonSplash* splash = CDialogLogonSplash::Current();
  // With no splash alive the hand-over runs with keepCover 0, which drops the cover.
  CDialogLogonSplash::SettleCover(splash ? splash->GetKeepCover() : 0);
});

std::string OemFile(const char* name) {
  // Joins the OEM resource directory and the file name with a backslash.
  return Quillon::Path::Make("%s\\%s", g_ORBEnvirormentVariables.GetOEMResourcePath().c_str(), name);
}

}  // namespace

CDialogLogonSplash::CDialogLogonSplash() { Live().store(this); }

CDialogLogonSplash::~CDialogLogonSplash() {
  CDialogLogonSplash* self = this;
  // Clears the pointer only while it still names this object. Destroying an older splash after a
  // newer one was built leaves Current() on the newer one.
  Live().compare_exchange_strong(self, nullptr);
  // The controls are released before the chart whose window they were created on.
  controls_.reset();
  chart_.reset();
  if (images_) images_->Release();
  if (font_) font_->Release();
  if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
}

CDialogLogonSplash* CDialogLogonSplash::Current() { return Live().load(); }

bool CDialogLogonSplash::Create(HWND parent) {
  m_hWnd = Quillon::Host::CreateHostWindow(
      [this](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
        // The low word of lParam is the width and the high word is the height. For example, lp
        // 0x019A02D0 gives OnSize(720, 410).
        if (msg == WM_SIZE) OnSize((int)(lp & 0xFFFF), (int)((lp >> 16) & 0xFFFF));
        return 0;
      },
      parent, "CDialogLogonSplash");
  if (!m_hWnd) return false;
  // A resize sent from here reaches OnSize before OnInitDialog has built chart_, which is why
  // OnSize first checks chart_.
  MoveWindow(m_hWnd, 0, 0, kWidth, kHeight, FALSE);
  OnInitDialog();
  return true;
}

BOOL CDialogLogonSplash::OnInitDialog() {
  RECT rc;
  rc.right = kWidth;
  rc.bottom = kHeight;
  chart_ = std::make_unique<UI::ChartContainer>();
  if (!chart_->Create(m_hWnd, rc, IDD)) return FALSE;
  chart_->SetBackgroundColor(kBackground);
  chart_->SizeChange(kWidth, kHeight);

  images_ = UI::ImageFileList::Create();
  images_->AddFile(OemFile(kBackgroundPicture));
  images_->AddFile(Quillon::Path::Make(Config::kCoverPicture, __main_home__.c_str()));
  // Each placement's first field indexes the image list in AddFile order. Entry 0 is the
  // background over the whole window, entry 1 is the cover, and entry 2 is the loading picture.
  placements_.Add({0, 0, 0, kWidth, kHeight, 1});
  placements_.Add({1, 0, 0, 394, kHeight, 1});
  // The comparison ignores case, so "zuv" also adds the loading picture. The edition code must
  // therefore be set before Create.
  if (Quillon::Text::EqualsNoCase(editionCode_, kLoadingEdition)) {
    images_->AddFile(OemFile(kLoadingPicture));
    placements_.Add({2, 462, 270, 190, 40, 1});
  }
  imagePaint_ = chart_->CreateChartExtendPaint(UI::CHART_EXTEND_PICTURE_TYPE, kImageRegion, &placements_);
  if (imagePaint_) {
    imagePaint_->SetAttribute("Chart_Extend_Left", 0);
    imagePaint_->SetAttribute("Chart_Extend_Top", 0);
    imagePaint_->SetAttribute("Chart_Extend_Right", 0);
    imagePaint_->SetAttribute("Chart_Extend_bottom", 0);
    // The picture painter draws from the image list filled above, with zero margins on every side.
    imagePaint_->SetAttribute("Chart_Extend_Ptr_ImageList", images_);
  }
  chart_->RecalcLayout();

  font_ = UI::UIFont::Create(kStatusFont, kStatusFontSize);
  controls_ = std::make_unique<UI::Control::ControlCreator>(chart_->GetSafeHwnd());
  userEdit_ = controls_->CreateEdit("", "", kUserEditId, 427, 93, 263, 32);
  passwordEdit_ = controls_->CreateEdit("", "", kPasswordEditId, 427, 159, 263, 32, TRUE);
  status_ = controls_->CreateStatic("", text_, 465, 366, 190, 37, UI::Control::CA_CENTER, font_, kTextColor);
  for (UI::Control::SingleControl* edit : {userEdit_, passwordEdit_}) {
    if (!edit) continue;
    edit->SetTextColor(kTextColor);
    edit->SetBackgroundColor(kBackground);
    // Both fields are display only: they show the account but never take input.
    edit->EnableWindow(FALSE);
  }
  if (userEdit_) userEdit_->SetWindowTextW(__logon_account__);
  // Only the mask is shown, and only when an account is remembered; otherwise the password field
  // stays empty.
  if (passwordEdit_ && !__logon_account__.empty()) passwordEdit_->SetWindowTextW(kPasswordMask);
  return TRUE;
}

void CDialogLogonSplash::OnSize(int cx, int cy) {
  // Returns early when the chart or its window does not exist yet.
  if (!chart_ || !chart_->GetSafeHwnd()) return;
  MoveWindow(chart_->GetSafeHwnd(), 0, 0, cx, cy, FALSE);
  chart_->SizeChange(cx, cy);
  if (controls_) controls_->RepositionControls();
}

void CDialogLogonSplash::SetEditionCode(const utility::string_t& code) {
  // Cuts the code to at most 63 characters.
  editionCode_ = Quillon::Text::CutChars(code, kMaxTextChars);
}

void CDialogLogonSplash::SetStatusText(const utility::string_t& text) {
  text_ = Quillon::Text::CutChars(text, kMaxTextChars);
  ::SetWindowText(m_hWnd, text_);
  if (status_) status_->SetWindowTextW(text_);
}

void CDialogLogonSplash::Repaint(bool erase) {
  InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE);
  if (chart_ && chart_->GetSafeHwnd()) InvalidateRect(chart_->GetSafeHwnd(), nullptr, erase ? TRUE : FALSE);
}

bool CDialogLogonSplash::SaveSnapshot(const std::string& path, std::string* error) {
  if (!chart_) {
    if (error) *error = "the splash has no window";
    return false;
  }
  // Lays out again first, so the PNG reflects the current size and contents.
  chart_->RecalcLayout();
  return UI::RenderChartContainerToPng(chart_.get(), path, nullptr, error);
}

void CDialogLogonSplash::SettleCover(int keepCover) {
  const std::string cover = Quillon::Path::Make(Config::kCoverPicture, __main_home__.c_str());
  const std::string temp = Quillon::Path::Make(Config::kTempCoverPicture, __main_home__.c_str());
  // The group is compared without regard to case, so "Default" also counts as the default group.
  const bool ownGroup = !__logon_group__.empty() && !Quillon::Text::EqualsNoCase(__logon_group__, "default");
  if (ownGroup && keepCover) {
    std::string data;
    // When the temporary picture cannot be read, cover.png is left exactly as it was.
    if (!Quillon::Path::ReadFile(temp, data)) {
      TavChartLog::LogWarning("[CDialogLogonSplash::SettleCover] no %s, cover kept", temp.c_str());
      return;
    }
    if (!Quillon::Path::WriteFileAtomic(cover, data))
      TavChartLog::LogWarning("[CDialogLogonSplash::SettleCover] cannot write %s", cover.c_str());
    return;
  }
  // A failed removal is logged only if the file still exists afterwards, so a cover that was
  // already missing produces no warning.
  if (std::remove(cover.c_str()) != 0 && Quillon::Path::Exists(cover))
    TavChartLog::LogWarning("[CDialogLogonSplash::SettleCover] cannot delete %s", cover.c_str());
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
