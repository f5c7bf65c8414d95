/*
 * Builds scripted answers with chained setters and plays them back one per dialog. Run records the
 * model, pops the front answer, resolves the button it names, then applies its check, field and
 * choice values by id. Any problem is written to the errors list, and the dialog ends closed with
 * the model's initial values: an empty queue, a missing default button, or an unknown caption,
 * button, id or option. A test can then inspect Shown(), Errors() and Remaining(). Each public
 * member holds the mutex while it reads or changes the queue and the records.
 */
#include "dialog/DialogDrivers.h"

#include "host/SysKit.h"

namespace Quillon {
namespace Host {

ScriptedAnswer ScriptedAnswer::Press(int id) {
  ScriptedAnswer a;
  a.action = Action::Button;
  a.button = id;
  return a;
}

ScriptedAnswer ScriptedAnswer::PressText(const utility::string_t& caption) {
  ScriptedAnswer a;
  a.action = Action::ButtonText;
  a.text = caption;
  return a;
}

ScriptedAnswer ScriptedAnswer::Enter() {
  ScriptedAnswer a;
  a.action = Action::Enter;
  return a;
}

ScriptedAnswer ScriptedAnswer::Escape() {
  ScriptedAnswer a;
  a.action = Action::Escape;
  return a;
}

ScriptedAnswer ScriptedAnswer::Close() { return ScriptedAnswer(); }

// Setters return the answer so calls chain, e.g. Press(2).Check(5, true).Field(7, "x"); a repeated
// id keeps its last value.
ScriptedAnswer& ScriptedAnswer::Check(int id, bool on) {
  checks[id] = on;
  return *this;
}

ScriptedAnswer& ScriptedAnswer::Field(int id, const utility::string_t& value) {
  fields[id] = value;
  return *this;
}

ScriptedAnswer& ScriptedAnswer::Choose(int id, int option) {
  choices[id] = option;
  return *this;
}

void ScriptedDialogDriver::Push(const ScriptedAnswer& answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.push_back(answer);
}

std::vector<DialogModel> ScriptedDialogDriver::Shown() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return shown_;
}

std::vector<std::string> ScriptedDialogDriver::Errors() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errors_;
}

size_t ScriptedDialogDriver::Remaining() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return script_.size();
}

DialogAnswer ScriptedDialogDriver::Run(const DialogModel& model) {
  std::lock_guard<std::mutex> lock(mutex_);
  shown_.push_back(model);
  // Every failure path returns this closed answer through fail, so a failed dialog looks to the
  // caller like one closed without changes.
  DialogAnswer out = InitialAnswer(model, DialogAnswer::How::Close);

  auto fail = [&](const std::string& why) {
    errors_.push_back(Text::Format("\"%s\": %s", model.title.c_str(), why.c_str()));
    return out;
  };
  // The model is recorded before this check, so a dialog left without an answer still shows up in
  // Shown().
  if (script_.empty()) return fail("no answer left");
  ScriptedAnswer a = script_.front();
  script_.pop_front();

  switch (a.action) {
    case ScriptedAnswer::Action::Close:
      return out;
    case ScriptedAnswer::Action::Escape:
      out.how = DialogAnswer::How::Escape;
      return out;
    case ScriptedAnswer::Action::Enter:
      // A default button of 0 means the model has none, so Enter fails instead of pressing a
      // button.
      if (model.defaultButton == 0) return fail("no default button");
      out.button = model.defaultButton;
      break;
    case ScriptedAnswer::Action::Button:
      out.button = a.button;
      break;
    case ScriptedAnswer::Action::ButtonText: {
      bool found = false;
      for (const auto& b : model.buttons)
        if (b.text == a.text) {
          out.button = b.id;
          found = true;
          break;
        }
      if (!found) return fail("no button \"" + a.text + "\"");
      break;
    }
  }
  // Press with an id the model lacks ends here, e.g. Press(9) on buttons 1 and 2 ends as closed on
  // the cancel button.
  bool known = false;
  for (const auto& b : model.buttons) known = known || b.id == out.button;
  if (!known) {
    out.button = model.cancelButton;
    return fail(Text::Format("no button %d", a.button));
  }

  auto indexOf = [](const auto& items, int id) -> int {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].id == id) return (int)i;
    return -1;
  };
  // Values go into a copy, so when a later id fails the returned answer carries none of the
  // earlier ones; e.g. Check(3, true).Field(99, "x") returns check 3 at its model value.
  DialogAnswer confirmed = out;
  for (const auto& c : a.checks) {
    int i = indexOf(model.checks, c.first);
    if (i < 0) return fail(Text::Format("no check box %d", c.first));
    confirmed.checks[i] = c.second;
  }
  for (const auto& f : a.fields) {
    int i = indexOf(model.fields, f.first);
    if (i < 0) return fail(Text::Format("no field %d", f.first));
    confirmed.fields[i] = f.second;
  }
  for (const auto& c : a.choices) {
    int i = indexOf(model.choices, c.first);
    if (i < 0) return fail(Text::Format("no choice %d", c.first));
    // -1 is accepted as no option chosen, the same range RunModalDialog keeps.
    if (c.second < -1 || c.second >= (int)model.choices[i].options.size())
      return fail(Text::Format("choice %d has no option %d", c.first, c.second));
    confirmed.choices[i] = c.second;
  }
  confirmed.how = DialogAnswer::How::Button;
  return confirmed;
}

}  // namespace Host
}  // namespace Quillon
