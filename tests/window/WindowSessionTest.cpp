// The desktop window of `verdan run` under a virtual X server: real pointer input
// through the X server (xdotool), real pixels read back (xshot), the program's own
// report of what opened.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/ChartRender.h"
#include "services/SampleClassification.h"
#include "services/endpoints/UserTrackLog.h"
#include "support/net_Services.h"
#include "window/Desktop.h"
#include "window/Geometry.h"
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
    // As from a shell: nothing but the standard streams (and the extra one), not this
    // test's own sockets (the services' listener).
    posix_spawn_file_actions_addclosefrom_np(&fa, extraFd >= 0 ? 4 : 3);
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
  // Waits for a text in the output, at or after `from` when given.
  bool WaitFor(const std::string& what, std::chrono::seconds limit, size_t from = 0) {
    auto deadline = Clock::now() + limit;
    while (text.find(what, from) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, (int)left) <= 0) continue;
      char buf[4096];
      ssize_t n = read(out, buf, sizeof buf);
      if (n <= 0) return text.find(what, from) != std::string::npos;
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
// The socket inodes a process holds ("socket:[N]" links in /proc/PID/fd).
std::set<std::string> SocketsOf(pid_t pid) {
  std::set<std::string> out;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    char target[128];
    const ssize_t n = readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, (size_t)n).rfind("socket:", 0) == 0) out.insert(std::string(target, (size_t)n));
  }
  closedir(d);
  return out;
}

// What kind of socket an inode of a process is: the line of /proc/PID/net/{tcp,tcp6,unix} that names it.
std::string SocketKind(pid_t pid, const std::string& socket) {
  const std::string inode = socket.substr(8, socket.size() - 9);  // "socket:[N]"
  for (const char* table : {"tcp", "tcp6", "unix"}) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/net/" + table);
    for (std::string line; std::getline(in, line);)
      if ((" " + line + " ").find(" " + inode + " ") != std::string::npos) return std::string(table) + ": " + line;
  }
  return "?";
}

// The processes whose parent is `pid`.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> out;
  DIR* d = opendir("/proc");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    const pid_t p = (pid_t)atoi(e->d_name);
    if (p <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');  // the command name may hold blanks
    int ppid = 0;
    if (close != std::string::npos && sscanf(line.c_str() + close + 1, " %*c %d", &ppid) == 1 && ppid == pid)
      out.push_back(p);
  }
  closedir(d);
  return out;
}

class WindowSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb") || !Have("xdotool"))
      GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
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
  // On a failure the screen is kept where WINDOW_TEST_SHOTS names a folder.
  void KeepScreen(const char* name) {
    const char* dir = getenv("WINDOW_TEST_SHOTS");
    if (dir && *dir) RunProgram({BuildDir() + "/xshot", display_, std::string(dir) + "/" + name + ".png"}, display_);
  }
  // The sample services and the program against them, until its main window shows.
  void StartShown(std::unique_ptr<Quillon::Services::SampleServices>& services, Child& verdan) {
    services = Quillon::Testing::NetStartServices();
    ASSERT_TRUE(services->IsRunning());
    ASSERT_TRUE(
        verdan.Start({BuildDir() + "/verdan", "--home", home_.path() + "home/", "--api", services->BaseUrl(), "run"},
                     {"DISPLAY=" + display_}));
    ASSERT_TRUE(verdan.WaitFor("[window] main window shown", std::chrono::seconds(120))) << verdan.text;
  }
  void Click(long x, long y) {
    ASSERT_EQ(
        RunProgram({"/usr/bin/xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}, display_), 0);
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

// Places on the 1600 x 900 frame, as `verdan run` lays it out (top menu 52 pixels,
// tab strip below it, left frame 200 wide with 28-pixel rows, the workspaces'
// panes beside it, tree rows of 19 pixels).
struct Spot {
  long x, y;
};
using window_test::R;

// The securities file of the sample market's 银行 industry node: its "symbols".
Json::Value BankNodeSymbols(const Quillon::Services::SampleData& data) {
  for (const Json::Value& node : Quillon::Services::SampleIndustryTree()["tree"]["child"])
    if (node["name"].asString() == "银行")
      return Quillon::Services::SampleNodeSecurities(data, node["industrycode"].asString())["symbols"];
  return Json::Value(Json::arrayValue);
}

// The last competition page of the window's page text file: its text, the number
// of its "共 N 家企业相关资料" line and the A-share codes it names.
struct PageText {
  std::string text;
  int count = -1;
  std::set<std::string> codes;
};
PageText CompetitionPageText(const std::string& path) {
  std::ifstream in(path);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PageText page;
  size_t at = all.rfind("page file://");
  if (at == std::string::npos || all.find("CompetitionDataAnalysis_", at) == std::string::npos) return page;
  page.text = all.substr(at);
  std::smatch m;
  if (std::regex_search(page.text, m, std::regex("共\\s*([0-9]+)\\s*家企业相关资料"))) page.count = std::stoi(m[1]);
  const std::regex code("[0-9]{6}\\.(sh|sz)");
  for (auto it = std::sregex_iterator(page.text.begin(), page.text.end(), code); it != std::sregex_iterator(); ++it)
    page.codes.insert(it->str());
  return page;
}

class ClickSession : public WindowSessionTest {
 protected:
  // The screen's pixels of a part of it.
  std::vector<uint32_t> Part(const RECT& a) {
    std::string path = home_.path() + "part.png";
    Quillon::UI::RenderedImage image;
    if (RunProgram({BuildDir() + "/xshot", display_, path, std::to_string(a.left), std::to_string(a.top),
                    std::to_string(a.right - a.left), std::to_string(a.bottom - a.top)},
                   display_) != 0 ||
        !Quillon::UI::LoadPngImage(path, image))
      return {};
    return image.pixels;
  }
  // Waits until a part of the screen differs from `before`.
  bool WaitChange(const RECT& a, const std::vector<uint32_t>& before,
                  std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline)
      if (Part(a) != before) return true;
    return false;
  }
  // Waits until a part of the screen holds dark text.
  bool WaitInk(const RECT& a, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline)
      for (uint32_t p : Part(a))
        if (((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90) return true;
    return false;
  }
  // Presses at a spot and waits until a part of the screen changes.
  bool ClickChanges(Spot at, const RECT& watch, int clicks = 1) {
    std::vector<uint32_t> before = Part(watch);
    if (clicks == 2)
      RunProgram({"/usr/bin/xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "--repeat", "2",
                  "--delay", "80", "1"},
                 display_);
    else
      Click(at.x, at.y);
    return WaitChange(watch, before);
  }
  // Waits until a line of the program's log holds both texts.
  bool WaitLogLine(const std::string& what, const std::string& also = std::string(),
                   std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      std::ifstream log(home_.path() + "home/log/verdan.log");
      std::string line;
      while (std::getline(log, line))
        if (line.find(what) != std::string::npos && line.find(also) != std::string::npos) return true;
    }
    return false;
  }
  bool KeyChanges(const char* key, const RECT& watch) {
    std::vector<uint32_t> before = Part(watch);
    RunProgram({"/usr/bin/xdotool", "key", key}, display_);
    return WaitChange(watch, before);
  }
  // Ctrl+Q asks the exit question; 退出 (Enter) closes: the quote context is saved
  // (after `from` in the program's output) and the program exits 0.
  void LeaveByTheExitQuestion(Child& verdan, size_t from = 0) {
    ASSERT_TRUE(KeyChanges("ctrl+q", kExitQuestion)) << "no exit question";
    RunProgram({"/usr/bin/xdotool", "key", "Return"}, display_);
    ASSERT_TRUE(verdan.WaitFor("[host] quote context saved", std::chrono::seconds(30), from)) << verdan.text;
    int status = -1;
    waitpid(verdan.pid, &status, 0);
    verdan.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << verdan.text;
  }
  static constexpr RECT kExitQuestion = {600, 380, 1000, 520};
};

TEST_F(ClickSession, AnalystWorksByClicksOnly) {
  std::unique_ptr<Quillon::Services::SampleServices> services = Quillon::Testing::NetStartServices();
  ASSERT_TRUE(services->IsRunning());
  Quillon::Services::ClearUserTrackLog();
  // A slow logon and slow rights downloads: the splash's status line is seen to
  // change while the start-up steps block.
  Quillon::Services::Fault slow;
  slow.delayMs = 1200;
  slow.times = 1;
  services->SetFault("/sx-api/API/sxLogon", slow);
  slow.delayMs = 700;
  services->SetFault("/sx-api/API/sxGetAuthority", slow);
  services->SetFault("/sx-api/API/getLimit_v2", slow);
  Child verdan;
  ASSERT_TRUE(
      verdan.Start({BuildDir() + "/verdan", "--home", home_.path() + "home/", "--api", services->BaseUrl(), "run"},
                   {"DISPLAY=" + display_, "VERDAN_WINDOW_PAGE_TEXT=" + home_.path() + "pages.txt"}));
  // The splash has a window of its own, repainted between the blocking steps.
  const RECT splashWindow = R(440, 245, 1160, 655);
  ASSERT_TRUE(verdan.WaitFor("[window] splash window shown", std::chrono::seconds(60))) << verdan.text;
  const std::vector<uint32_t> loggingOn = Part(splashWindow);
  ASSERT_TRUE(verdan.WaitFor("[window] splash shows: 正在下载权限...", std::chrono::seconds(30))) << verdan.text;
  // Drawn is not yet on the screen we read back: give the server up to a second
  // (the slowed rights downloads keep the splash up for longer than that).
  EXPECT_TRUE(WaitChange(splashWindow, loggingOn, std::chrono::seconds(1)))
      << "the splash was not repainted during the start-up\n"
      << verdan.text;
  ASSERT_TRUE(verdan.WaitFor("[window] main window shown", std::chrono::seconds(60))) << verdan.text;
  services->ClearFaults();

  // The default 沪深行情 tab: the host's quote table with prices; a click on its third
  // row makes that security the current one of the quote context. Below it the
  // bottom strip shows the index quotes.
  const RECT prices = R(540, 120, 640, 200), strip = R(0, 876, 900, 898);
  ASSERT_TRUE(WaitInk(prices)) << "no quotes in the quote table";
  ASSERT_TRUE(WaitInk(strip)) << "no index quotes in the bottom strip";
  const std::vector<uint32_t> stripAtStart = Part(strip);
  Click(400, 94 + 25 + 2 * 25 + 12);
  ASSERT_TRUE(WaitLogLine("ClassName=沪深行情,ModuleName=__@Tutu_Host_QuoteTable__,Symbol="))
      << "the row click did not reach the quote context";

  // 报表 from the top menu, found on the screen.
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

  // A navigation node: 岚峰行业分类 opened, 银行 chosen; the list fills with its banks.
  const RECT navigation = R(201, 650, 460, 720), list = R(462, 160, 760, 420);
  ASSERT_TRUE(WaitInk(navigation)) << "no classification in the navigation pane";
  ASSERT_TRUE(ClickChanges({210, 677}, navigation)) << "the classification did not open";
  ASSERT_TRUE(ClickChanges({250, 696}, list)) << "the node's securities did not reach the report";

  // An indicator: 财务指标 › 常用指标 opened, 每股净资产 double-clicked, its
  // parameter dialog answered with Enter; the column appears.
  const RECT indicators = R(201, 150, 460, 460), header = R(640, 130, 900, 172);
  ASSERT_TRUE(WaitInk(R(201, 140, 460, 175))) << "no indicator catalogue";
  ASSERT_TRUE(ClickChanges({211, 164}, indicators));
  ASSERT_TRUE(ClickChanges({230, 183}, indicators));
  Click(295, 239);
  const RECT dialogArea = R(600, 350, 1000, 550);
  ASSERT_TRUE(ClickChanges({295, 239}, dialogArea, 2)) << "no parameter dialog";
  ASSERT_TRUE(KeyChanges("Return", header)) << "the indicator column was not added";

  // 提取数据, waited for: the column fills; a click on its header sorts the rows.
  const RECT values = R(650, 175, 760, 420);
  ASSERT_TRUE(ClickChanges({506, 111}, values)) << "the download did not fill the column";
  ASSERT_TRUE(ClickChanges({688, 149}, list)) << "the header click did not sort";

  // 数据导出: the file dialog answered with a path; the workbook opens in openpyxl.
  const std::string book = home_.path() + "report.xlsx";
  ASSERT_TRUE(ClickChanges({1241, 111}, dialogArea)) << "no export dialog";
  RunProgram({"/usr/bin/xdotool", "key", "ctrl+a"}, display_);
  RunProgram({"/usr/bin/xdotool", "type", "--delay", "10", book}, display_);
  RunProgram({"/usr/bin/xdotool", "key", "Return"}, display_);
  deadline = Clock::now() + std::chrono::seconds(30);
  while (access(book.c_str(), R_OK) != 0 && Clock::now() < deadline) RunProgram({"/bin/true"}, display_);
  ASSERT_EQ(access(book.c_str(), R_OK), 0) << "no workbook written";
  if (access("/usr/bin/python3", X_OK) == 0) {
    Child py;
    ASSERT_TRUE(py.Start({"/usr/bin/python3", "-c",
                          "import openpyxl,sys\n"
                          "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                          "print('rows', ws.max_row, 'header', ws.cell(1,1).value, ws.cell(1,3).value.split()[0])\n",
                          book},
                         {}));
    EXPECT_TRUE(py.WaitFor("header 证券代码 每股净资产", std::chrono::seconds(30))) << py.text;
  }

  // 数据分析 › 公司分析: another node, the 市场倍数分析 tab and a label each change the chart.
  Click((entries[2].first + entries[2].second) / 2, 26);
  ASSERT_TRUE(verdan.WaitFor("公司分析] message 26094", std::chrono::seconds(30))) << verdan.text;
  const RECT analysisNavigation = R(201, 320, 440, 420), chart = R(600, 280, 1560, 640);
  ASSERT_TRUE(WaitInk(analysisNavigation));
  ASSERT_TRUE(ClickChanges({209, 330}, analysisNavigation));
  // 非银金融 (the report's 银行 block is the workspace's current block already).
  if (!ClickChanges({250, 368}, chart)) {
    KeepScreen("analysis-node");
    FAIL() << "the node's companies were not drawn";
  }
  ASSERT_TRUE(ClickChanges({616, 127}, chart)) << "the 市场倍数分析 tab did not change the chart";
  if (!ClickChanges({560, 175}, chart)) {
    KeepScreen("label");
    FAIL() << "the label did not change the chart";
  }

  // 竞争分析: a node, and its page shows in the workspace's web view.
  Click(37, 221);
  ASSERT_TRUE(verdan.WaitFor("竞争分析] message 26094", std::chrono::seconds(30))) << verdan.text;
  const RECT page = R(460, 200, 1590, 870);
  ASSERT_TRUE(WaitInk(analysisNavigation));
  ASSERT_TRUE(ClickChanges({209, 330}, analysisNavigation));
  const size_t pagesBefore = verdan.text.size();
  if (!ClickChanges({250, 349}, page)) {
    KeepScreen("competition");
    FAIL() << "the competition page did not show";
  }
  // What the page shows, read from the web view: the number of companies it names
  // and the companies themselves are the Shanghai and Shenzhen members of the sample
  // market's 银行 node.
  ASSERT_TRUE(verdan.WaitFor("[window] page text read", std::chrono::seconds(30))) << verdan.text;
  ASSERT_NE(verdan.text.find("CompetitionDataAnalysis_", pagesBefore), std::string::npos) << verdan.text;
  std::set<std::string> expected;
  for (const Json::Value& symbol : BankNodeSymbols(services->Data())) {
    const std::string s = symbol.asString();
    if (s.size() > 3 && (s.compare(s.size() - 3, 3, ".sh") == 0 || s.compare(s.size() - 3, 3, ".sz") == 0))
      expected.insert(s);
  }
  ASSERT_GT(expected.size(), 10u);
  const PageText shown = CompetitionPageText(home_.path() + "pages.txt");
  EXPECT_EQ(shown.count, (int)expected.size()) << shown.text.substr(0, 300);
  EXPECT_EQ(shown.codes, expected);

  // The web view's helper processes hold none of the program's own connections: ones
  // they inherited stayed open after the program closed them, and the next request
  // into such a connection waited 30 seconds for a reply nobody would send.
  const std::vector<pid_t> helpers = ChildrenOf(verdan.pid);
  EXPECT_FALSE(helpers.empty()) << "no web helper process";
  const std::set<std::string> own = SocketsOf(verdan.pid);
  EXPECT_FALSE(own.empty());
  for (pid_t helper : helpers)
    for (const std::string& socket : SocketsOf(helper))
      EXPECT_EQ(own.count(socket), 0u) << "helper " << helper << " holds the program's " << socket << " "
                                       << SocketKind(verdan.pid, socket);

  // Typing outside an edit opens the keyboard wizard; Enter takes its first row, the
  // security becomes the current one of the quote context.
  Click(100, 800);  // the left frame below its rows: the window takes the keys
  const RECT wizard = R(1100, 450, 1600, 870);
  std::vector<uint32_t> beforeWizard = Part(wizard);
  RunProgram({"/usr/bin/xdotool", "type", "--delay", "60", "600000"}, display_);
  ASSERT_TRUE(WaitChange(wizard, beforeWizard)) << "no keyboard wizard";
  RunProgram({"/usr/bin/xdotool", "key", "Return"}, display_);
  EXPECT_TRUE(WaitLogLine("ModuleName=__Tutu@键盘精灵__", "symbol=600000"))
      << "the wizard's row did not reach the quote context";

  // The 财务报表 tab closed by its mark: the close reaches the browse log service.
  std::vector<std::string> titles;
  titles.push_back("[沪深行情]");
  titles.push_back("[财务报表]");
  std::vector<RECT> cells = Quillon::Host::Desktop::TabStrip::Cells(titles, 1174);
  ASSERT_EQ(cells.size(), 2u);
  Click(cells[1].right - Quillon::Host::Desktop::TabStrip::kCloseWidth / 2 - 4, 52 + 15);
  if (!verdan.WaitFor("tab [财务报表] closed", std::chrono::seconds(30))) {
    KeepScreen("tab-close");
    FAIL() << verdan.text;
  }
  bool uploaded = false;
  deadline = Clock::now() + std::chrono::seconds(30);
  while (!uploaded && Clock::now() < deadline)
    for (const auto& e : Quillon::Services::UserTrackLogEntries())
      uploaded = uploaded || e.content["workspacename"].asString() == "财务报表";
  EXPECT_TRUE(uploaded) << "the closed tab was not uploaded to tracking";

  // The index quotes of the bottom strip have moved meanwhile (a new tick every three
  // seconds).
  EXPECT_TRUE(WaitChange(strip, stripAtStart)) << "the bottom strip's quotes did not move";

  // Leaving: Ctrl+Q asks the exit question, also with the keyboard in a web page (the
  // competition page, in front again after the close); 退出 (Enter) closes, the quote
  // context is saved.
  Click(1400, 820);
  LeaveByTheExitQuestion(verdan);
}

// 重新登录 in the exit question: the program starts over in the same process and
// logs on again to a new main window; 退出 then leaves as usual.
TEST_F(ClickSession, RelogonStartsTheProgramAgain) {
  std::unique_ptr<Quillon::Services::SampleServices> services;
  Child verdan;
  StartShown(services, verdan);
  if (HasFatalFailure()) return;
  Click(100, 800);  // the left frame below its rows: the window takes the keys
  ASSERT_TRUE(KeyChanges("ctrl+q", kExitQuestion)) << "no exit question";
  Click(799, 465);  // 重新登录, the middle button
  ASSERT_TRUE(verdan.WaitFor("[window] logging on again", std::chrono::seconds(30))) << verdan.text;
  const size_t again = verdan.text.find("[window] logging on again");
  ASSERT_TRUE(verdan.WaitFor("[window] main window shown", std::chrono::seconds(120), again)) << verdan.text;
  Click(100, 800);  // after the new logon
  LeaveByTheExitQuestion(verdan, again);
}

// SIGTERM (the desktop session ending, a service manager stopping the program):
// the window closes as on quit, the quote context saved, within 2 s.
TEST_F(WindowSessionTest, StopSignalClosesTheWindowAsQuitDoes) {
  std::unique_ptr<Quillon::Services::SampleServices> services;
  Child verdan;
  StartShown(services, verdan);
  if (HasFatalFailure()) return;
  const auto sent = Clock::now();
  ASSERT_EQ(kill(verdan.pid, SIGTERM), 0);
  const bool saved = verdan.WaitFor("[host] quote context saved", std::chrono::seconds(10));
  int status = -1;
  waitpid(verdan.pid, &status, 0);
  verdan.pid = -1;
  EXPECT_LT(Clock::now() - sent, std::chrono::seconds(2));
  EXPECT_TRUE(saved) << verdan.text;
  EXPECT_NE(verdan.text.find("[window] closed"), std::string::npos) << verdan.text;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << verdan.text;
}

}  // namespace
