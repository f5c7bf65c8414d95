// The verdan program's command line as a new user meets it: help on standard
// output with exit 0, mistakes on standard error with exit 2 in one wording,
// nothing on standard output but what was asked for.
#include <gtest/gtest.h>

#include <json/json.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "services/SampleServices.h"
#include "support/ProgramRun.h"
#include "support/net_Services.h"
#include "support/TestHome.h"

namespace {

using verdan_test::ProgramResult;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(verdan_test::VerdanProgramPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "not built: " << verdan_test::VerdanProgramPath();
  }
  ProgramResult Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return verdan_test::RunProgram(verdan_test::VerdanProgramPath(), args, "", env, dir_.path() + "stderr.txt");
  }
  verdan_test::TempDir dir_;
};

const char* const kCommands[] = {"analysis", "block", "competition", "init", "keys",   "logon", "menu",
                                 "open",     "plans", "report",      "run",  "search", "tree"};

TEST_F(CommandLineTest, EveryCommandHasItsOwnHelpOnStandardOutput) {
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    ProgramResult byFlag = Run({command, "--help"});
    EXPECT_EQ(0, byFlag.status) << byFlag.err;
    EXPECT_NE(std::string::npos, byFlag.out.find(std::string("Usage: verdan ") + command)) << byFlag.out;
    EXPECT_EQ("", byFlag.err);
    ProgramResult byCommand = Run({"help", command});
    EXPECT_EQ(0, byCommand.status);
    EXPECT_EQ(byFlag.out, byCommand.out);
  }
}

