/*
 * Runs the exit question through the host's dialog driver and turns its answer into IDOK or
 * IDCANCEL plus a relogon flag.
 */
#include "frame/ExitDialog.h"

#include "host/Environment.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

Host::DialogModel ExitDialog::BuildModel() const {
  Host::DialogModel m;
  m.templateId = IDD;
  m.texts = {kQuestion};
  m.buttons = {{kIdExit, kTextExit}, {kIdRelogon, kTextRelogon}, {kIdCancel, kTextCancel}};
  m.defaultButton = kIdExit;
  m.cancelButton = kIdCancel;
  return m;
}

void ExitDialog::OnCommand(int id) {
  switch (id) {
    case kIdRelogon:
      relogon_ = true;
      EndDialog(IDOK);
      break;
    case kIdExit:
      relogon_ = false;
      EndDialog(IDOK);
      break;
    case kIdCancel:
      OnCancel();
      break;
    default:
      break;
  }
}

void ExitDialog::OnCancel() {
  relogon_ = false;
  EndDialog(IDCANCEL);
}

Host::DialogResult ExitDialog::DoModal() {
  // Both are reset so a second run never reports the previous run's choice.
  relogon_ = false;
  result_.reset();
  Host::DialogAnswer answer = Host::RunModalDialog(BuildModel());
  if (answer.how == Host::DialogAnswer::How::Button) OnCommand(answer.button);
  // Escape, the close box or an unknown button id leaves no result, so the dialog ends as cancel
  // and result_ always holds a value before it is read.
  if (!IsEnded()) OnCancel();
  return *result_;
}

std::vector<utility::string_t> ExitDialog::ImageFiles() {
  std::string oem = g_ORBEnvirormentVariables.GetOEMResourcePath();
  std::vector<utility::string_t> files;
  // Each name is joined to the OEM resource folder with a backslash.
  for (const char* fmt : {"%s\\exitclose.png", "%s\\exitclosesel.png", "%s\\ask.png", "%s\\exitline.png"})
    files.push_back(Path::Make(fmt, oem.c_str()));
  return files;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
