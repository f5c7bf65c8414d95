// The `verdan run` session typed at on a terminal (a pseudo-terminal here) as a
// person does: the line editor's keys on Latin and Chinese text, Ctrl-C and Ctrl-D,
// and the line history kept in the home from one session to the next; scripted
// input keeps no history.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/SysKit.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Every wait has a deadline: a session that stops answering fails the test.
constexpr std::chrono::seconds kStartLimit(120);
constexpr std::chrono::seconds kLineLimit(30);

// `verdan --home HOME run --terminal` on the child side of a pseudo-terminal; the
// test types on the master side and reads what the terminal shows.
class TerminalSession {
 public:
  explicit TerminalSession(const std::string& home) {
    std::string program = verdan_test::VerdanProgramPath();
    std::vector<std::string> args = {program, "--home", home, "run", "--terminal"};
    // An xterm without a display: the text session, not the desktop window.
    std::vector<std::string> vars = {"TERM=xterm"};
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      std::string name = v.substr(0, v.find('='));
      if (name != "TERM" && name != "DISPLAY" && name != "WAYLAND_DISPLAY") vars.push_back(v);
    }
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (auto& v : vars) envp.push_back(&v[0]);
    envp.push_back(nullptr);
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 160;
    pid_ = forkpty(&fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~TerminalSession() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool Started() const { return pid_ > 0 && fd_ >= 0; }
  size_t Mark() const { return out_.size(); }
  const std::string& Output() const { return out_; }

  // Reads until what the terminal showed after `from` holds `text`; the next
  // prompt is looked for after it.
  bool WaitFor(const std::string& text, size_t from, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (out_.find(text, from) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0 || !ReadSome((int)left)) break;
    }
    size_t at = out_.find(text, from);
    if (at == std::string::npos) return false;
    seen_ = std::max(seen_, at + text.size());
    return true;
  }

  // Types at the next prompt after what was last waited for (the editor takes
  // keys only while it shows one; a redraw may repeat the prompt of a line). The
  // editor writes its prompt before it turns the terminal's line discipline off:
  // keys sent in between would be cooked by the terminal (Ctrl-U, Ctrl-D and the
  // escape sequences of its own), so the keys wait for the editor's raw mode.
  bool TypeAtPrompt(const std::string& keys, std::chrono::milliseconds limit = kLineLimit) {
    if (!WaitFor("verdan> ", seen_, limit)) return false;
    const auto end = Clock::now() + kLineLimit;
    termios mode{};
    while (tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & ICANON)) {
      if (Clock::now() > end) return false;
      ReadSome(10);
    }
    return write(fd_, keys.data(), keys.size()) == (ssize_t)keys.size();
  }

  // The exit status once the session has ended (-1: still running at the limit).
  int Finish(std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        while (ReadSome(0)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ReadSome(100);  // a full terminal would hold the session up
    }
    return -1;
  }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return timeoutMs > 0;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return n < 0 && errno == EINTR;  // EIO once the session has closed the terminal
    out_.append(buf, (size_t)n);
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  size_t seen_ = 0;
  std::string out_;
};

class SessionLineEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(verdan_test::VerdanProgramPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "not built: " << verdan_test::VerdanProgramPath();
    home_ = dir_.path() + "home/";
  }
  std::string History() {
    std::string text;
    Quillon::Path::ReadFile(home_ + "session_history", text);
    return text;
  }
  verdan_test::TempDir dir_;
  std::string home_;
};

const std::string kLeft = "\x1b[D", kHome = "\x1b[H", kEnd = "\x1b[F", kDelete = "\x1b[3~", kUp = "\x1b[A";
const std::string kCtrlU = "\x15", kCtrlW = "\x17", kBackspace = "\x7f", kCtrlD = "\x04", kCtrlC = "\x03";

// The session answers an unknown command word with the line it received, which
// shows what the editor made of the keys.
std::string Answer(const std::string& word) { return "unknown command " + word + " (help lists them)"; }

