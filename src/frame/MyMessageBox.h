// The edition's notice box: a message with "确定", or "确定" and "取消".
//
// Run through the host's dialog driver. "确定" gives IDOK; "取消", Escape and the
// close box give IDCANCEL. An empty caption or text shows the defaults.
#pragma once

#include <optional>
#include <string>

#include "host/Dialog.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

class MyMessageBox {
 public:
  enum { IDD = 6499 };
  enum : int { kIdOk = 1001, kIdCancel = 1002 };
  enum : int { kStyleOk = 0, kStyleOkCancel = 1 };
  static constexpr const char* kDefaultCaption = "提示";
  static constexpr const char* kDefaultText = "目前您的已选指标已满 请重新选择";
  static constexpr const char* kTextOk = "确定";
  static constexpr const char* kTextCancel = "取消";
  static constexpr int kIconSize = 42;
  static constexpr int kButtonWidth = 79;
  static constexpr int kButtonHeight = 35;
  static constexpr COLORREF kStaticBrush = 0xDCDCDC;

  explicit MyMessageBox(const utility::string_t& text = utility::string_t(),
                        const utility::string_t& caption = utility::string_t(), int style = kStyleOk);

  const utility::string_t& GetCaption() const { return caption_; }
  const utility::string_t& GetText() const { return text_; }
  int GetStyle() const { return style_; }
  // Where the message and the icon go: the content rectangle, and the icon at
  // its left edge, vertically centred.
  static RECT ContentRect();
  static RECT IconRect();
  // The picture of the icon from the host's OEM resource folder.
  static utility::string_t IconFile();

  Host::DialogModel BuildModel() const;
  // Shows the box modally; IDOK or IDCANCEL.
  Host::DialogResult DoModal();
  // Shows a box whose only answer is "确定" (a notice); nothing to read back.
  void ShowNotice();
  void OnCommand(int id);
  void OnCancel() { result_ = IDCANCEL; }

 private:
  utility::string_t text_;
  utility::string_t caption_;
  int style_;
  std::optional<Host::DialogResult> result_;
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
