// Dialog drivers of the reference host: a scripted driver for tests and a
// terminal driver for the `verdan` program.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/Dialog.h"

namespace Quillon {
namespace Host {

// One scripted answer: what the "user" does with the next dialog.
struct ScriptedAnswer {
  enum class Action { Button, ButtonText, Enter, Escape, Close };
  Action action = Action::Close;
  int button = 0;              // Action::Button
  utility::string_t text;      // Action::ButtonText: the button's caption
  std::map<int, bool> checks;  // by check id
  std::map<int, utility::string_t> fields;
  std::map<int, int> choices;

  static ScriptedAnswer Press(int id);
  static ScriptedAnswer PressText(const utility::string_t& caption);
  static ScriptedAnswer Enter();
  static ScriptedAnswer Escape();
  static ScriptedAnswer Close();
  ScriptedAnswer& Check(int id, bool on);
  ScriptedAnswer& Field(int id, const utility::string_t& value);
  ScriptedAnswer& Choose(int id, int option);
};

// Answers dialogs from a queue and records every model it was shown. A dialog
// with no answer left, or an answer naming a button/check/field/choice the model
// lacks, ends as closed and is recorded in Errors().
class ScriptedDialogDriver : public DialogDriver {
 public:
  void Push(const ScriptedAnswer& answer);
  DialogAnswer Run(const DialogModel& model) override;

  std::vector<DialogModel> Shown() const;
  std::vector<std::string> Errors() const;
  size_t Remaining() const;

 private:
  mutable std::mutex mutex_;  // guards the members below
  std::deque<ScriptedAnswer> script_;
  std::vector<DialogModel> shown_;
  std::vector<std::string> errors_;
};

// Asks on a terminal: prints the dialog to `out` and reads the answer lines from
// `in`. An empty line takes the default (the default button; the current value of
// a field, check or choice); "esc" cancels; end of input cancels.
class TerminalDialogDriver : public DialogDriver {
 public:
  // What the end of input means: the dialog is cancelled (a session that ran out
  // of answers), or it takes its defaults (a command whose input holds no
  // answer), saying on `out` which value it took for which field.
  enum class AtEndOfInput { Cancel, TakeDefaults };

  TerminalDialogDriver(FILE* in, FILE* out, AtEndOfInput atEnd = AtEndOfInput::Cancel)
      : in_(in), out_(out), atEnd_(atEnd) {}
  DialogAnswer Run(const DialogModel& model) override;

 private:
  bool ReadLine(std::string& line);
  DialogAnswer Defaults(const DialogModel& model, DialogAnswer answer);
  FILE* in_;
  FILE* out_;
  AtEndOfInput atEnd_;
};

}  // namespace Host
}  // namespace Quillon
