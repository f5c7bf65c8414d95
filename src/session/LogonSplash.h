// The logon splash: a borderless window over the desktop with the edition's
// background picture, the cover picture of the user's group, the account and a
// masked password in disabled fields, and a one-line status text. Drawn through
// the chart library, so it can be saved as a picture.
//
// After start-up the splash hand-over decides whether the group's cover picture
// stays for the next start (SettleCover).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "host/Chart.h"
#include "host/ChartData.h"
#include "host/Controls.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Where a picture of the list is drawn: 24 bytes.
struct tagSplashImage {
  int32_t index;
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  int32_t flag;
};
static_assert(sizeof(tagSplashImage) == 24, "picture placements are 24 bytes");

class CDialogLogonSplash {
 public:
  enum { IDD = 6498 };
  static constexpr UINT kUserEditId = 100;
  static constexpr UINT kPasswordEditId = 101;
  static constexpr int kWidth = 720;
  static constexpr int kHeight = 410;
  static constexpr COLORREF kBackground = 0xFAFAFA;
  static constexpr COLORREF kTextColor = 0xB4A192;
  static constexpr const char* kStatusFont = "微软雅黑";
  static constexpr int kStatusFontSize = 13;
  static constexpr const char* kImageRegion = "LOGON_IMAGE";
  static constexpr const char* kBackgroundPicture = "logonBG2.png";
  static constexpr const char* kLoadingPicture = "loadingcch.png";
  static constexpr const char* kLoadingEdition = "ZUV";
  // What the password field shows: the module never holds the logon password.
  static constexpr const char* kPasswordMask = "********";

  CDialogLogonSplash();
  ~CDialogLogonSplash();
  CDialogLogonSplash(const CDialogLogonSplash&) = delete;
  CDialogLogonSplash& operator=(const CDialogLogonSplash&) = delete;

  // Creates the window as a child of parent (720 x 410) and sets it up.
  bool Create(HWND parent);
  void SetKeepCover(int keep) { keepCover_ = keep; }
  int GetKeepCover() const { return keepCover_; }
  // Edition code, at most 63 characters; set before Create (it picks pictures).
  void SetEditionCode(const utility::string_t& code);
  const utility::string_t& GetEditionCode() const { return editionCode_; }
  // Status text, at most 63 characters.
  void SetStatusText(const utility::string_t& text);
  const utility::string_t& GetStatusText() const { return text_; }
  // Repaints the window (erase or not).
  void Repaint(bool erase);

  // Draws the splash into a PNG file.
  bool SaveSnapshot(const std::string& path, std::string* error = nullptr);

  UI::ChartContainer* GetChart() const { return chart_.get(); }
  UI::IExtendPainting* GetImagePaint() const { return imagePaint_; }
  const UI::ChartDataArray<tagSplashImage>& GetPlacements() const { return placements_; }
  UI::ImageFileList* GetImageList() const { return images_; }
  UI::Control::SingleControl* GetUserEdit() const { return userEdit_; }
  UI::Control::SingleControl* GetPasswordEdit() const { return passwordEdit_; }
  UI::Control::SingleControl* GetStatusControl() const { return status_; }

  // Cover hand-over for the logged-on group: another group than "default" keeps
  // (keepCover != 0: temp_cover.png replaces cover.png) or drops its cover; the
  // default group always drops it. A missing temp_cover.png leaves cover.png as
  // it was.
  static void SettleCover(int keepCover);
  // The splash that exists now (the last created), null when none.
  static CDialogLogonSplash* Current();

  HWND m_hWnd = nullptr;

 private:
  BOOL OnInitDialog();
  void OnSize(int cx, int cy);

  int keepCover_ = 0;
  utility::string_t editionCode_;
  utility::string_t text_;
  std::unique_ptr<UI::ChartContainer> chart_;
  UI::ChartDataArray<tagSplashImage> placements_;
  UI::ImageFileList* images_ = nullptr;
  UI::IExtendPainting* imagePaint_ = nullptr;
  UI::UIFont* font_ = nullptr;
  std::unique_ptr<UI::Control::ControlCreator> controls_;
  UI::Control::SingleControl* userEdit_ = nullptr;
  UI::Control::SingleControl* passwordEdit_ = nullptr;
  UI::Control::SingleControl* status_ = nullptr;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