TEST_F(CommandLineTest, ProgramHelpListsEveryCommandAndVersionPrints) {
  ProgramResult help = Run({"--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_EQ("", help.err);
  EXPECT_NE(std::string::npos, help.out.find("Usage: verdan [OPTIONS] COMMAND [ARGS...]"));
  for (const char* command : kCommands)
    EXPECT_NE(std::string::npos, help.out.find(std::string("\n  ") + command + " ")) << command;
  EXPECT_EQ(help.out, Run({"help"}).out);

  ProgramResult version = Run({"--version"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ(0u, version.out.rfind("verdan ", 0)) << version.out;
}

// Mistakes are caught before anything starts: exit 2, one line naming the
// mistake, a pointer to the help, and nothing on standard output.
TEST_F(CommandLineTest, MistakesAreNamedOnStandardError) {
  struct Case {
    std::vector<std::string> args;
    std::string message;  // first line of standard error
  };
  const Case cases[] = {
      {{"report", "--securities", "600000.sh", "--index", "G", "--filter"}, "verdan report: --filter needs a value"},
      {{"report", "--block", "岚峰行业分类-沪深"}, "verdan report: --block needs 2 values"},
      {{"report", "--securities", "600000.sh", "--index", "G", "--bogus"},
       "verdan report: unexpected argument --bogus"},
      {{"report", "--securities", "600000.sh"}, "verdan report: --index GUID[,GUID...] or --plan NAME is required"},
      {{"analysis", "--page"}, "verdan analysis: --page needs a value"},
      {{"competition", "--html", "x.html"}, "verdan competition: --block is required"},
      {{"plans"}, "verdan plans: action is required"},
      {{"plans", "rename", "x"}, "verdan plans: unknown action rename"},
      {{"search", "--pick", "many", "银行"}, "verdan search: --pick wants a number from 0 to 15, got \"many\""},
      {{"keys"}, "verdan keys: text is required"},
      {{"block", "岚峰行业分类-沪深"}, "verdan block: node is required"},
      {{"logon", "kind=2"}, "verdan logon: unknown argument kind=2 (type=N expected)"},
      {{"--home"}, "verdan: --home needs a value"},
      {{"--bogus", "init"}, "verdan: unknown option --bogus"},
      {{"frobnicate"}, "verdan: unknown command frobnicate"},
      {{"help", "frobnicate"}, "verdan help: unknown command frobnicate"},
      {{}, "verdan: a command is needed"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ProgramResult r = Run(c.args);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.message, r.err.substr(0, r.err.find('\n')));
  }
}

TEST_F(CommandLineTest, HomeComesFromVerdanHome) {
  std::string home = dir_.path() + "from-env/";
  ProgramResult r = Run({"init"}, {{"VERDAN_HOME", home}});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("home " + home + " ready\n", r.out);
  EXPECT_EQ(0u, r.err.find("verdan: setting up a new home in " + home + " (")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("verdan: home ready in ")) << r.err;
  EXPECT_EQ(0, access((home + "config/securities.csv").c_str(), R_OK));
  // --home still wins over the environment.
  std::string other = dir_.path() + "from-option/";
  r = Run({"--home", other, "init"}, {{"VERDAN_HOME", home}});
  EXPECT_EQ("home " + other + " ready\n", r.out);
}

// Commands run against one sample services instance and one home. In the
// reports, the indicator has parameters and none are given: the dialog asks on
// standard error and what standard input holds decides.
class CommandOnServicesTest : public CommandLineTest {
 protected:
  static void SetUpTestSuite() {
    services_ = Quillon::Testing::NetStartServices().release();
    home_ = new verdan_test::TempDir;
  }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
    delete home_;
    home_ = nullptr;
  }
  ProgramResult Verdan(const std::vector<std::string>& commandLine) {
    std::vector<std::string> args{"--home", home_->path(), "--api", services_->BaseUrl()};
    args.insert(args.end(), commandLine.begin(), commandLine.end());
    return verdan_test::RunProgram(verdan_test::VerdanProgramPath(), args, "", {}, dir_.path() + "stderr.txt");
  }
  ProgramResult Report(const std::string& input, bool noInput = false) {
    std::vector<std::string> args{"--home", home_->path(), "--api", services_->BaseUrl()};
    if (noInput) args.push_back("--no-input");
    for (const char* a : {"report", "--securities", "600000.sh,600519.sh", "--index", kRevenue}) args.push_back(a);
    return verdan_test::RunProgram(verdan_test::VerdanProgramPath(), args, input, {}, dir_.path() + "stderr.txt");
  }
  static constexpr const char* kRevenue = "B740544A-33EE-361E-D218-715FCD6F7241";  // 营业收入
  static Quillon::Services::SampleServices* services_;
  static verdan_test::TempDir* home_;
};
Quillon::Services::SampleServices* CommandOnServicesTest::services_ = nullptr;
verdan_test::TempDir* CommandOnServicesTest::home_ = nullptr;

TEST_F(CommandOnServicesTest, NoAnswerTakesTheDefaultsAndSaysWhich) {
  ProgramResult r = Report("");
  ASSERT_EQ(0, r.status) << r.err;
  // Standard output holds the table and nothing else: no prompt, no progress bar.
  EXPECT_EQ(0u, r.out.rfind("证券代码", 0)) << r.out;
  EXPECT_EQ(3u, (size_t)std::count(r.out.begin(), r.out.end(), '\n')) << r.out;
  EXPECT_NE(std::string::npos,
            r.err.find("no answer on standard input: \"参数面板-营业收入\" takes its defaults\n  年份 = "))
      << r.err;
  EXPECT_EQ(std::string::npos, r.err.find("100%")) << "a progress bar where nobody watches";
}

TEST_F(CommandOnServicesTest, CancelledOrForbiddenDialogDownloadsNothing) {
  ProgramResult cancelled = Report("esc\n");
  EXPECT_EQ(1, cancelled.status);
  EXPECT_EQ("", cancelled.out);
  EXPECT_NE(std::string::npos,
            cancelled.err.find("the parameter dialog of 营业收入 was cancelled; nothing was downloaded"))
      << cancelled.err;

  ProgramResult refused = Report("", true);
  EXPECT_EQ(2, refused.status);
  EXPECT_EQ("", refused.out);
  EXPECT_NE(std::string::npos, refused.err.find("--no-input forbids the dialog")) << refused.err;
  EXPECT_NE(std::string::npos, refused.err.find(std::string("--param ") + kRevenue + ":rdate=VALUE")) << refused.err;
  EXPECT_EQ(std::string::npos, refused.err.find("== 参数面板")) << "the dialog was shown";
}

TEST_F(CommandOnServicesTest, RawCsvHasTheStoredValues) {
  const std::vector<std::string> report{"report", "--securities", "600000.sh,600519.sh", "--index", kRevenue, "--csv"};
  ProgramResult shown = Verdan(report);
  std::vector<std::string> rawArgs = report;
  rawArgs.push_back("--raw");
  ProgramResult raw = Verdan(rawArgs);
  ASSERT_EQ(0, shown.status) << shown.err;
  ASSERT_EQ(0, raw.status) << raw.err;
  // The formatted text groups digits ("141,736,494,774.41", quoted in CSV); the raw one does not.
  std::string ungrouped = shown.out;
  ungrouped.erase(std::remove(ungrouped.begin(), ungrouped.end(), '"'), ungrouped.end());
  size_t header = ungrouped.find('\n') + 1;
  std::string body = ungrouped.substr(header);
  for (size_t p = 0; (p = body.find(',', p)) != std::string::npos;)
    if (p > 0 && isdigit((unsigned char)body[p - 1]) && isdigit((unsigned char)body[p + 1]))
      body.erase(p, 1);
    else
      ++p;
  EXPECT_EQ(ungrouped.substr(0, header) + body, raw.out);
  EXPECT_EQ(std::string::npos, raw.out.find("--")) << raw.out;
}

Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors << "\n" << text;
  return v;
}

TEST_F(CommandOnServicesTest, TreeBlockAndSearchPrintJsonForScripts) {
  ProgramResult names = Verdan({"tree", "--json"});
  ASSERT_EQ(0, names.status) << names.err;
  Json::Value list = ParseJson(names.out);
  ASSERT_TRUE(list.isArray() && list.size() > 0) << names.out;
  EXPECT_EQ("岚峰行业分类", list[0]["name"].asString());
  EXPECT_GT(list[0]["nodes"].asInt(), 0);

  ProgramResult tree = Verdan({"tree", "岚峰行业分类-沪深", "--json"});
  ASSERT_EQ(0, tree.status) << tree.err;
  Json::Value roots = ParseJson(tree.out);
  ASSERT_TRUE(roots.isArray() && roots.size() == 1) << tree.out;
  EXPECT_EQ("银行", roots[0]["children"][0]["label"].asString()) << tree.out;

  ProgramResult search = Verdan({"search", "银行", "--json"});
  ASSERT_EQ(0, search.status) << search.err;
  Json::Value found = ParseJson(search.out);
  ASSERT_TRUE(found.isArray() && found.size() > 0) << search.out;
  EXPECT_EQ(1, found[0]["number"].asInt());
  EXPECT_NE(std::string::npos, found[0]["name"].asString().find("银行")) << search.out;

  ProgramResult plans = Verdan({"plans", "list", "--json"});
  ASSERT_EQ(0, plans.status) << plans.err;
  EXPECT_TRUE(ParseJson(plans.out).isArray()) << plans.out;

  ProgramResult block = Verdan({"block", "岚峰行业分类-沪深", "城商行", "--json"});
  ASSERT_EQ(0, block.status) << block.err;
  Json::Value b = ParseJson(block.out);
  EXPECT_EQ("城商行", b["name"].asString());
  ASSERT_GT(b["securities"].size(), 0u) << block.out;
  EXPECT_FALSE(b["securities"][0]["code"].asString().empty());
}

// Names a user has to know are listed where they are needed.
TEST_F(CommandOnServicesTest, TreeListsClassificationsAndMissesListWhatExists) {
  ProgramResult names = Verdan({"tree"});
  ASSERT_EQ(0, names.status) << names.err;
  EXPECT_EQ(0u, names.out.rfind("岚峰行业分类\t", 0)) << names.out;
  EXPECT_NE(std::string::npos, names.out.find("\n岚峰行业分类-沪深\t")) << names.out;
  EXPECT_NE(std::string::npos, names.out.find("\n标签分类\t")) << names.out;

  ProgramResult miss = Verdan({"tree", "岚峰行业分类-沪深|岚峰"});
  EXPECT_EQ(1, miss.status);
  EXPECT_EQ("", miss.out);
  EXPECT_NE(std::string::npos,
            miss.err.find("verdan tree: no classification \"岚峰\"; the classifications are:\n  岚峰行业分类 ("))
      << miss.err;

  ProgramResult block = Verdan({"block", "岚峰行业分类-沪深", "没有这个行业"});
  EXPECT_EQ(1, block.status);
  EXPECT_EQ("", block.out);
  EXPECT_NE(std::string::npos,
            block.err.find("no node \"没有这个行业\" in \"岚峰行业分类-沪深\"; its top nodes are:\n"))
      << block.err;
  EXPECT_NE(std::string::npos, block.err.find("\n    银行\n")) << block.err;

  ProgramResult unknown = Verdan({"block", "行业", "银行"});
  EXPECT_EQ(1, unknown.status);
  EXPECT_NE(std::string::npos, unknown.err.find("no classification \"行业\"; the classifications are:")) << unknown.err;
}

}  // namespace
