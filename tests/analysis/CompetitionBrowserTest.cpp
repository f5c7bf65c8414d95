// The generated competition page in a real browser: the module writes the page from
// the sample services' sections, then tests/analysis/browser/competition_page.js
// drives it in Debian's chromium through playwright-core (company count, search,
// the company background pseudo-URL, a report node added through the sample report
// server). chromium, node and the npm packages come from ./scripts/setup.sh; when
// one is missing the test fails and says which.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CompetitionDataAnalysis.h"
#include "frame/FrameMenu.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/CompetitionFixtures.h"
#include "support/TestHome.h"

// Declared here so that RunProgram can pass the test's own environment, PATH included, to node
// through posix_spawn.
extern char** environ;

namespace V = Quillon::ORB::VERDAN;
namespace CA = Quillon::ORB::VERDAN::CompetitionDataAnalysis;
using Quillon::Host::MessageLoop;

namespace {

const std::string kSource = VERDAN_SOURCE_DIR;
// The trailing slash lets the kAssets sources and "playwright-core/package.json" be appended
// directly.
const std::string kModules = kSource + "/.npm-cache/node_modules/";
const std::string kScript = kSource + "/tests/analysis/browser/competition_page.js";
// Chromium is checked at this fixed path, while node is looked up through PATH.
const char* const kChromium = "/usr/bin/chromium";

// What the page loads from "<home>config/jsAndCss", as the installation is seeded.
struct Asset {
  // Path relative to kModules, inside the npm packages.
  const char* from;
  // Path relative to "<home>config/jsAndCss/". It may name a subdirectory such as "fonts/", which
  // SeedAssets creates first.
  const char* to;
};
const Asset kAssets[] = {
    {"vue/dist/vue.min.js", "vue.min.js"},
    {"jquery/dist/jquery.min.js", "jquery2.1.4.min.js"},
    {"element-ui/lib/index.js", "element-ui.js"},
    {"element-ui/lib/theme-chalk/index.css", "element-ui.css"},
    {"element-ui/lib/theme-chalk/fonts/element-icons.woff", "fonts/element-icons.woff"},
    {"element-ui/lib/theme-chalk/fonts/element-icons.ttf", "fonts/element-icons.ttf"},
};

// Returns the first executable "<dir>/program" found along PATH, or an empty string when none is
// found. If PATH is unset it searches a default list. An empty entry means the current directory:
// with PATH "/usr/bin::/bin", "./node" is the second candidate.
std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // The "<=" lets a trailing colon be read as one last empty entry: "/usr/bin:" ends with start ==
  // size, which yields "" and so checks ".".
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return "";
}

struct RunResult {
  bool started = false;
  bool timedOut = false;
  int status = -1;     // exit status, -1 when killed by a signal
  std::string output;  // standard output and error
};

// Runs argv[0] with argv (no shell), collecting its output until it exits or the
// limit passes (then it is killed).
RunResult RunProgram(std::vector<std::string> argv, std::chrono::seconds limit) {
  // started stays false on both early returns, which the caller reports as "cannot start".
  RunResult r;
  int fds[2];
  // With O_CLOEXEC the child keeps only the dup2'd copies on 1 and 2. The originals close at exec,
  // so the parent's read can reach end of file once the child side is gone.
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output and error share one pipe, so output holds both, interleaved in the order they
  // were written.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // its own group: chromium goes with it on a kill
  // Group 0 makes the child the leader of a new group whose id is its pid, which is what
  // kill(-pid) below addresses.
  posix_spawnattr_setpgroup(&attr, 0);
  std::vector<char*> args;
  // argv is taken by value, so these char pointers point into strings that live until the function
  // returns.
  for (std::string& a : argv) args.push_back(&a[0]);
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so args[0] must already be a path, such as the one
  // FindInPath returns.
  int rc = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The parent drops its write end right away. If it kept it open, read would never see end of
  // file and the loop would only end at the deadline.
  close(fds[1]);
  if (rc != 0) {
    // There is no child to reap, so waitpid is skipped.
    close(fds[0]);
    return r;
  }
  r.started = true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buf[4096];
  for (;;) {
    // The remaining time is recomputed on every pass, so however many reads happen, the total wait
    // stays bounded by limit.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timedOut = true;
      // Killing the whole group also ends the browser node started. The output gathered so far is
      // kept.
      kill(-pid, SIGKILL);
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // On a poll timeout or interruption the loop goes round again and the deadline check above
    // decides.
    if (poll(&p, 1, (int)left.count()) <= 0) continue;
    ssize_t n = read(fds[0], buf, sizeof buf);
    // 0 means every writer of the pipe has closed it; an error also ends collection.
    if (n <= 0) break;
    r.output.append(buf, (size_t)n);
  }
  close(fds[0]);
  int status = 0;
  // This blocks until the child ends; after a timeout the SIGKILL above guarantees that.
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Each test gets its own running sample services, a host window as parent, and the competition
// module created by its registered name, with its API base pointed at the local services.
class CompetitionBrowserTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    services_ = std::make_unique<Quillon::Services::SampleServices>();
    ASSERT_TRUE(services_->Start({}));
    // A parent window whose procedure answers 0 to every message.
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, 1200, 300, FALSE);
    // The dynamic_cast yields null if the name creates some other module type, which the assertion
    // below catches.
    module_ = dynamic_cast<CA::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_CompDataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_->BaseUrl());
  }
  void TearDown() override {
    // Teardown runs in reverse of SetUp: module, then parent window, then services.
    if (module_) Quillon::Host::DestroyModule(module_);
    if (parent_) DestroyWindow(parent_);
    services_.reset();
    HostFixture::TearDown();
  }
  // The installation's page scripts, copied from the npm packages.
  void SeedAssets() {
    for (const Asset& a : kAssets) {
      std::string data;
      // The failure message names the missing file and the setup script that installs it.
      ASSERT_TRUE(Quillon::Path::ReadFile(kModules + a.from, data))
          << kModules << a.from << " is missing: run ./scripts/setup.sh";
      const std::string to = Home() + "config/jsAndCss/" + a.to;
      // The parent directory must exist first, for example ".../jsAndCss/fonts" for the icon
      // fonts.
      ASSERT_TRUE(Quillon::Path::CreateDirectories(Quillon::Path::Parent(to)));
      ASSERT_TRUE(Quillon::Path::WriteFileAtomic(to, data));
    }
  }
  // Posts the block's raw pointer to the module, so the caller's shared_ptr must keep it alive
  // until the loop ends. Waits until the download is over and the page path differs from the one
  // before, so a page left over from earlier is never taken. Returns an empty string after 30
  // seconds.
  std::string GeneratePage(const std::shared_ptr<HQ::StockList>& block) {
    const std::string before = module_->GetPagePath();
    // PostMessage queues the request, and it is then handled inside RunUntil below.
    PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(block.get()), 0);
    bool done = MessageLoop::Instance().RunUntil(
        [&] { return !module_->GetData()->IsDownloading() && module_->GetPagePath() != before; },
        std::chrono::seconds(30));
    return done ? module_->GetPagePath() : std::string();
  }

  std::unique_ptr<Quillon::Services::SampleServices> services_;
  HWND parent_ = nullptr;
  CA::ORBDataAnalysis* module_ = nullptr;
};

