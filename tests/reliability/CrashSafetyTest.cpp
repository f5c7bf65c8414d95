// Crash safety of the state files the module replaces: a writer in a child process
// is killed with SIGKILL at varied moments while it saves, and afterwards every
// file involved is byte-equal to one of the two complete versions it could hold
// (never partial, never gone when it existed before), the only other files are the
// killed writer's temporaries beside their targets (under a name no reader opens),
// and the next run starts from what the kill left, its stale temporaries removed.
//
// The writers: the `verdan menu` program (menu document and workspace files), and
// reliability_writer (tests/reliability/programs) for the quote context saved at
// unload and the refresh of an industry node's securities file. The two versions
// come from the sample services: workspace files and node files at two revisions.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/SysKit.h"
#include "module/Config.h"
#include "services/SampleClassification.h"
#include "services/SampleServices.h"
#include "services/endpoints/MenuCatalog.h"
#include "support/ChildProgram.h"
#include "support/TestHome.h"

namespace {

using Clock = std::chrono::steady_clock;
using Quillon::Services::SampleServices;
// Path below the home folder -> bytes.
using Files = std::map<std::string, std::string>;

constexpr const char* kConfigFile = "locache/config/verdan.config.ini";

// Every file of the home except the log (appended by every run).
Files Snapshot(const std::string& home) {
  Files out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(home, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string rel = it->path().string().substr(home.size());
    if (rel.compare(0, 4, "log/") == 0) continue;
    Quillon::Path::ReadFile(it->path().string(), out[rel]);
  }
  return out;
}

// A child process (verdan_test::ChildProgram) as the kills use it.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& errorFile)
      : program_(args[0], std::vector<std::string>(args.begin() + 1, args.end()), errorFile) {}
  pid_t pid() const { return program_.Pid(); }
  bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout) {
    return program_.WaitForOutput(line + "\n", timeout);
  }
  // SIGKILL; true when the child was still running (not yet exited) at the kill.
  bool Kill() { return program_.Kill(); }
  // Waits for the exit (killing it after the time-out); the exit status, or -1.
  int Finish(std::chrono::seconds timeout) { return program_.Wait(timeout).status; }

 private:
  verdan_test::ChildProgram program_;
};

// The writer of a temporary file ("<folder>/.~vd.<pid>.<n>.tmp"), or -1 for any
// other name.
pid_t TemporaryWriter(const std::string& rel) {
  const std::string name = rel.substr(rel.rfind('/') + 1);
  if (name.compare(0, 5, ".~vd.") != 0 || name.size() < 12 || name.compare(name.size() - 4, 4, ".tmp") != 0) return -1;
  const size_t dot = name.find('.', 5);
  if (dot == std::string::npos || name.find_first_not_of("0123456789", 5) != dot) return -1;
  return (pid_t)std::stol(name.substr(5, dot - 5));
}

// A temporary of one of the killed writers, beside a target of `versions`.
bool IsTemporaryOfKilled(const std::string& rel, const Files& versions, const std::set<pid_t>& killed) {
  if (!killed.count(TemporaryWriter(rel))) return false;
  const std::string folder = rel.substr(0, rel.rfind('/') + 1);
  for (const auto& f : versions)
    if (f.first.compare(0, folder.size(), folder) == 0 && f.first.find('/', folder.size()) == std::string::npos)
      return true;
  return false;
}

// Files of `all` without the temporaries of killed writers.
Files WithoutTemporaries(const Files& all, const Files& versions, const std::set<pid_t>& killed) {
  Files out;
  for (const auto& f : all)
    if (!IsTemporaryOfKilled(f.first, versions, killed)) out.insert(f);
  return out;
}

// What a kill may leave: every file of the versions is byte-equal to its content
// in one of them, and present when it was present before; anything else is a
// temporary of a killed writer. Returns the temporaries of writer `pid` (the kill
// landed inside a write).
int ExpectCompleteVersions(const Files& before, const Files& after, const std::vector<const Files*>& versions,
                           const std::set<pid_t>& killed, pid_t pid) {
  Files all;
  for (const Files* v : versions) all.insert(v->begin(), v->end());
  for (const auto& f : all) {
    auto now = after.find(f.first);
    if (now == after.end()) {
      EXPECT_EQ(before.count(f.first), 0u) << f.first << " existed before the kill and is gone";
      continue;
    }
    bool known = false;
    for (const Files* v : versions) known = known || (v->count(f.first) && v->at(f.first) == now->second);
    EXPECT_TRUE(known) << f.first << " is no complete version (" << now->second.size() << " bytes)"
                       << (now->second.size() < 400 ? ":\n" + now->second : std::string());
  }
  int temporaries = 0;
  for (const auto& f : after) {
    if (all.count(f.first)) continue;
    EXPECT_TRUE(IsTemporaryOfKilled(f.first, all, killed)) << f.first << " is not a temporary of a killed writer";
    if (TemporaryWriter(f.first) == pid) ++temporaries;
  }
  return temporaries;
}

