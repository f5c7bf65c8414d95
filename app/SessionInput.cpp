#include "app/SessionInput.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace verdan_app {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// Raw input (no line buffering, no echo) while a line is edited; signals stay on.
struct RawMode {
  explicit RawMode(int fd) : fd_(fd) {
    ok_ = tcgetattr(fd_, &saved_) == 0;
    if (!ok_) return;
    termios raw = saved_;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ok_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    if (ok_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  int fd_;
  bool ok_ = false;
  termios saved_{};
};

bool IsContinuation(char c) { return ((unsigned char)c & 0xC0) == 0x80; }

}  // namespace

bool SessionInterrupted() { return g_interrupted != 0; }

void InstallInterruptHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns so the loop can end
  sigaction(SIGINT, &sa, nullptr);
}

SessionInput::SessionInput(FILE* in, bool editing, Completer completer)
    : in_(in), editing_(editing), completer_(std::move(completer)) {}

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
  if (ok && !line.empty() && (history_.empty() || history_.back() != line)) history_.push_back(line);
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
  const int fd = fileno(in_);
  RawMode raw(fd);
  size_t cursor = 0;
  size_t recalled = history_.size();
  std::string pending;  // the line being typed while history is browsed
  auto redraw = [&] {
    printf("\r\x1b[K%s%s", prompt.c_str(), line.c_str());
    // Move back over the characters after the cursor (wide ones take two columns).
    size_t cols = 0;
    for (size_t i = cursor; i < line.size(); ++i) {
      if (IsContinuation(line[i])) continue;
      cols += (unsigned char)line[i] < 0x80 ? 1 : 2;
    }
    if (cols) printf("\x1b[%zuD", cols);
    fflush(stdout);
  };
  printf("%s", prompt.c_str());
  fflush(stdout);
  for (;;) {
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) {
      if (n < 0 && errno == EINTR && !SessionInterrupted()) continue;
      printf("\n");
      return false;
    }
    if (c == '\n' || c == '\r') {
      printf("\n");
      return true;
    }
    if (c == 4 && line.empty()) {  // Ctrl-D on an empty line
      printf("\n");
      return false;
    }
    if (c == 127 || c == 8) {
      if (cursor == 0) continue;
      size_t start = cursor - 1;
      while (start > 0 && IsContinuation(line[start])) --start;
      line.erase(start, cursor - start);
      cursor = start;
    } else if (c == '\t') {
      std::string typed = line.substr(0, cursor);
      std::vector<std::string> matches;
      std::string done = CommonStart(typed, completer_ ? completer_(typed) : std::vector<std::string>(), &matches);
      if (matches.size() > 1 && done == typed) {
        printf("\n");
        for (const auto& m : matches) printf("  %s\n", m.c_str());
      }
      line = done + line.substr(cursor);
      cursor = done.size();
    } else if (c == 27) {  // escape sequences: arrows
      char seq[2];
      if (read(fd, &seq[0], 1) != 1 || read(fd, &seq[1], 1) != 1 || seq[0] != '[') continue;
      if (seq[1] == 'A' && recalled > 0) {
        if (recalled == history_.size()) pending = line;
        line = history_[--recalled];
        cursor = line.size();
      } else if (seq[1] == 'B' && recalled < history_.size()) {
        ++recalled;
        line = recalled == history_.size() ? pending : history_[recalled];
        cursor = line.size();
      } else if (seq[1] == 'C' && cursor < line.size()) {
        ++cursor;
        while (cursor < line.size() && IsContinuation(line[cursor])) ++cursor;
      } else if (seq[1] == 'D' && cursor > 0) {
        --cursor;
        while (cursor > 0 && IsContinuation(line[cursor])) --cursor;
      }
    } else if ((unsigned char)c >= 0x20) {
      line.insert(cursor++, 1, c);
    }
    redraw();
  }
}

}  // namespace verdan_app
