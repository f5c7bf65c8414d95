/*
 * Runs a dialog model as a line-by-line conversation: it prints the title and texts, then asks
 * each field, each choice and each check in that order, and finally lists the buttons and waits
 * for one. Each prompt shows the current value, and an empty line keeps it. "esc" or "escape" in
 * any case cancels with the model's initial values. An unusable number or letter repeats the
 * prompt. When input ends mid-dialog, the constructor's end-of-input setting chooses between
 * cancelling and taking the default button with the answers typed so far.
 */
#include <cstdlib>

#include "dialog/DialogDrivers.h"
#include "host/SysKit.h"
#include "host/TerminalText.h"

namespace Quillon {
namespace Host {

namespace {
bool IsEscape(const std::string& s) { return Text::EqualsNoCase(s, "esc") || Text::EqualsNoCase(s, "escape"); }

// 1-based number in [1, count]; 0 when the text is not one.
int ParseNumber(const std::string& s, size_t count) {
  // Digits only and at most six of them, so atoi cannot overflow; "0", "-1", "2a" or a number past
  // count give 0, e.g. "4" with three options gives 0 and the caller asks again.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 6) return 0;
  int n = atoi(s.c_str());
  return n >= 1 && (size_t)n <= count ? n : 0;
}
}  // namespace

// Reads up to a newline or the end of input, dropping the newline. It returns false only when not
// a single character came, so a last line without a newline still counts and a bare "\n" gives
// true with an empty line.
bool TerminalDialogDriver::ReadLine(std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = fgetc(in_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back((char)c);
  }
  line = Text::Trim(line);
  return any;
}

// A choice index outside the options prints as empty text. Without a default button there is
// nothing to confirm, so the result is Escape with the model's values, dropping what was typed.
DialogAnswer TerminalDialogDriver::Defaults(const DialogModel& model, DialogAnswer a) {
  fprintf(out_, "\nno answer on standard input: \"%s\" takes its defaults\n", Text::ForTerminal(model.title).c_str());
  for (size_t i = 0; i < model.fields.size(); ++i)
    fprintf(out_, "  %s = %s\n", Text::ForTerminal(model.fields[i].label).c_str(),
            Text::ForTerminal(a.fields[i]).c_str());
  for (size_t i = 0; i < model.choices.size(); ++i) {
    const auto& ch = model.choices[i];
    int k = a.choices[i];
    fprintf(out_, "  %s = %s\n", Text::ForTerminal(ch.label).c_str(),
            Text::ForTerminal(k >= 0 && (size_t)k < ch.options.size() ? ch.options[(size_t)k] : "").c_str());
  }
  for (size_t i = 0; i < model.checks.size(); ++i)
    fprintf(out_, "  %s = %s\n", Text::ForTerminal(model.checks[i].text).c_str(), a.checks[i] ? "yes" : "no");
  fflush(out_);
  if (model.defaultButton == 0) return InitialAnswer(model, DialogAnswer::How::Escape);  // nothing to take
  a.button = model.defaultButton;
  a.how = DialogAnswer::How::Button;
  return a;
}

DialogAnswer TerminalDialogDriver::Run(const DialogModel& model) {
  // Both start as Escape; cancelled is a snapshot taken before any input, so "esc" at a later
  // prompt drops values typed earlier, while the end-of-input lambda sees a by reference and keeps
  // them.
  DialogAnswer a = InitialAnswer(model, DialogAnswer::How::Escape);
  const DialogAnswer cancelled = a;
  // End of input: cancelled, or the defaults with what was answered so far.
  auto ended = [&]() { return atEnd_ == AtEndOfInput::TakeDefaults ? Defaults(model, a) : cancelled; };

  if (!model.title.empty()) fprintf(out_, "== %s ==\n", Text::ForTerminal(model.title).c_str());
  for (const auto& t : model.texts) fprintf(out_, "%s\n", Text::ForTerminalLines(t).c_str());
  std::string line;

  for (size_t i = 0; i < model.fields.size(); ++i) {
    fprintf(out_, "%s [%s]: ", Text::ForTerminal(model.fields[i].label).c_str(),
            Text::ForTerminal(a.fields[i]).c_str());
    fflush(out_);
    if (!ReadLine(line)) return ended();
    if (IsEscape(line)) return cancelled;
    // ReadLine trims the line, so a field cannot be set to text with leading or trailing spaces,
    // nor emptied.
    if (!line.empty()) a.fields[i] = line;
  }
  for (size_t i = 0; i < model.choices.size(); ++i) {
    const auto& ch = model.choices[i];
    fprintf(out_, "%s:\n", Text::ForTerminal(ch.label).c_str());
    for (size_t k = 0; k < ch.options.size(); ++k)
      fprintf(out_, "  (%zu) %s%s\n", k + 1, Text::ForTerminal(ch.options[k]).c_str(),
              (int)k == a.choices[i] ? " *" : "");
    for (;;) {
      fprintf(out_, "option number, Enter keeps: ");
      fflush(out_);
      if (!ReadLine(line)) return ended();
      if (IsEscape(line)) return cancelled;
      if (line.empty()) break;
      int n = ParseNumber(line, ch.options.size());
      if (n) {
        // Options are shown from 1, so typing "2" stores index 1.
        a.choices[i] = n - 1;
        break;
      }
    }
  }
  for (size_t i = 0; i < model.checks.size(); ++i) {
    for (;;) {
      fprintf(out_, "[%c] %s (y/n, Enter keeps): ", a.checks[i] ? 'x' : ' ',
              Text::ForTerminal(model.checks[i].text).c_str());
      fflush(out_);
      if (!ReadLine(line)) return ended();
      if (IsEscape(line)) return cancelled;
      if (line.empty()) break;
      // Only the single letters count; "yes" or "no" repeat the prompt.
      if (line == "y" || line == "Y") {
        a.checks[i] = true;
        break;
      }
      if (line == "n" || line == "N") {
        a.checks[i] = false;
        break;
      }
    }
  }

  for (size_t k = 0; k < model.buttons.size(); ++k)
    fprintf(out_, "  [%zu] %s%s\n", k + 1, Text::ForTerminal(model.buttons[k].text).c_str(),
            model.buttons[k].id == model.defaultButton ? " (Enter)" : "");
  for (;;) {
    // With no buttons ParseNumber rejects every number, so only "esc", the end of input or an
    // empty line with a default button end this loop.
    fprintf(out_, "choose 1-%zu, \"esc\" to cancel: ", model.buttons.size());
    fflush(out_);
    if (!ReadLine(line)) return ended();
    if (IsEscape(line)) return cancelled;
    if (line.empty()) {
      if (model.defaultButton == 0) continue;
      a.button = model.defaultButton;
    } else {
      int n = ParseNumber(line, model.buttons.size());
      if (!n) continue;
      // The number picks a button by its place and stores its id, e.g. "2" with buttons of ids 10
      // and 20 stores 20.
      a.button = model.buttons[n - 1].id;
    }
    a.how = DialogAnswer::How::Button;
    return a;
  }
}

}  // namespace Host
}  // namespace Quillon
