// The exit question of the terminal: leave, log on again, or go back.
//
// The dialog is a model run through the host's dialog driver. Its buttons act on
// release; "退出" and "重新登录" end it with IDOK (the relogon flag tells them
// apart), "取消", Escape and the close box with IDCANCEL. Enter presses "退出",
// as IDOK does in a plain dialog.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/Dialog.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class ExitDialog {
 public:
  enum { IDD = 6495 };
  enum : int {
    kIdRelogon = 1001,
    kIdExit = 1002,
    kIdCancel = 1003,
    kIdCaption = 0x2714,
    kIdLogoImageList = 0x27A4,
  };
  static constexpr int kWidth = 340;
  static constexpr int kHeight = 200;
  static constexpr int kCaptionHeight = 35;
  static constexpr int kButtonWidth = 82;
  static constexpr int kButtonHeight = 32;
  static constexpr COLORREF kStaticBrush = 0x929292;
  static constexpr const char* kQuestion = "是否退出终端？";
  static constexpr const char* kTextExit = "退出";
  static constexpr const char* kTextRelogon = "重新登录";
  static constexpr const char* kTextCancel = "取消";

  // The dialog as the driver shows it.
  Host::DialogModel BuildModel() const;
  // Shows the dialog modally; IDOK or IDCANCEL.
  Host::DialogResult DoModal();
  // A button released (or a command sent) while the dialog runs.
  void OnCommand(int id);
  // Escape and the close box.
  void OnCancel();

  bool IsRelogon() const { return relogon_; }
  bool IsEnded() const { return result_.has_value(); }

  // Pictures of the dialog from the host's OEM resource folder: close box, close
  // box under the mouse, question icon, separator line.
  static std::vector<utility::string_t> ImageFiles();

 private:
  void EndDialog(DialogCode result) { result_ = result; }
  bool relogon_ = false;
  std::optional<Host::DialogResult> result_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