TEST_F(SessionLineEditingTest, EditingKeysGiveTheEditedLine) {
  struct Case {
    const char* what;
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"Home, then a character", "zzq" + kHome + "Y", "Yzzq"},
      {"Home on Chinese text", "市场" + kHome + "X", "X市场"},
      {"Delete under the cursor, Chinese", "市场倍数" + kLeft + kLeft + kDelete, "市场数"},
      {"End after Home", "abc" + kHome + kEnd + "Z", "abcZ"},
      {"Ctrl-U drops the line before the cursor", "junkok1" + kLeft + kLeft + kLeft + kCtrlU, "ok1"},
      {"Ctrl-W drops the word before the cursor", "zz yy" + kCtrlW + kBackspace + "w", "zzw"},
      {"Up brings the previous line back", kUp + kUp, "ok1"},
  };
  TerminalSession session(home_);
  ASSERT_TRUE(session.Started());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t mark = session.Mark();
    ASSERT_TRUE(session.TypeAtPrompt(c.keys + "\r", kStartLimit)) << session.Output();
    EXPECT_TRUE(session.WaitFor(Answer(c.line), mark, kLineLimit)) << session.Output().substr(mark);
  }
  // Ctrl-D on an empty line leaves the session (exit status 1: unknown commands were typed).
  ASSERT_TRUE(session.TypeAtPrompt(kCtrlD));
  EXPECT_EQ(1, session.Finish(kStartLimit)) << session.Output();
}

TEST_F(SessionLineEditingTest, HistoryIsKeptPrivatelyInTheHomeForTheNextSession) {
  {
    TerminalSession first(home_);
    ASSERT_TRUE(first.Started());
    for (const char* line : {"zz1", "行情概览", "zz1"}) {
      size_t mark = first.Mark();
      ASSERT_TRUE(first.TypeAtPrompt(std::string(line) + "\r", kStartLimit)) << first.Output();
      ASSERT_TRUE(first.WaitFor(Answer(line), mark, kLineLimit)) << first.Output().substr(mark);
    }
    ASSERT_TRUE(first.TypeAtPrompt(kCtrlD));
    EXPECT_EQ(1, first.Finish(kStartLimit)) << first.Output();
  }
  EXPECT_EQ("zz1\n行情概览\nzz1\n", History());
  struct stat st {};
  ASSERT_EQ(0, stat((home_ + "session_history").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777u) << "typed lines are readable by their user alone";

  // A script reads no history and leaves it as it is.
  std::ofstream(dir_.path() + "script.txt") << "zz9\n";
  verdan_test::ProgramResult scripted = verdan_test::RunProgram(
      verdan_test::VerdanProgramPath(), {"--home", home_, "run", "--script", dir_.path() + "script.txt"}, "", {},
      dir_.path() + "stderr.txt");
  EXPECT_NE(std::string::npos, scripted.out.find(Answer("zz9"))) << scripted.out;
  EXPECT_EQ("zz1\n行情概览\nzz1\n", History());

  // The next session on a terminal recalls the lines of the first.
  TerminalSession second(home_);
  ASSERT_TRUE(second.Started());
  size_t mark = second.Mark();
  ASSERT_TRUE(second.TypeAtPrompt(kUp + kUp + "\r", kStartLimit)) << second.Output();
  EXPECT_TRUE(second.WaitFor(Answer("行情概览"), mark, kLineLimit)) << second.Output().substr(mark);
  // Ctrl-C at the prompt leaves at once (130, as a command stopped by Ctrl-C).
  ASSERT_TRUE(second.TypeAtPrompt(kCtrlC));
  EXPECT_EQ(130, second.Finish(kStartLimit));
  EXPECT_NE(std::string::npos, second.Output().find("[host] interrupted; leaving"));
  EXPECT_EQ("zz1\n行情概览\nzz1\n行情概览\n", History());
}

}  // namespace
