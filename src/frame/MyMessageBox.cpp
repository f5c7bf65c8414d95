/*
 * Builds a host dialog model from the box's text, caption and style, and turns the driver's answer
 * into IDOK or IDCANCEL; any answer other than the OK button ends as IDCANCEL.
 */
#include "frame/MyMessageBox.h"

#include "host/Environment.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

MyMessageBox::MyMessageBox(const utility::string_t& text, const utility::string_t& caption, int style)
    : text_(text.empty() ? utility::string_t(kDefaultText) : text),
      caption_(caption.empty() ? utility::string_t(kDefaultCaption) : caption),
      style_(style == kStyleOkCancel ? kStyleOkCancel : kStyleOk) {}

RECT MyMessageBox::ContentRect() {
  RECT rc;
  rc.left = 20;
  rc.top = 48;
  rc.right = 388;
  rc.bottom = 206;
  return rc;
}

RECT MyMessageBox::IconRect() {
  RECT content = ContentRect();
  RECT rc;
  rc.left = content.left;
  // Centred in the content height: (206-48-42)/2 = 58, so the icon spans 106 to 148 vertically and
  // 20 to 62 horizontally.
  rc.top = content.top + (content.bottom - content.top - kIconSize) / 2;
  rc.right = rc.left + kIconSize;
  rc.bottom = rc.top + kIconSize;
  return rc;
}

utility::string_t MyMessageBox::IconFile() {
  return Path::Make("%s\\warning.png", g_ORBEnvirormentVariables.GetOEMResourcePath().c_str());
}

Host::DialogModel MyMessageBox::BuildModel() const {
  Host::DialogModel m;
  m.templateId = IDD;
  m.title = caption_;
  m.texts = {text_};
  m.buttons = {{kIdOk, kTextOk}};
  if (style_ == kStyleOkCancel) {
    m.buttons.push_back({kIdCancel, kTextCancel});
    m.cancelButton = kIdCancel;
  }
  m.defaultButton = kIdOk;
  return m;
}

void MyMessageBox::OnCommand(int id) {
  if (id == kIdOk)
    result_ = IDOK;
  else if (id == kIdCancel)
    OnCancel();
}

Host::DialogResult MyMessageBox::DoModal() {
  result_.reset();
  Host::DialogAnswer answer = Host::RunModalDialog(BuildModel());
  if (answer.how == Host::DialogAnswer::How::Button) OnCommand(answer.button);
  // Escape, the close box or an unknown button leave result_ empty; OnCancel then sets IDCANCEL,
  // so the dereference below always has a value.
  if (!result_) OnCancel();
  return *result_;
}

void MyMessageBox::ShowNotice() {
  // Every way out of a notice (the button, Escape, the close box) only closes it.
  (void)DoModal();
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