struct Tally {
  int kills = 0;     // killed while still running
  int midWrite = 0;  // of those, the kill left a temporary: it landed inside a write
};

class CrashSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override { rng_.seed(seed_); }
  void TearDown() override {
    printf("[ crash    ] %s: %d kills while running, %d inside a write (seed %u)\n",
           ::testing::UnitTest::GetInstance()->current_test_info()->name(), tally_.kills, tally_.midWrite, seed_);
  }

  std::string ErrorFile() const { return dir_.path() + "stderr.txt"; }
  std::string ErrorText() const {
    std::string text;
    Quillon::Path::ReadFile(ErrorFile(), text);
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
  }
  std::chrono::microseconds Uniform(std::chrono::microseconds lo, std::chrono::microseconds hi) {
    return std::chrono::microseconds(std::uniform_int_distribution<long>(lo.count(), hi.count())(rng_));
  }

  // A writer that loops between two versions: each round starts it, waits for its
  // first complete save, kills it after a short random delay and checks the home.
  void KillLoopingWriter(const std::vector<std::string>& args, const std::string& home, const Files& a, const Files& b,
                         int rounds) {
    for (int round = 0; round < rounds && !HasFatalFailure(); ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const Files before = Snapshot(home);
      Child child(args, ErrorFile());
      ASSERT_GT(child.pid(), 0);
      ASSERT_TRUE(child.WaitForLine("saved", std::chrono::seconds(30))) << ErrorText();
      std::this_thread::sleep_for(Uniform(std::chrono::microseconds(0), std::chrono::microseconds(25000)));
      if (child.Kill()) ++tally_.kills;
      killed_.insert(child.pid());
      if (ExpectCompleteVersions(before, Snapshot(home), {&a, &b}, killed_, child.pid()) > 0) ++tally_.midWrite;
    }
  }

  verdan_test::TempDir dir_;
  unsigned seed_ = (unsigned)std::random_device{}();
  std::mt19937 rng_;
  Tally tally_;
  std::set<pid_t> killed_;
};

// `verdan menu` against services whose workspace files alternate between two
// revisions: the menu document (downloadmenu.json, localmenu.json) and every
// workspace file change with each switch.
TEST_F(CrashSafetyTest, MenuFilesSurviveAKilledMenuUpdate) {
  const std::string program = verdan_test::BesideTest("verdan");
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "verdan program not built at " << program;
  SampleServices services;
  ASSERT_TRUE(services.Start({}));
  const std::string home = dir_.path() + "home/";
  // The menu command reads no classification data: the industry tree alone keeps
  // the home's seeding from writing (and syncing) its four thousand node files.
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(home + "classificationdata/lfhyfl.json",
                                             Quillon::Services::SampleIndustryTree().toStyledString()));
  const std::vector<std::string> args = {program, "--home", home, "--api", services.BaseUrl(), "menu"};
  auto setRevision = [&](int revision) {
    for (const std::string& key : Quillon::Services::AllWorkspaceFileKeys())
      services.Data().SetFileRevision(key, revision);
  };
  auto completeRun = [&](int revision, Files& out, Clock::duration* took) {
    setRevision(revision);
    const auto start = Clock::now();
    Child child(args, ErrorFile());
    ASSERT_EQ(child.Finish(std::chrono::seconds(60)), 0) << ErrorText();
    if (took) *took = Clock::now() - start;
    out = Snapshot(home);
  };

  // The two complete versions, and how long a complete run takes.
  Files versionA, versionB;
  Clock::duration runTime{};
  completeRun(1, versionA, nullptr);
  completeRun(2, versionB, &runTime);
  completeRun(1, versionA, nullptr);  // back: the same bytes again
  Files again;
  completeRun(2, again, nullptr);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(again, versionB) << "two complete runs of the same revision differ";
  size_t differing = 0;
  for (const auto& f : versionA)
    if (versionB.count(f.first) && versionB.at(f.first) != f.second) ++differing;
  ASSERT_GE(differing, 3u) << "the two revisions should change the menu document and workspace files";
  ASSERT_TRUE(versionA.count("syswsp/analyst01/localmenu.json"));
  ASSERT_TRUE(versionA.count("syswsp/analyst01/downloadmenu.json"));

  // The configuration file is rewritten by every run: the web domain goes back to
  // the default when the menu model is made and to the menu's domain when its reply
  // has come. A kill in between leaves that complete state, which every run passes.
  auto withDefaultDomain = [&](const Files& version) {
    Files out = version;
    std::string& ini = out.at(kConfigFile);
    const std::string domain = "Web = " + services.BaseUrl().substr(strlen("http://"));
    size_t at = ini.find(domain);
    EXPECT_NE(at, std::string::npos) << ini;
    if (at != std::string::npos)
      ini.replace(at, domain.size(), std::string("Web = ") + Quillon::ORB::VERDAN::Config::kDefaultWebDomain);
    return out;
  };
  ASSERT_TRUE(versionA.count(kConfigFile));
  const Files betweenA = withDefaultDomain(versionA), betweenB = withDefaultDomain(versionB);

  // Kills from early in the run (before any write) to past its usual end.
  const auto runUs = std::chrono::duration_cast<std::chrono::microseconds>(runTime);
  for (int round = 0; round < 40 && !HasFatalFailure(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int revision = round % 2 ? 2 : 1;
    const Files& next = revision == 1 ? versionA : versionB;
    setRevision(revision);
    const Files before = Snapshot(home);
    Child child(args, ErrorFile());
    ASSERT_GT(child.pid(), 0);
    std::this_thread::sleep_for(Uniform(runUs / 4, runUs * 6 / 5));
    if (child.Kill()) ++tally_.kills;
    killed_.insert(child.pid());
    const Files old = WithoutTemporaries(before, next, killed_);
    const Files& between = revision == 1 ? betweenA : betweenB;
    if (ExpectCompleteVersions(before, Snapshot(home), {&old, &next, &between}, killed_, child.pid()) > 0)
      ++tally_.midWrite;

    // Restart: the program runs from what the kill left, removes the killed
    // writers' temporaries and completes the version.
    Child restart(args, ErrorFile());
    ASSERT_EQ(restart.Finish(std::chrono::seconds(60)), 0) << ErrorText();
    EXPECT_EQ(Snapshot(home), next);
  }
}

