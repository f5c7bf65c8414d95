// The verdan program's command line as a new user meets it: help on standard
// output with exit 0, mistakes on standard error with exit 2 in one wording,
// nothing on standard output but what was asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/ProgramRun.h"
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

const char* const kCommands[] = {"analysis", "block", "competition", "init", "keys", "logon", "menu",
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
      {{"report", "--securities", "600000.sh", "--index", "G", "--bogus"}, "verdan report: unexpected argument --bogus"},
      {{"report", "--securities", "600000.sh"}, "verdan report: --index GUID[,GUID...] or --plan NAME is required"},
      {{"analysis", "--page"}, "verdan analysis: --page needs a value"},
      {{"competition", "--html", "x.html"}, "verdan competition: --block is required"},
      {{"plans"}, "verdan plans: action is required"},
      {{"plans", "rename", "x"}, "verdan plans: unknown action rename"},
      {{"search", "--pick", "many", "银行"}, "verdan search: --pick wants a number from 0 to 15, got \"many\""},
      {{"tree"}, "verdan tree: names is required"},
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
  EXPECT_EQ(0, access((home + "config/securities.csv").c_str(), R_OK));
  // --home still wins over the environment.
  std::string other = dir_.path() + "from-option/";
  r = Run({"--home", other, "init"}, {{"VERDAN_HOME", home}});
  EXPECT_EQ("home " + other + " ready\n", r.out);
}

}  // namespace
