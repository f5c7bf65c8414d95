// Modal dialogs of the host, run from a model.
//
// A module describes a dialog as data (title, texts, buttons, check boxes, text
// fields, choice lists, which button Enter and Escape give) and hands it to the
// host's dialog driver, which shows it modally and returns what the user did. The
// module then maps the answer to its own result. The driver is the host's: the
// `verdan` program asks on the terminal, tests install a driver that answers from
// a script (platform/dialog/DialogDrivers.h).
//
//   Quillon::Host::DialogModel m;
//   m.title = "提示";
//   m.texts = {"保存修改？"};
//   m.buttons = {{1001, "确定"}, {1002, "取消"}};
//   m.defaultButton = 1001;
//   m.cancelButton = 1002;
//   Quillon::Host::DialogAnswer a = Quillon::Host::RunModalDialog(m);
//   if (a.button == 1001) ...
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

// How a modal dialog ended. The values also serve as button ids in models.
enum DialogCode : int { IDOK = 1, IDCANCEL = 2 };

namespace Quillon {
namespace Host {

// What a modal dialog returns: IDOK or IDCANCEL, and nothing else. It converts to
// neither bool nor int, so a caller must say which answer it means
// (`if (dlg.DoModal() == IDOK)`); `if (!dlg.DoModal())`, which took IDCANCEL
// (non-zero) as success, does not compile. A result that is not read is a
// compiler warning: a box whose answer means nothing is shown with a call that
// returns nothing (MyMessageBox::ShowNotice).
class [[nodiscard]] DialogResult {
 public:
  // Any code other than IDOK is a cancel.
  constexpr DialogResult(DialogCode code) : code_(code == IDOK ? IDOK : IDCANCEL) {}  // NOLINT(runtime/explicit)

  constexpr bool Confirmed() const { return code_ == IDOK; }
  constexpr DialogCode Code() const { return code_; }

  friend constexpr bool operator==(DialogResult a, DialogResult b) { return a.code_ == b.code_; }
  friend constexpr bool operator!=(DialogResult a, DialogResult b) { return a.code_ != b.code_; }
  friend constexpr bool operator==(DialogResult a, DialogCode b) { return a.code_ == b; }
  friend constexpr bool operator!=(DialogResult a, DialogCode b) { return a.code_ != b; }
  friend constexpr bool operator==(DialogCode a, DialogResult b) { return a == b.code_; }
  friend constexpr bool operator!=(DialogCode a, DialogResult b) { return a != b.code_; }

 private:
  DialogCode code_;
};

// "IDOK" or "IDCANCEL" (test failure messages, logs).
std::ostream& operator<<(std::ostream& out, DialogResult result);

struct DialogButton {
  int id = 0;
  utility::string_t text;
};

struct DialogCheck {
  int id = 0;
  utility::string_t text;
  bool checked = false;  // initial state
};

// One-line text input ("起始日期" = "20240101").
struct DialogField {
  int id = 0;
  utility::string_t label;
  utility::string_t value;  // initial value
};

// Pick one of several options (a combo box or radio group).
struct DialogChoice {
  int id = 0;
  utility::string_t label;
  std::vector<utility::string_t> options;
  int selected = 0;  // initial option, -1 for none
};

struct DialogModel {
  int templateId = 0;  // the dialog's resource number, for drivers that draw it
  utility::string_t title;
  std::vector<utility::string_t> texts;  // static texts, top to bottom
  std::vector<DialogButton> buttons;     // in display order
  std::vector<DialogCheck> checks;
  std::vector<DialogField> fields;
  std::vector<DialogChoice> choices;
  int defaultButton = 0;  // the button Enter presses; 0 for none
  int cancelButton = 0;   // the command that Escape and the close box send; 0 for none
};

struct DialogAnswer {
  enum class How {
    Button,  // a button was released on; `button` is its id
    Escape,  // Escape; `button` is the model's cancelButton
    Close,   // the close box (or no driver); `button` is the model's cancelButton
  };
  How how = How::Close;
  int button = 0;
  // Final states, in the model's order (the initial states when the dialog was
  // not confirmed by a button).
  std::vector<bool> checks;
  std::vector<utility::string_t> fields;
  std::vector<int> choices;
};

class DialogDriver {
 public:
  virtual ~DialogDriver() = default;
  // Shows the dialog modally and returns when it ends.
  virtual DialogAnswer Run(const DialogModel& model) = 0;
};

// The host's driver (replaces the previous one; null removes it).
void SetDialogDriver(std::shared_ptr<DialogDriver> driver);
std::shared_ptr<DialogDriver> GetDialogDriver();

// The answer of a dialog that was not confirmed: `how`, the cancel button and
// the model's initial states (drivers start from it).
DialogAnswer InitialAnswer(const DialogModel& model, DialogAnswer::How how);

// Runs the model through the installed driver. Without a driver the dialog cannot
// be shown: it ends as closed (How::Close, the cancel button) and a warning is
// logged. The answer's state vectors always have the model's sizes; a button id
// the model does not hold is taken as the close box.
DialogAnswer RunModalDialog(const DialogModel& model);

}  // namespace Host
}  // namespace Quillon
