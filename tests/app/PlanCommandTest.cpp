// The plan commands of the verdan program against one sample services instance
// shared by every run: server plans saved, listed, shown and deleted with every
// indicator's parameters and return type, and the user's own indicator sets saved
// by one report and taken by the next.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <json/json.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/NetJson.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

// The spawned program gets the test's own environment through this declaration, passed to
// posix_spawn below.
extern char** environ;

namespace {

using Quillon::Services::CatalogueIndicator;

// The program is looked for next to the test binary: the directory of /proc/self/exe plus
// "verdan". If readlink fails the result is "", so SetUp's access check fails and each test is
// skipped.
std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "";
  std::string self(buf, (size_t)n);
  return self.substr(0, self.rfind('/')) + "/verdan";
}

// status stays -1 when the pipe or the spawn fails, or when the child does not exit normally.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;  // standard error, shown with failures
};

// Runs the program with stdin from /dev/null (no dialog gets an answer) and
// returns its exit status, standard output and standard error (through errPath).
ProgramRun Verdan(const std::vector<std::string>& args, const std::string& errPath) {
  ProgramRun r;
  int fds[2];
  // Without a pipe nothing is spawned, and the caller sees status -1 with empty output.
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  // Standard error goes to a file truncated at each spawn, so err holds only this run's messages
  // and not those of earlier runs that shared the path.
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The child drops its copy of the read end; only the parent reads the pipe.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> all{ProgramPath()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings held by all, which must stay unchanged until posix_spawn returns.
  for (auto& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write end, or read below never sees end of file and the loop waits
  // forever.
  close(fds[1]);
  if (rc == 0) {
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) r.out.append(chunk, (size_t)n);
    int status = 0;
    // The wait comes after the pipe is drained: waiting first could deadlock once the child fills
    // the pipe buffer and blocks on its writes.
    waitpid(pid, &status, 0);
    // A child ended by a signal reports -1, like a failed spawn.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(fds[0]);
  std::ifstream err(errPath);
  r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return r;
}

// Splits on '\n' without keeping it. A final newline adds no empty entry: "a\n\nb\n" gives {"a",
// "", "b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// A value the sample services take for a parameter type.
std::string ValueFor(int type) { return type == 1 ? "20191231" : type == 3 ? "2019" : "1"; }

class PlanCommandTest : public ::testing::Test {
 protected:
  // The services live for the whole suite. release hands the object to a raw static pointer, which
  // TearDownTestSuite deletes.
  static void SetUpTestSuite() {
    services_ = Quillon::Testing::NetStartServices().release();
    ASSERT_TRUE(services_->IsRunning());
    home_ = new verdan_test::TempDir;  // one installation for the suite: seeding it is slow
  }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
    delete home_;
    home_ = nullptr;
  }
  // Each test is skipped rather than failed when the program is not built or not executable.
  void SetUp() override {
    if (access(ProgramPath().c_str(), X_OK) != 0) GTEST_SKIP() << "not built: " << ProgramPath();
  }

  // --home and --api go first, so every run uses the suite's single installation and services. The
  // stderr file sits in that home and is rewritten by each run.
  ProgramRun Verdan(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home_->path(), "--api", services_->BaseUrl()});
    return ::Verdan(args, home_->path() + "stderr.txt");
  }

  // Indicators of the 沪深 section, one per return type, each with parameters
  // besides "scode".
  static std::vector<const CatalogueIndicator*> PickIndicators() {
    const auto& cat = Quillon::Services::IndexCatalogueFor(services_->Data());
    std::vector<const CatalogueIndicator*> out;
    std::set<std::string> types;
    for (const auto& ind : cat.indicators) {
      // at throws for a first folder with no section entry. The return-type check comes before the
      // parameter count, so an indicator with too few parameters does not claim its type, and a
      // later one of that type can still be picked.
      if (cat.sectionOf.at(ind.folderPath.front()) != 1 || types.count(ind.returntype)) continue;
      size_t real = 0;
      for (const auto& p : ind.params) real += p.paramname != "scode";
      // Requires at least two parameters other than "scode". For example, parameters {scode, year,
      // period} count as 2 and qualify, while {scode, year} does not.
      if (real < 2) continue;
      types.insert(ind.returntype);
      out.push_back(&ind);
    }
    return out;
  }

  // "--index G,G --param G:NAME=VALUE ..." for the indicators, every parameter given.
  static std::vector<std::string> IndicatorArgs(const std::vector<const CatalogueIndicator*>& indicators) {
    // For G1 with {scode, a (type 3)} and G2 with {b (type 1)} the result is {"--index", "G1,G2",
    // "--param", "G1:a=2019", "--param", "G2:b=20191231"}.
    std::string guids;
    std::vector<std::string> params;
    for (const auto* ind : indicators) {
      guids += (guids.empty() ? "" : ",") + ind->guid;
      for (const auto& p : ind->params)
        if (p.paramname != "scode")
          params.insert(params.end(), {"--param", ind->guid + ":" + p.paramname + "=" + ValueFor(p.type)});
    }
    std::vector<std::string> args{"--index", guids};
    args.insert(args.end(), params.begin(), params.end());
    return args;
  }

  // Shared by every test, so plans and sets saved by one test stay on the services for the others.
  static Quillon::Services::SampleServices* services_;
  static verdan_test::TempDir* home_;
};
Quillon::Services::SampleServices* PlanCommandTest::services_ = nullptr;
verdan_test::TempDir* PlanCommandTest::home_ = nullptr;