TEST_F(CompetitionBrowserTest, PageWorksInChromium) {
  const std::string node = FindInPath("node");
  ASSERT_FALSE(node.empty()) << "node is not installed: run ./scripts/setup.sh";
  ASSERT_EQ(access(kChromium, X_OK), 0) << kChromium << " is not installed: run ./scripts/setup.sh";
  ASSERT_TRUE(Quillon::Path::Exists(kModules + "playwright-core/package.json"))
      << "playwright-core is not installed in " << kModules << ": run ./scripts/setup.sh";
  SeedAssets();

  auto block = std::make_shared<HQ::StockList>();
  // Five companies, to match the script's "ok count: 5 companies". "870123" carries no exchange
  // suffix, unlike the others.
  block->SetName("白酒");
  block->AddStock("600519.sh", "贵州茅台");
  block->AddStock("000858.sz", "五粮液");
  block->AddStock("870123", "路演样本");
  block->AddStock("600809.sh", "山西汾酒");
  block->AddStock("000568.sz", "泸州老窖");
  // One company's text quotes markup of its own, which must stay text in the page.
  Quillon::Services::Fault quoted;
  quoted.body =
      verdan_test::CompetitionReplyQuotingMarkup({"600519.sh", "000858.sz", "870123", "600809.sh", "000568.sz"});
  // Here the competition info path is written literally; the page test uses CA::kCompetitionPath
  // for its faults.
  services_->SetFault("/ehr-interface/companalysis/info", quoted);
  const std::string page = GeneratePage(block);
  // Faults are cleared as soon as the page exists, so the browser's own requests get the services'
  // normal replies.
  services_->ClearFaults();
  ASSERT_FALSE(page.empty()) << "no page was generated";
  // From here on the access log holds only what the page in the browser requested.
  services_->ClearAccessLog();

  // The script gets the generated page and the services' base URL as arguments, with a limit of
  // 180 seconds.
  RunResult r = RunProgram({node, kScript, page, services_->BaseUrl()}, std::chrono::seconds(180));
  ASSERT_TRUE(r.started) << "cannot start " << node;
  EXPECT_FALSE(r.timedOut) << r.output;
  EXPECT_EQ(r.status, 0) << r.output;
  // The script's output is echoed for the test log whether the checks pass or not.
  std::cout << r.output;

  // The expected company background link uses this domain, the last company 000568.sz, and userid
  // analyst01.
  const std::string domain = V::FrameMenu::GetInstance().GetWebDomain();
  // Each entry is a substring search, so only presence is checked, not order.
  for (const std::string& line :
       {std::string("ok count: 5 companies\n"), std::string("ok no hit: 无相关搜索结果\n"),
        "ok jumpToLink company page: http://" + domain +
            "/verdoNew/companybgc.html?userid=analyst01&symbol=000568.sz\n",
        std::string("ok report node: "), std::string("\"title\":\"竞争分析_泸州老窖\""),
        std::string("\"url\":\"/ehr-interface/API/JZGJ\""), std::string("competition page: all checks passed\n")})
    EXPECT_NE(r.output.find(line), std::string::npos) << line;

  // The page reached the report server itself, pre-flight included.
  bool preflight = false, insert = false;
  // The flags accumulate over the whole log: each is set by any matching entry that returned 200.
  for (const auto& a : services_->AccessLog()) {
    preflight |= a.method == "OPTIONS" && a.path == "/sx-api/API/getReport" && a.status == 200;
    insert |= a.method == "POST" && a.path == "/sx-api/API/insertReport" && a.status == 200;
  }
  EXPECT_TRUE(preflight);
  EXPECT_TRUE(insert);
}

}  // namespace
