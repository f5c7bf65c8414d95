#include "app/SessionInput.h"

#include <histedit.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "app/StopSignals.h"
#include "app/TerminalText.h"
#include "host/OutputFile.h"
#include "host/SysKit.h"

namespace verdan_app {

namespace {

bool IsContinuation(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

// The editor's text is UTF-8 whatever the environment's locale says (a session often
// runs under "C"): libedit decodes, measures and encodes characters through the
// calling thread's locale, so the session's thread reads lines under a UTF-8 one.
locale_t NewUtf8Locale() {
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (locale_t l = newlocale(LC_CTYPE_MASK, name, (locale_t)0)) return l;
  return (locale_t)0;
}

class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t l) : previous_(l ? uselocale(l) : (locale_t)0) {}
  ~ThreadLocale() {
    if (previous_) uselocale(previous_);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t previous_;
};

// Keys bound on top of libedit's emacs map, for the sequences terminals send
// (xterm and its kin, the Linux console, rxvt) whatever the terminal database says.
struct KeyBinding {
  const char* keys;
  const char* function;
};
const KeyBinding kBindings[] = {
    {"\033[3~", "ed-delete-next-char"},  // Delete
    {"\033[H", "ed-move-to-beg"},        // Home
    {"\033OH", "ed-move-to-beg"},       {"\033[1~", "ed-move-to-beg"}, {"\033[7~", "ed-move-to-beg"},
    {"\033[F", "ed-move-to-end"},  // End
    {"\033OF", "ed-move-to-end"},       {"\033[4~", "ed-move-to-end"}, {"\033[8~", "ed-move-to-end"},
    {"\033[A", "ed-prev-history"},  // arrows
    {"\033OA", "ed-prev-history"},      {"\033[B", "ed-next-history"}, {"\033OB", "ed-next-history"},
    {"\033[C", "ed-next-char"},         {"\033OC", "ed-next-char"},    {"\033[D", "ed-prev-char"},
    {"\033OD", "ed-prev-char"},         {"^U", "vi-kill-line-prev"},  // the line up to the cursor, as shells do
    {"^W", "ed-delete-prev-word"},                                    // the word before the cursor
    {"^I", "verdan-complete"},
};

}  // namespace

struct SessionInput::Editor {
  EditLine* el = nullptr;
  ::History* lines = nullptr;
  locale_t utf8 = (locale_t)0;
  int fd = 0;
  FILE* out = stdout;
  std::string prompt;
  SessionInput* owner = nullptr;

  ~Editor() {
    if (el) el_end(el);
    if (lines) history_end(lines);
    if (utf8) freelocale(utf8);
  }

  static Editor* Of(EditLine* el) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    return static_cast<Editor*>(data);
  }

  static char* Prompt(EditLine* el) { return &Of(el)->prompt[0]; }

  // One character from the terminal, decoded from UTF-8 here (the editor's own
  // reader waits on through Ctrl-C until the next key).
  static int ReadChar(EditLine* el, wchar_t* out) {
    Editor* self = Of(el);
    // SIGINT may land on any thread of the process, so a blocked read would not
    // see it: the wait for a key looks at the flag every tenth of a second.
    auto readByte = [self](unsigned char& b) -> int {
      for (;;) {
        if (SessionInterrupted()) {
          errno = EINTR;
          return -1;
        }
        pollfd p{self->fd, POLLIN, 0};
        int ready = poll(&p, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        ssize_t n = ready < 0 ? -1 : read(self->fd, &b, 1);
        if (n == 1) return 1;
        if (n < 0 && errno == EINTR) continue;
        return n == 0 ? 0 : -1;
      }
    };
    *out = 0;
    unsigned char b = 0;
    if (int r = readByte(b); r != 1) return r;
    const size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0) {
      *out = 0xFFFD;
      return 1;
    }
    uint32_t code = length == 1 ? b : (uint32_t)(b & (0x7F >> length));
    for (size_t k = 1; k < length; ++k) {
      if (int r = readByte(b); r != 1) return r;
      if ((b & 0xC0) != 0x80) {
        *out = 0xFFFD;
        return 1;
      }
      code = (code << 6) | (b & 0x3F);
    }
    *out = (wchar_t)code;
    return 1;
  }

  // Tab: completes the text before the cursor as far as the candidates agree, or
  // lists them when they part at once.
  static unsigned char Complete(EditLine* el, int) {
    Editor* self = Of(el);
    const LineInfo* info = el_line(el);
    std::string typed(info->buffer, (size_t)(info->cursor - info->buffer));
    const Completer& completer = self->owner->completer_;
    std::vector<std::string> matches;
    std::string done = CommonStart(typed, completer ? completer(typed) : std::vector<std::string>(), &matches);
    if (done.size() > typed.size()) {
      el_insertstr(el, done.c_str() + typed.size());
      return CC_REFRESH;
    }
    if (matches.size() > 1) {
      fprintf(self->out, "\n");
      for (const auto& m : matches) fprintf(self->out, "  %s\n", ForTerminal(m).c_str());
      fflush(self->out);
      return CC_REDISPLAY;
    }
    return CC_REFRESH_BEEP;
  }
};

// Ctrl-C and SIGTERM end the session (app/StopSignals.h).
bool SessionInterrupted() { return StopRequested(); }