TEST_F(PlanCommandTest, ServerPlanSavedListedShownAndDeletedKeepsEveryIndicator) {
  const auto indicators = PickIndicators();
  ASSERT_GE(indicators.size(), 3u);
  // The name carries a space, double quotes and a comma. List, show and delete must all give it
  // back exactly as saved.
  const std::string name = "方案 \"A\",1";
  std::vector<std::string> save{"plans", "save", name, "--securities", "600000.sh,000001.sz,600519.sh"};
  for (const auto& a : IndicatorArgs(indicators)) save.push_back(a);
  ProgramRun saved = Verdan(save);
  ASSERT_EQ(saved.status, 0) << saved.err;
  // A second plan lets the checks after deletion prove that only the named plan went away.
  std::vector<std::string> other{"plans", "save", "其他", "--securities", "000001.sz"};
  for (const auto& a : IndicatorArgs({indicators[0]})) other.push_back(a);
  ProgramRun otherSaved = Verdan(other);
  ASSERT_EQ(otherSaved.status, 0) << otherSaved.err;

  ProgramRun list = Verdan({"plans", "list"});
  ASSERT_EQ(list.status, 0) << list.err;
  std::vector<std::string> names = Lines(list.out);
  // The name must appear as a whole line of the list.
  EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << list.out;

  ProgramRun show = Verdan({"plans", "show", name, "--json"});
  ASSERT_EQ(show.status, 0) << show.err;
  Json::Value plan;
  ASSERT_TRUE(Json::Reader().parse(show.out, plan)) << show.out;
  EXPECT_EQ(plan["name"].asString(), name);
  ASSERT_EQ(plan["scode"].size(), 3u);
  EXPECT_EQ(plan["scode"][2].asString(), "600519.sh");
  // Entries are compared by position, so the plan must keep the indicators in the order given to
  // --index.
  ASSERT_EQ(plan["index"].size(), indicators.size());
  for (Json::ArrayIndex i = 0; i < plan["index"].size(); ++i) {
    const Json::Value& got = plan["index"][i];
    const CatalogueIndicator& want = *indicators[i];
    SCOPED_TRACE(want.guid);
    EXPECT_EQ(got["guid"].asString(), want.guid);
    EXPECT_EQ(got["indexname"].asString(), want.name);
    EXPECT_EQ(got["rettype"].asString(), want.returntype);  // every indicator, not only the first
    // Both sides are built in catalogue parameter order with the type as a decimal string. Whole
    // vectors are compared, so order, count, value and display name must all match.
    std::vector<std::vector<std::string>> wantQuery, gotQuery;
    for (const auto& p : want.params)
      if (p.paramname != "scode")
        wantQuery.push_back({p.paramname, ValueFor(p.type), std::to_string(p.type), p.displayname});
    for (const auto& q : got["query"])
      gotQuery.push_back({q["field"].asString(), q["value"].asString(), std::to_string(q["type"].asInt()),
                          q["displayname"].asString()});
    EXPECT_EQ(gotQuery, wantQuery);
  }

  ProgramRun readable = Verdan({"plans", "show", name});
  ASSERT_EQ(readable.status, 0);
  EXPECT_EQ(Lines(readable.out)[0], "plan " + name);
  EXPECT_EQ(Lines(readable.out)[1], "securities 600000.sh,000001.sz,600519.sh");

  ProgramRun deleted = Verdan({"plans", "delete", name});
  EXPECT_EQ(deleted.status, 0);
  EXPECT_EQ(deleted.out, "deleted " + name + "\n");
  names = Lines(Verdan({"plans", "list"}).out);
  EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "其他"), names.end());
  // Missing plans give exit status 1, which is kept apart from the 2 used for malformed command
  // lines.
  EXPECT_EQ(Verdan({"plans", "show", name}).status, 1);
  EXPECT_EQ(Verdan({"plans", "delete", name}).status, 1);
}

