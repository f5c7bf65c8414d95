// The `verdan` program as a careless user and a failing service meet it: homes and
// accounts that would write where they do not belong, output targets that are not
// files, downloads that fail, two writers of one profile. Each case checks the exit
// status, the message, and that what was there before is intact.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <json/json.h>

#include "host/OutputFile.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "support/ChildProgram.h"
#include "support/TestHome.h"

namespace {

using Quillon::Services::SampleServices;
using verdan_test::ChildProgram;

// 营业收入 (as reported) of the 沪深 section of the sample catalogue.
std::string RevenueGuid() {
  static const std::string guid = [] {
    Quillon::Services::SampleData data(Quillon::Services::ServicesOptions().seed);
    const auto& catalogue = Quillon::Services::IndexCatalogueFor(data);
    for (const auto& ind : catalogue.indicators)
      if (ind.name == "营业收入" && ind.view == 0 && !ind.folderPath.empty() &&
          catalogue.sectionOf.count(ind.folderPath[0]) && catalogue.sectionOf.at(ind.folderPath[0]) == 1)
        return ind.guid;
    return std::string("no 营业收入 in the sample catalogue");
  }();
  return guid;
}
constexpr const char* kReportPath = "/ehr-interface/Test/PostTestApi";

// A seeded installation, made once per build folder (seeding writes some 4000 files,
// each flushed to disk) and copied for each test process.
std::string SeededTemplate() {
  const std::string templ = verdan_test::BesideTest("careless-user-home/");
  const int lock = open(verdan_test::BesideTest("careless-user-home.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock >= 0) flock(lock, LOCK_EX);
  if (!Quillon::Path::Exists(templ + "seeded")) {
    ChildProgram init(verdan_test::BesideTest("verdan"), {"--home", templ, "init"},
                      templ.substr(0, templ.size() - 1) + ".err");
    if (init.Wait(std::chrono::seconds(300)).status == 0) Quillon::Path::WriteFileAtomic(templ + "seeded", "");
  }
  if (lock >= 0) close(lock);
  return templ;
}

class CarelessUserTest : public ::testing::Test {
 protected:
  // One installation for the suite, copied from the seeded one.
  static void SetUpTestSuite() {
    shared_ = new verdan_test::TempDir();
    std::error_code ec;
    std::filesystem::copy(SeededTemplate(), Home(), std::filesystem::copy_options::recursive, ec);
  }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  ChildProgram::Result Verdan(const std::vector<std::string>& args, int seconds = 120) {
    ChildProgram p(verdan_test::BesideTest("verdan"), args, dir_.path() + "stderr.txt");
    return p.Wait(std::chrono::seconds(seconds));
  }
  static std::string Home() { return shared_->path() + "home/"; }
  static std::string Read(const std::string& path) {
    std::string s;
    Quillon::Path::ReadFile(path, s);
    return s;
  }
  verdan_test::TempDir dir_;
  static verdan_test::TempDir* shared_;
};

verdan_test::TempDir* CarelessUserTest::shared_ = nullptr;

struct RefusedArgs {
  const char* name;
  std::vector<std::string> args;  // "<dir>" stands for the test's folder
  std::string message;
};

// Homes and accounts that would make the program write where it does not belong:
// refused before anything is written.
TEST_F(CarelessUserTest, UnsafeHomesAndAccountsAreRefused) {
  const std::vector<RefusedArgs> rows = {
      {"emptyHome", {"--home", "", "logon"}, "--home \"\" refused: the home folder is empty"},
      {"rootHome", {"--home", "/", "logon"}, "may not be the root of the file system"},
      {"rootByDots", {"--home", "/tmp/../", "logon"}, "may not be the root of the file system"},
      {"accountClimbsOut", {"--home", "<dir>home", "--user", "../../X", "logon"}, "--user \"../../X\" refused"},
      {"accountWithSlash", {"--home", "<dir>home", "--user", "a/b", "logon"}, "--user \"a/b\" refused"},
      {"hiddenAccount", {"--home", "<dir>home", "--user", ".x", "logon"}, "--user \".x\" refused"},
      {"accountWithLineBreak", {"--home", "<dir>home", "--user", "a\nb", "logon"}, "refused"},
      {"accountTooLong", {"--home", "<dir>home", "--user", std::string(65, 'a'), "logon"}, "refused"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args;
    for (std::string a : row.args) {
      if (a.compare(0, 5, "<dir>") == 0) a = dir_.path() + a.substr(5);
      args.push_back(a);
    }
    const auto r = Verdan(args, 30);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_FALSE(Quillon::Path::Exists(dir_.path() + "home")) << "the home was seeded";
    EXPECT_FALSE(Quillon::Path::Exists(dir_.path() + "X"));
  }
  EXPECT_FALSE(Quillon::Path::Exists("/syswsp"));
}

// An output target that is not a regular file is refused with its kind, and left as
// it was; a symbolic link is not followed.
TEST_F(CarelessUserTest, OutputTargetsThatAreNoFilesAreRefused) {
  const std::string d = dir_.path();
  ASSERT_EQ(mkfifo((d + "fifo").c_str(), 0644), 0);
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(d + "kept.txt", "kept"));
  ASSERT_EQ(symlink((d + "kept.txt").c_str(), (d + "link").c_str()), 0);
  ASSERT_TRUE(Quillon::Path::CreateDirectories(d + "folder"));
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sockPath = d + "sock";
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strncpy(addr.sun_path, sockPath.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  struct Target {
    std::string path, kind;
  };
  const std::vector<Target> targets = {{d + "fifo", "is a FIFO"},
                                       {d + "link", "is a symbolic link"},
                                       {"/dev/null", "is a device"},
                                       {d + "folder", "is a directory"},
                                       {sockPath, "is a socket"}};
  for (const auto& t : targets) {
    const std::vector<std::vector<std::string>> commands = {
        {"report", "--securities", "600000.sh", "--index", RevenueGuid(), "--export", t.path},
        {"analysis", "--page", "估值分析", "--securities", "600000.sh", "--png", t.path},
        {"competition", "--block", "申万行业", "银行", "--html", t.path},
    };
    for (const auto& c : commands) {
      SCOPED_TRACE(c[0] + " -> " + t.path);
      std::vector<std::string> args{"--home", Home()};
      args.insert(args.end(), c.begin(), c.end());
      const auto r = Verdan(args, 60);
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_NE(r.err.find(t.kind), std::string::npos) << r.err;
    }
  }
  struct stat st {};
  EXPECT_TRUE(lstat((d + "fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
  EXPECT_TRUE(lstat((d + "link").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(d + "kept.txt"), "kept");
  EXPECT_TRUE(lstat((d + "folder").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  close(sock);
}

// A report whose requests all failed says how many and why, exits non-zero and
// leaves the earlier workbook as it was; a report that works writes it.
TEST_F(CarelessUserTest, FailedReportTellsAndKeepsTheEarlierExport) {
  SampleServices services;
  ASSERT_TRUE(services.Start({}));
  const std::string book = dir_.path() + "report.xlsx";
  const std::vector<std::string> args{"--home",
                                      Home(),
                                      "--api",
                                      services.BaseUrl(),
                                      "report",
                                      "--securities",
                                      "600000.sh,600519.sh",
                                      "--index",
                                      RevenueGuid(),
                                      "--export",
                                      book};
  auto good = Verdan(args);
  ASSERT_EQ(good.status, 0) << good.err;
  const std::string before = Read(book);
  ASSERT_FALSE(before.empty());

  Quillon::Services::Fault fault;
  fault.status = 500;
  services.SetFault(kReportPath, fault);
  auto failed = Verdan(args);
  EXPECT_EQ(failed.status, 1) << failed.err;
  EXPECT_NE(failed.err.find("1 of 1 requests failed (status code 500)"), std::string::npos) << failed.err;
  EXPECT_EQ(failed.err.find("完成"), std::string::npos) << failed.err;
  EXPECT_EQ(Read(book), before);

  // A reply later than the deadline set in the edition configuration.
  ASSERT_TRUE(
      WritePrivateProfileString("Network", "RequestDeadlineSeconds", "1", Home() + "locache/config/verdan.config.ini"));
  Quillon::Services::Fault slow;
  slow.delayMs = 4000;
  services.SetFault(kReportPath, slow);
  const auto started = std::chrono::steady_clock::now();
  auto late = Verdan(args);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(late.status, 1) << late.err;
  EXPECT_NE(late.err.find("no complete reply within 1000 ms"), std::string::npos) << late.err;
  EXPECT_EQ(Read(book), before);
  WritePrivateProfileString("Network", "RequestDeadlineSeconds", "0", Home() + "locache/config/verdan.config.ini");
}

// A legal file name of 255 bytes still saves: the temporary name beside it is short.
TEST_F(CarelessUserTest, LongestFileNameStillSaves) {
  const std::string name = dir_.path() + std::string(250, 'r') + ".xlsx";
  SampleServices services;
  ASSERT_TRUE(services.Start({}));
  auto r = Verdan({"--home", Home(), "--api", services.BaseUrl(), "report", "--securities", "600000.sh", "--index",
                   RevenueGuid(), "--export", name});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Quillon::Path::Exists(name));
}

// Temporary files of our naming left by a killed writer are removed at start-up;
// other files that look alike, and those of a live writer, stay.
TEST_F(CarelessUserTest, StaleTemporariesAreCleanedAtStartUp) {
  const std::string folder = Home() + "syswsp/analyst01/";
  ASSERT_TRUE(Quillon::Path::CreateDirectories(folder));
  const std::string stale = folder + ".~vd.999999.3.tmp";  // no such process
  const std::string live = folder + ".~vd." + std::to_string(getpid()) + ".1.tmp";
  const std::string other = folder + "notes.tmp";
  for (const auto& f : {stale, live, other}) ASSERT_TRUE(Quillon::Path::WriteFileAtomic(f, "x"));
  auto r = Verdan({"--home", Home(), "logon"}, 60);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Quillon::Path::Exists(stale));
  EXPECT_TRUE(Quillon::Path::Exists(live));
  EXPECT_TRUE(Quillon::Path::Exists(other));
  // The log is its owner's alone.
  struct stat st {};
  ASSERT_EQ(stat((Home() + "log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((Home() + "log/verdan.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Two processes writing the same profile at once: every key of both is there.
TEST_F(CarelessUserTest, TwoProfileWritersLoseNothing) {
  const std::string file = dir_.path() + "config/shared.ini";
  const int count = 150;
  ChildProgram a(verdan_test::BesideTest("profile_writer"), {file, "a", std::to_string(count)}, dir_.path() + "a.err");
  ChildProgram b(verdan_test::BesideTest("profile_writer"), {file, "b", std::to_string(count)}, dir_.path() + "b.err");
  EXPECT_EQ(a.Wait(std::chrono::seconds(120)).status, 0);
  EXPECT_EQ(b.Wait(std::chrono::seconds(120)).status, 0);
  int missing = 0;
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < count; ++i)
      if (GetPrivateProfileString("Keys", prefix + std::to_string(i), "", file) != std::to_string(i)) ++missing;
  EXPECT_EQ(missing, 0);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace

namespace {

// Text a spreadsheet would run as a formula is neutralised in --csv output, and no
// control character of a name reaches the terminal.
TEST_F(CarelessUserTest, CsvOutputCannotBeTurnedAgainstItsReader) {
  const std::string file = Home() + "config/securities.csv";
  const std::string original = Read(file);
  const std::string hostile = "=SUM(1+2)\x1b[2J\xe2\x80\xae";
  std::string changed = original;
  const size_t at = changed.find("\n600000.sh,");
  ASSERT_NE(at, std::string::npos);
  const size_t nameAt = at + std::string("\n600000.sh,").size();
  changed.replace(nameAt, changed.find(',', nameAt) - nameAt, hostile);
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(file, changed));
  SampleServices services;
  ASSERT_TRUE(services.Start({}));
  for (bool csv : {true, false}) {
    std::vector<std::string> args{"--home",       Home(),      "--api",   services.BaseUrl(), "report",
                                  "--securities", "600000.sh", "--index", RevenueGuid()};
    if (csv) args.push_back("--csv");
    auto r = Verdan(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find("\xe2\x80\xae"), std::string::npos);
    if (csv) {
      EXPECT_NE(r.out.find("\n600000.sh,'=SUM(1+2)[2J,"), std::string::npos) << r.out;
    }
  }
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(file, original));
}

}  // namespace

namespace {

// Ctrl-C (and SIGTERM) during a download: the requests in flight are cancelled and
// the program leaves within 2 s with 130, the configuration as it was; a second
// signal leaves at once.
TEST_F(CarelessUserTest, InterruptDuringADownloadLeavesWithinTwoSeconds) {
  SampleServices services;
  ASSERT_TRUE(services.Start({}));
  ASSERT_EQ(Verdan({"--home", Home(), "--api", services.BaseUrl(), "logon"}, 60).status, 0);
  const std::string config = Home() + "locache/config/verdan.config.ini";
  const std::string configBefore = Read(config);
  ASSERT_FALSE(configBefore.empty());
  Quillon::Services::Fault stall;
  stall.delayMs = 60000;  // the report service holds its replies for a minute
  services.SetFault(kReportPath, stall);

  for (int signals : {1, 2}) {
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::to_string(signals) + " x " + strsignal(sig));
      services.ClearAccessLog();
      ChildProgram p(verdan_test::BesideTest("verdan"),
                     {"--home", Home(), "--api", services.BaseUrl(), "report", "--securities", "600000.sh,600519.sh",
                      "--index", RevenueGuid()},
                     dir_.path() + "stderr.txt");
      // The download has started when the report service saw its request.
      auto asked = [&] {
        for (const auto& a : services.AccessLog())
          if (a.path == kReportPath) return true;
        return false;
      };
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!asked() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(asked());
      const auto started = std::chrono::steady_clock::now();
      for (int k = 0; k < signals; ++k) p.Signal(sig);
      const auto r = p.Wait(std::chrono::seconds(20));
      const auto took = std::chrono::steady_clock::now() - started;
      EXPECT_LT(took, std::chrono::milliseconds(2500));
      EXPECT_EQ(r.status, 130) << r.err;
      EXPECT_NE(r.err.find("interrupted"), std::string::npos) << r.err;
      EXPECT_EQ(Read(config), configBefore);
    }
  }
}

}  // namespace

namespace {

// Ctrl-C and SIGTERM in the session (`verdan run`, its commands read from a script
// that stays open, as a terminal's input does): the session leaves as on quit, the
// quote context saved, within 2 s, also while a download of the session hangs on
// the server; a second signal leaves at once. The configuration is intact.
TEST_F(CarelessUserTest, SessionLeavesOnAStopSignalAsOnQuit) {
  SampleServices services;
  ASSERT_TRUE(services.Start({}));
  const std::string config = Home() + "locache/config/verdan.config.ini";
  struct Case {
    const char* name;
    std::vector<int> signals;  // sent one after the other
    bool stalledDownload;      // they come while the analysis download hangs
  } cases[] = {
      {"SIGTERM at the prompt", {SIGTERM}, false},
      {"Ctrl-C at the prompt", {SIGINT}, false},
      {"SIGTERM during a download", {SIGTERM}, true},
      // Two different signals, so that the second is not merged into the pending first.
      {"SIGTERM, then Ctrl-C during a download", {SIGTERM, SIGINT}, true},
  };
  std::string saved;  // the configuration as the session saves it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services.ClearFaults();
    services.ClearAccessLog();
    const std::string script = dir_.path() + "session.fifo";
    unlink(script.c_str());
    ASSERT_EQ(mkfifo(script.c_str(), 0600), 0);
    // Held open for writing, so the session waits for its next line.
    const int writer = open(script.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ChildProgram p(verdan_test::BesideTest("verdan"),
                   {"--home", Home(), "--api", services.BaseUrl(), "run", "--script", script},
                   dir_.path() + "stderr.txt");
    ASSERT_TRUE(p.WaitForOutput("[host] main window shown", std::chrono::seconds(120))) << p.Output();
    const std::string configBefore = Read(config);
    ASSERT_FALSE(configBefore.empty());
    auto send = [&](const std::string& lines) {
      ASSERT_EQ(write(writer, lines.data(), lines.size()), (ssize_t)lines.size());
    };
    if (c.stalledDownload) {
      Quillon::Services::Fault stall;
      stall.delayMs = 60000;  // the analysis services hold their replies for a minute
      services.SetFault("/ehr-interface/API/*", stall);
      send("open 公司分析\nsecurities 600000.sh,600519.sh\n");
      auto asked = [&] {
        for (const auto& a : services.AccessLog())
          if (a.path.compare(0, 19, "/ehr-interface/API/") == 0) return true;
        return false;
      };
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!asked() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_TRUE(asked());
    } else {
      send("tab\n");
      ASSERT_TRUE(p.WaitForOutput("verdan> tab", std::chrono::seconds(30))) << p.Output();
    }
    const auto started = std::chrono::steady_clock::now();
    for (int sig : c.signals) p.Signal(sig);
    const auto r = p.Wait(std::chrono::seconds(20));
    const auto took = std::chrono::steady_clock::now() - started;
    close(writer);
    EXPECT_FALSE(r.timedOut);
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(r.status, 130) << r.err;
    if (c.signals.size() == 1) {
      // Left through the session's own leaving path, not cut off.
      EXPECT_NE(r.out.find("[host] interrupted; leaving"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("[host] quote context saved"), std::string::npos) << r.out;
      EXPECT_EQ(r.err.find("not done within"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find("interrupted again, leaving now"), std::string::npos) << r.err;
    }
    // Saved whole as on quit (the portfolio and securities written back), the same
    // each time (nothing changed them), or not touched at all.
    const std::string after = Read(config);
    EXPECT_NE(after.find("[Portfolio]"), std::string::npos) << after;
    EXPECT_NE(after.find("[Stock]"), std::string::npos) << after;
    if (!saved.empty()) {
      EXPECT_EQ(after, saved);
    }
    if (c.signals.size() > 1) {
      EXPECT_EQ(after, configBefore);
    }
    saved = after;
  }
}

}  // namespace

namespace {

// What a hostile server puts into its names: a window-title escape with a bell, a
// screen clear, a carriage return, a backspace, DEL, the C1 control CSI and a
// right-to-left override, behind a marker that shows the name was printed.
const std::string kHostileTail =
    "HOSTILE\x1b]0;pwn\x07\x1b[2J\r\b\x7f\xc2\x9b"
    "31m\xe2\x80\xae";

// The sample endpoints of these paths, with every name-like text of their replies
// carrying the hostile tail.
void SpoilNames(Json::Value& v) {
  if (v.isArray()) {
    for (Json::Value& item : v) SpoilNames(item);
  } else if (v.isObject()) {
    for (const std::string& key : v.getMemberNames()) {
      Json::Value& member = v[key];
      if (member.isString() && (key == "name" || key == "fullname" || key == "planName" || key == "index_name"))
        member = member.asString() + kHostileTail;
      else
        SpoilNames(member);
    }
  }
}

void MakeNamesHostile(SampleServices& services, const std::vector<std::string>& paths) {
  for (Quillon::Services::Endpoint e : Quillon::Services::RegisteredEndpoints()) {
    if (std::find(paths.begin(), paths.end(), e.path) == paths.end()) continue;
    const Quillon::Services::Handler original = e.handler;
    e.handler = [original](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                           Quillon::Services::ServiceContext& ctx) {
      original(rq, reply, ctx);
      SpoilNames(reply.json);
    };
    services.AddEndpoint(e);
  }
}

// The first control character of a text that a terminal would act on, or "".
// Line breaks and tabs of the program's own layout pass; JSON output escapes the
// C0 range itself and may carry DEL, the C1 range and direction marks as plain
// characters (its readers are programs).
std::string FirstControl(const std::string& text, bool json) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n' && c != '\t') || (c == 0x7F && !json))
      return Quillon::Text::Format("\\x%02X at %zu: ...%s", c, i, text.substr(i > 40 ? i - 40 : 0, 80).c_str());
    const unsigned char d = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    const unsigned char e = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
    if (!json && c == 0xC2 && d >= 0x80 && d <= 0x9F) return "a C1 control at " + std::to_string(i);
    if (!json && c == 0xE2 && ((d == 0x80 && e >= 0xAA && e <= 0xAE) || (d == 0x81 && e >= 0xA6 && e <= 0xA9)))
      return "a direction override at " + std::to_string(i);
  }
  return "";
}

// Names from a hostile server reach the terminal without their control
// characters, whichever command prints them; JSON output escapes them itself.
TEST_F(CarelessUserTest, ServerNamesReachTheTerminalWithoutControlCharacters) {
  SampleServices services;
  ASSERT_TRUE(services.Start({}));
  MakeNamesHostile(services,
                   {"/sx-api/API/sxGetMenu", "/ehr-interface/api/roadShowQuery", "/ehr-interface/sxAPI/treeList"});
  const std::string script = dir_.path() + "session.txt";
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(script, "menu\nframe\nleft\nopen 行情" + kHostileTail + "\ndocs\n"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool json;
  } cases[] = {
      {"menu", {"menu"}, false},
      {"search", {"search", "银行"}, false},
      {"search --json", {"search", "银行", "--json"}, true},
      {"indicators", {"indicators", "--folders"}, false},
      {"session", {"run", "--script", script}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--home", Home(), "--api", services.BaseUrl()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Verdan(args);
    EXPECT_FALSE(r.timedOut);
    // The hostile names were printed ...
    EXPECT_NE((r.out + r.err).find("HOSTILE"), std::string::npos) << r.out << r.err;
    // ... without a control character.
    EXPECT_EQ(FirstControl(r.out, c.json), "") << "standard output";
    EXPECT_EQ(FirstControl(r.err, c.json), "") << "standard error";
  }
}

}  // namespace