// The quote context as saved at unload (GlobalHQData::Save), the current
// security alternating between two of the same market and kind.
TEST_F(CrashSafetyTest, QuoteContextSurvivesAKilledSave) {
  const std::string writer = verdan_test::BesideTest("reliability_writer");
  ASSERT_EQ(access(writer.c_str(), X_OK), 0) << "reliability_writer not built at " << writer;
  const std::string home = dir_.path() + "quotes/";
  Files a, b;
  for (auto [symbols, out] : {std::make_pair(std::vector<std::string>{"600519.sh", "601318.sh"}, &a),
                              std::make_pair(std::vector<std::string>{"601318.sh", "600519.sh"}, &b)}) {
    Child child({writer, "quotes", home, symbols[0], symbols[1], "--once"}, ErrorFile());
    ASSERT_EQ(child.Finish(std::chrono::seconds(60)), 0) << ErrorText();
    *out = Snapshot(home);
  }
  ASSERT_TRUE(a.count("locache/config/verdan.config.ini"));
  ASSERT_NE(a, b);
  KillLoopingWriter({writer, "quotes", home, "600519.sh", "601318.sh"}, home, a, b, 60);
  // Restart: the saved context loads and saves again.
  Child restart({writer, "quotes", home, "601318.sh", "600519.sh", "--once"}, ErrorFile());
  ASSERT_EQ(restart.Finish(std::chrono::seconds(60)), 0) << ErrorText();
  Files versions = a;
  versions.insert(b.begin(), b.end());
  EXPECT_EQ(WithoutTemporaries(Snapshot(home), versions, killed_), b);
  EXPECT_GT(tally_.midWrite, 0) << "no kill landed inside a save";
}

// The refresh of an industry node (NaviTreeItem::UpdateData), alternating between
// two file storages that serve the node at two revisions.
TEST_F(CrashSafetyTest, NodeSecuritiesFileSurvivesAKilledRefresh) {
  const std::string writer = verdan_test::BesideTest("reliability_writer");
  ASSERT_EQ(access(writer.c_str(), X_OK), 0) << "reliability_writer not built at " << writer;
  const std::string code = Quillon::Services::SampleIndustryCodes().front();
  SampleServices storageA, storageB;
  ASSERT_TRUE(storageA.Start({}));
  ASSERT_TRUE(storageB.Start({}));
  storageA.Data().SetFileRevision("newblock/" + code, 1);
  storageB.Data().SetFileRevision("newblock/" + code, 2);
  const std::string home = dir_.path() + "nodes/";
  Files a, b;
  for (auto [first, second, out] : {std::make_tuple(storageA.BaseUrl(), storageB.BaseUrl(), &a),
                                    std::make_tuple(storageB.BaseUrl(), storageA.BaseUrl(), &b)}) {
    Child child({writer, "newblock", home, code, first, second, "--once"}, ErrorFile());
    ASSERT_EQ(child.Finish(std::chrono::seconds(60)), 0) << ErrorText();
    *out = Snapshot(home);
  }
  const std::string file = "classificationdata/" + code + ".json";
  ASSERT_TRUE(a.count(file));
  ASSERT_NE(a.at(file), b.at(file)) << "the two revisions should give two node files";
  KillLoopingWriter({writer, "newblock", home, code, storageA.BaseUrl(), storageB.BaseUrl()}, home, a, b, 60);
  Child restart({writer, "newblock", home, code, storageA.BaseUrl(), storageB.BaseUrl(), "--once"}, ErrorFile());
  ASSERT_EQ(restart.Finish(std::chrono::seconds(60)), 0) << ErrorText();
  Files versions = a;
  versions.insert(b.begin(), b.end());
  EXPECT_EQ(WithoutTemporaries(Snapshot(home), versions, killed_), a);
}

}  // namespace