TEST_F(PlanCommandTest, OwnIndicatorSetSavedByOneReportIsTakenByTheNext) {
  const auto indicators = PickIndicators();
  ASSERT_GE(indicators.size(), 3u);
  std::vector<std::string> first{"report", "--securities", "600000.sh,000001.sz", "--save-plan", "我的指标", "--csv"};
  for (const auto& a : IndicatorArgs(indicators)) first.push_back(a);
  ProgramRun a = Verdan(first);
  ASSERT_EQ(a.status, 0) << a.err;

  // The stored set keeps every indicator's return type and parameter values.
  std::string body;
  // The stored set is read straight from the services' getPlan endpoint for analyst01, not through
  // the program.
  ASSERT_NE(HttpDownload("POST", "Content-Type: application/json", "{\"userid\":\"analyst01\"}",
                         services_->BaseUrl() + "/sx-api/API/getPlan", body, 1),
            0);
  Json::Value reply;
  ASSERT_TRUE(Json::Reader().parse(body, reply));
  const Json::Value* set = nullptr;
  for (const auto& s : reply["myindex"])
    if (s["name"].asString() == "我的指标") set = &s;
  ASSERT_NE(set, nullptr) << body;
  // The report named no --market, so the set is expected under 沪深.
  EXPECT_EQ((*set)["market"].asString(), "沪深");
  ASSERT_EQ((*set)["index"].size(), indicators.size());
  for (Json::ArrayIndex i = 0; i < indicators.size(); ++i) {
    const Json::Value& got = (*set)["index"][i];
    SCOPED_TRACE(indicators[i]->guid);
    EXPECT_EQ(got["guid"].asString(), indicators[i]->guid);
    EXPECT_EQ(got["returntype"].asString(), indicators[i]->returntype);
    // Maps compare the query by field name, so here the order of the query entries is not checked.
    std::map<std::string, std::string> want, have;
    for (const auto& p : indicators[i]->params)
      if (p.paramname != "scode") want[p.paramname] = ValueFor(p.type);
    for (const auto& q : got["query"]) have[q["field"].asString()] = q["value"].asString();
    EXPECT_EQ(have, want);
  }

  // A report from the set alone shows the same table.
  ProgramRun b = Verdan({"report", "--securities", "600000.sh,000001.sz", "--plan", "我的指标", "--csv"});
  // The second report names only the set, with no --index.
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
  // Two securities give three lines.
  EXPECT_EQ(Lines(b.out).size(), 3u);

  // Saving again under the name replaces the set rather than failing.
  ProgramRun again = Verdan(first);
  // A second save under the same name must succeed and give the same table.
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, a.out);

  // Sets belong to their market.
  EXPECT_EQ(Verdan({"report", "--market", "港股", "--securities", "600000.sh", "--plan", "我的指标"}).status, 2);
  // An unknown set name gives status 2 as well, like a set asked for in the wrong market.
  EXPECT_EQ(Verdan({"report", "--securities", "600000.sh", "--plan", "没有的"}).status, 2);
}

TEST_F(PlanCommandTest, MalformedCommandLinesExitTwoWithoutTouchingThePlans) {
  // Each case lacks a required part or adds a word that does not belong. Examples are save with no
  // --index, save with no --securities, show given --index, and an empty --save-plan name.
  const std::vector<std::vector<std::string>> cases = {
      {"plans"},
      {"plans", "rename", "a"},
      {"plans", "show"},
      {"plans", "delete"},
      {"plans", "list", "extra"},
      {"plans", "save", "a", "--securities", "600000.sh"},
      {"plans", "save", "a", "--index", "G"},
      {"plans", "show", "a", "--index", "G"},
      {"plans", "save", "a", "--securities"},
      {"report", "--securities", "600000.sh", "--plan"},
      {"report", "--securities", "600000.sh", "--save-plan", ""},
  };
  // The log is cleared first, so only the requests made by these runs are checked below.
  services_->ClearAccessLog();
  for (const auto& c : cases) {
    std::string line;
    for (const auto& w : c) line += w + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Verdan(c).status, 2);
  }
  // No request path containing "Plan" (getPlan among them) may reach the services. Every malformed
  // line must be rejected before any plan endpoint is called.
  for (const auto& r : services_->AccessLog()) EXPECT_EQ(r.path.find("Plan"), std::string::npos) << r.path;
}

}  // namespace
