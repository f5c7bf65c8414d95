// The desktop window of `verdan run` under a virtual X server: real pointer input
// through the X server (xdotool), real pixels read back (xshot), the program's own
// report of what opened.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "host/ChartRender.h"
#include "support/TestHome.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string BuildDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe(buf, n > 0 ? (size_t)n : 0);
  return exe.substr(0, exe.rfind('/'));
}

bool Have(const char* program) {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (access((std::string(dir) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// A child process with its standard output on a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string text;

  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, int extraFd = -1) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    if (extraFd >= 0) posix_spawn_file_actions_adddup2(&fa, extraFd, 3);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e)
      if (strncmp(*e, "DISPLAY=", 8) != 0 && strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    out = fds[0];
    return rc == 0;
  }
  // Reads until `what` appears in the output or the deadline passes.
  bool WaitFor(const std::string& what, std::chrono::seconds limit) {
    auto deadline = Clock::now() + limit;
    while (text.find(what) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, (int)left) <= 0) continue;
      char buf[4096];
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) return text.find(what) != std::string::npos;
      text.append(buf, (size_t)n);
    }
    return true;
  }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (out >= 0) close(out);
    out = -1;
  }
  ~Child() { Stop(); }
};

int RunProgram(const std::vector<std::string>& argv, const std::string& display) {
  Child c;
  if (!c.Start(argv, {"DISPLAY=" + display})) return -1;
  int status = 0;
  waitpid(c.pid, &status, 0);
  c.pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A virtual X server of its own: Xvfb picks a free display and writes its number
// when it is ready (-displayfd).
class WindowSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_TRUE(xvfb_.Start({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1600x900x24", "-nolisten", "tcp"}, {},
                            fds[1]));
    close(fds[1]);
    Child reader;
    reader.out = fds[0];
    ASSERT_TRUE(reader.WaitFor("\n", std::chrono::seconds(30))) << "Xvfb did not start";
    display_ = ":" + reader.text.substr(0, reader.text.find('\n'));
  }
  void TearDown() override { xvfb_.Stop(); }

  bool Shot(Quillon::UI::RenderedImage& image) {
    std::string path = home_.path() + "shot.png";
    return RunProgram({BuildDir() + "/xshot", display_, path}, display_) == 0 && Quillon::UI::LoadPngImage(path, image);
  }
  void Click(long x, long y) {
    ASSERT_EQ(RunProgram({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}, display_), 0);
  }

  Child xvfb_;
  std::string display_;
  verdan_test::TempDir home_;
};

// Text columns of a band of the picture: runs of columns holding a light pixel on
// the dark top menu, as [from, to) pairs.
std::vector<std::pair<int, int>> LightRuns(const Quillon::UI::RenderedImage& image, int top, int bottom) {
  std::vector<std::pair<int, int>> runs;
  int start = -1, gap = 0;
  for (int x = 0; x < image.width; ++x) {
    bool light = false;
    for (int y = top; y < bottom && !light; ++y) {
      uint32_t p = image.At(x, y);
      light = ((p >> 16) & 0xFF) > 170 && ((p >> 8) & 0xFF) > 170 && (p & 0xFF) > 170;
    }
    if (light) {
      if (start < 0) start = x;
      gap = 0;
    } else if (start >= 0 && ++gap > 8) {
      runs.push_back({start, x - gap + 1});
      start = -1;
    }
  }
  return runs;
}

TEST_F(WindowSessionTest, TopMenuClickOpensTheReportWorkspace) {
  Child verdan;
  ASSERT_TRUE(verdan.Start({BuildDir() + "/verdan", "--home", home_.path(), "run"}, {"DISPLAY=" + display_}));
  ASSERT_TRUE(verdan.WaitFor("[window] main window ready", std::chrono::seconds(60))) << verdan.text;
  ASSERT_TRUE(verdan.WaitFor("opened [沪深行情]", std::chrono::seconds(30))) << verdan.text;

  // The top menu as the screen shows it: its second entry is 报表.
  Quillon::UI::RenderedImage image;
  std::vector<std::pair<int, int>> entries;
  auto deadline = Clock::now() + std::chrono::seconds(20);
  while (entries.size() < 5 && Clock::now() < deadline) {
    ASSERT_TRUE(Shot(image));
    entries = LightRuns(image, 10, 40);
  }
  ASSERT_GE(entries.size(), 5u) << "the top menu is not on the screen";
  Click((entries[1].first + entries[1].second) / 2, 26);
  ASSERT_TRUE(verdan.WaitFor("opened [财务报表] message 26093", std::chrono::seconds(30))) << verdan.text;

  // The left frame now lists the report entries; its second row opens 日期报表.
  Click(40, 94 + 28 + 14);
  EXPECT_TRUE(verdan.WaitFor("opened [日期报表]", std::chrono::seconds(30))) << verdan.text;
  ASSERT_TRUE(Shot(image));
  EXPECT_EQ(image.width, 1600);
}

}  // namespace