void InstallInterruptHandler() { WatchStopSignals(StopMode::kSession); }

SessionInput::SessionInput(FILE* in, bool editing, Completer completer, std::string historyPath)
    : in_(in), editing_(editing), completer_(std::move(completer)), historyPath_(std::move(historyPath)) {
  if (!editing_) return;
  editor_ = std::make_unique<Editor>();
  Editor& e = *editor_;
  e.owner = this;
  e.fd = fileno(in_);
  e.utf8 = NewUtf8Locale();
  ThreadLocale utf8(e.utf8);
  e.el = el_init("verdan", in_, stdout, stderr);
  e.lines = history_init();
  if (!e.el || !e.lines) {
    editor_.reset();
    editing_ = false;  // no editor: lines are read as the terminal's own line discipline gives them
    return;
  }
  HistEvent ev;
  history(e.lines, &ev, H_SETSIZE, (int)kHistoryLimit);
  history(e.lines, &ev, H_SETUNIQUE, 1);
  el_set(e.el, EL_CLIENTDATA, &e);
  el_set(e.el, EL_EDITOR, "emacs");
  el_set(e.el, EL_PROMPT, &Editor::Prompt);
  el_set(e.el, EL_HIST, history, e.lines);
  el_set(e.el, EL_GETCFN, &Editor::ReadChar);
  // Wide names: the narrow form copies them and never frees the copies.
  el_wset(e.el, EL_ADDFN, L"verdan-complete", L"complete the command or menu entry", &Editor::Complete);
  for (const KeyBinding& b : kBindings) el_set(e.el, EL_BIND, b.keys, b.function, nullptr);
  LoadHistory();
}

SessionInput::~SessionInput() = default;

std::string SessionInput::CommonStart(const std::string& typed, const std::vector<std::string>& candidates,
                                      std::vector<std::string>* matches) {
  std::vector<std::string> found;
  for (const auto& c : candidates)
    if (c.compare(0, typed.size(), typed) == 0) found.push_back(c);
  std::string common = found.empty() ? typed : found.front();
  for (const auto& f : found) {
    size_t n = 0;
    while (n < common.size() && n < f.size() && common[n] == f[n]) ++n;
    common.resize(n);
  }
  // Never stop inside a UTF-8 sequence.
  while (common.size() > typed.size() && common.size() < (found.empty() ? 0 : found.front().size()) &&
         IsContinuation(found.front()[common.size()]))
    common.pop_back();
  if (matches) *matches = found;
  return common.size() < typed.size() ? typed : common;
}

bool SessionInput::ReadLine(const std::string& prompt, std::string& line) {
  line.clear();
  if (SessionInterrupted()) return false;
  bool ok = editing_ ? ReadEdited(prompt, line) : ReadPlain(line);
  if (ok && !line.empty() && (history_.empty() || history_.back() != line)) {
    history_.push_back(line);
    if (editing_) {
      HistEvent ev;
      ThreadLocale utf8(editor_->utf8);
      ::history(editor_->lines, &ev, H_ENTER, line.c_str());
      SaveHistory();
    }
  }
  return ok && !SessionInterrupted();
}

bool SessionInput::ReadPlain(std::string& line) {
  int c;
  bool any = false;
  while ((c = fgetc(in_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back((char)c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool SessionInput::ReadEdited(const std::string& prompt, std::string& line) {
  Editor& e = *editor_;
  e.prompt = prompt;
  ThreadLocale utf8(e.utf8);
  int count = 0;
  const char* text = el_gets(e.el, &count);
  if (!text || count <= 0) {
    // End of input (Ctrl-D on an empty line) or Ctrl-C: the next output starts on
    // a line of its own.
    fprintf(stdout, "\n");
    fflush(stdout);
    return false;
  }
  line.assign(text, (size_t)count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

// The history file: one line per entry, oldest first, UTF-8 as typed.
void SessionInput::LoadHistory() {
  std::string text;
  if (historyPath_.empty() || !Quillon::Path::ReadFile(historyPath_, text)) return;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();
    if (!entry.empty()) history_.push_back(entry);
    start = end + 1;
  }
  if (history_.size() > kHistoryLimit) history_.erase(history_.begin(), history_.end() - (long)kHistoryLimit);
  HistEvent ev;
  for (const std::string& entry : history_) ::history(editor_->lines, &ev, H_ENTER, entry.c_str());
}

// Rewritten whole after each line (a few kilobytes), readable by the user alone:
// typed lines may name clients, holdings or plans.
void SessionInput::SaveHistory() {
  if (historyPath_.empty()) return;
  if (history_.size() > kHistoryLimit) history_.erase(history_.begin(), history_.end() - (long)kHistoryLimit);
  std::string text;
  for (const std::string& entry : history_) text += entry + "\n";
  std::string why;
  static bool told = false;  // said once: the session goes on without a kept history
  if (!Quillon::Path::WriteOutputFile(historyPath_, text, why, 0600) && !told) {
    told = true;
    fprintf(stderr, "verdan run: cannot keep the line history in %s: %s\n", ForTerminal(historyPath_).c_str(),
            ForTerminalLines(why).c_str());
  }
}

}  // namespace verdan_app
