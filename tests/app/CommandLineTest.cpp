// The verdan program's command line as a new user meets it: help on standard
// output with exit 0, mistakes on standard error with exit 2 in one wording,
// nothing on standard output but what was asked for.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <json/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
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
  // Skips every test in the fixture when the program path is not an executable file, so a tree
  // where verdan was not built reports skipped tests rather than failures.
  void SetUp() override {
    if (access(verdan_test::VerdanProgramPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "not built: " << verdan_test::VerdanProgramPath();
  }
  // Runs verdan with empty standard input and only the given extra environment entries; standard
  // error is captured through a file in the fixture's temporary directory, and the result carries
  // the exit status and both output streams.
  ProgramResult Run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
    return verdan_test::RunProgram(verdan_test::VerdanProgramPath(), args, "", env, dir_.path() + "stderr.txt");
  }
  verdan_test::TempDir dir_;
};

// The fourteen commands whose help both help tests walk through; a command left out of this list
// has its help checked by neither test.
const char* const kCommands[] = {"analysis", "block", "competition", "indicators", "init", "keys",   "logon",
                                 "menu",     "open",  "plans",       "report",     "run",  "search", "tree"};

// The terminal column where each option's description starts, for the option lines
// that carry one; Chinese characters take two columns.
std::vector<size_t> DescriptionColumns(const std::string& help) {
  // Holds one width per option line that has a description, in the order the lines appear in the
  // help text.
  std::vector<size_t> columns;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // Only lines that begin with two spaces and a dash count as option lines; usage lines,
    // headings and wrapped description lines are ignored.
    if (line.rfind("  -", 0) != 0) continue;
    // The description starts after the first run of two or more spaces found from offset 2, so
    // single spaces inside the option's own syntax, as in "--market M", do not end it.
    size_t gap = line.find("  ", 2);
    if (gap == std::string::npos) continue;
    size_t start = line.find_first_not_of(' ', gap);
    if (start == std::string::npos) continue;
    // Counts terminal columns up to the description, not bytes. For a line like "  -m, --market
    // M=沪深  x", the 17 ASCII bytes before 沪 count 17, the two three-byte characters count 2 each
    // (their continuation bytes count 0), and the two spaces count 2: column 23, while the byte
    // offset is 25.
    size_t width = 0;
    for (size_t i = 0; i < start; ++i) {
      const unsigned char c = (unsigned char)line[i];
      // UTF-8 continuation bytes (0x80 to 0xBF) match neither branch and add nothing, so each
      // multi-byte character is counted once, at its lead byte, as two columns.
      if (c < 0x80)
        width += 1;
      else if (c >= 0xC0)
        width += 2;  // the lead byte of a wide character
    }
    columns.push_back(width);
  }
  return columns;
}

// For each command, `COMMAND --help` must exit 0 with the usage on standard output and nothing on
// standard error, and `help COMMAND` must print exactly the same text.
TEST_F(CommandLineTest, EveryCommandHasItsOwnHelpOnStandardOutput) {
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    ProgramResult byFlag = Run({command, "--help"});
    EXPECT_EQ(0, byFlag.status) << byFlag.err;
    EXPECT_NE(std::string::npos, byFlag.out.find(std::string("Usage: verdan ") + command)) << byFlag.out;
    EXPECT_EQ("", byFlag.err);
    // Descriptions line up, also after a default in Chinese ("--market M=沪深").
    const std::vector<size_t> columns = DescriptionColumns(byFlag.out);
    // This ASSERT ends the whole test, not just the current command, so the commands after one
    // whose help has no described option are not checked.
    ASSERT_FALSE(columns.empty()) << byFlag.out;
    // Every described option must start at the same column as the first one; a single misaligned
    // line fails, and the full help is printed with the failure.
    for (size_t column : columns) EXPECT_EQ(columns.front(), column) << byFlag.out;
    ProgramResult byCommand = Run({"help", command});
    EXPECT_EQ(0, byCommand.status);
    EXPECT_EQ(byFlag.out, byCommand.out);
  }
}

// The program-level help must name every command at the start of a line indented by two spaces and
// followed by a space, and plain `help` must print the same text as `--help`.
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
  // rfind with position 0 only tests for a prefix: the version text must begin with "verdan ".
  EXPECT_EQ(0u, version.out.rfind("verdan ", 0)) << version.out;
}

// Mistakes are caught before anything starts: exit 2, one line naming the
// mistake, a pointer to the help, and nothing on standard output.
TEST_F(CommandLineTest, MistakesAreNamedOnStandardError) {
  // Each case is a command line that is wrong before any work starts, together with the exact
  // first line it must produce on standard error.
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
  // Every case must exit 2 with empty standard output. Only the first line of standard error is
  // compared exactly, so the help pointer that follows it may change freely. When standard error
  // holds no newline, find returns npos and substr compares the whole text.
  for (const Case& c : cases) {
    std::string line;
    // Joins the arguments, each followed by a space, to label failures; the empty case gets an
    // empty label and runs verdan with no arguments at all.
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    ProgramResult r = Run(c.args);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(c.message, r.err.substr(0, r.err.find('\n')));
  }
}

// The home path ends in a slash, so the expected messages and the config/securities.csv path are
// formed by plain concatenation.
TEST_F(CommandLineTest, HomeComesFromVerdanHome) {
  std::string home = dir_.path() + "from-env/";
  ProgramResult r = Run({"init"}, {{"VERDAN_HOME", home}});
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("home " + home + " ready\n", r.out);
  // The first message on standard error must be the setup notice; the text in parentheses after it
  // is left unchecked.
  EXPECT_EQ(0u, r.err.find("verdan: setting up a new home in " + home + " (")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("verdan: home ready in ")) << r.err;
  EXPECT_EQ(0, access((home + "config/securities.csv").c_str(), R_OK));
  // --home still wins over the environment.
  std::string other = dir_.path() + "from-option/";
  // With both VERDAN_HOME and --home set, the home named by the option is the one reported ready.
  r = Run({"--home", other, "init"}, {{"VERDAN_HOME", home}});
  EXPECT_EQ("home " + other + " ready\n", r.out);
}

// Commands run against one sample services instance and one home. In the
// reports, the indicator has parameters and none are given: the dialog asks on
// standard error and what standard input holds decides.
class CommandOnServicesTest : public CommandLineTest {
 protected:
  // One sample services instance and one temporary home are created for the whole suite and kept
  // in static raw pointers, released from the unique_ptr and deleted in TearDownTestSuite. Every
  // test in the suite therefore shares this home, so state a test writes there, such as a saved
  // plan, is seen by later tests unless that test removes it.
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
  // `api` empty: the sample services.
  ProgramResult Verdan(const std::vector<std::string>& commandLine, const std::string& api = std::string()) {
    // --home and --api go before the command as global options; an empty api points verdan at the
    // suite's sample services.
    std::vector<std::string> args{"--home", home_->path(), "--api", api.empty() ? services_->BaseUrl() : api};
    args.insert(args.end(), commandLine.begin(), commandLine.end());
    return verdan_test::RunProgram(verdan_test::VerdanProgramPath(), args, "", {}, dir_.path() + "stderr.txt");
  }
  // Builds a revenue report for two securities with no --param, so the indicator's parameters must
  // come from the dialog; input becomes verdan's standard input, and noInput inserts the global
  // --no-input before the command.
  ProgramResult Report(const std::string& input, bool noInput = false) {
    std::vector<std::string> args{"--home", home_->path(), "--api", services_->BaseUrl()};
    if (noInput) args.push_back("--no-input");
    for (const char* a : {"report", "--securities", "600000.sh,600519.sh", "--index", kRevenue}) args.push_back(a);
    return verdan_test::RunProgram(verdan_test::VerdanProgramPath(), args, input, {}, dir_.path() + "stderr.txt");
  }
  static constexpr const char* kRevenue = "B740544A-33EE-361E-D218-715FCD6F7241";  // 营业收入
  static constexpr const char* kRevenuePath = "利润表/常用指标/营业收入";
  static Quillon::Services::SampleServices* services_;
  static verdan_test::TempDir* home_;
};
Quillon::Services::SampleServices* CommandOnServicesTest::services_ = nullptr;
verdan_test::TempDir* CommandOnServicesTest::home_ = nullptr;

// Empty standard input is the "no answer" case: the report must still succeed, using the dialog's
// defaults, and say so on standard error.
TEST_F(CommandOnServicesTest, NoAnswerTakesTheDefaultsAndSaysWhich) {
  ProgramResult r = Report("");
  ASSERT_EQ(0, r.status) << r.err;
  // Standard output holds the table and nothing else: no prompt, no progress bar.
  EXPECT_EQ(0u, r.out.rfind("证券代码", 0)) << r.out;
  // Three newlines means a header line plus one line for each of the two securities, with no
  // prompt or progress text mixed in.
  EXPECT_EQ(3u, (size_t)std::count(r.out.begin(), r.out.end(), '\n')) << r.out;
  EXPECT_NE(std::string::npos,
            r.err.find("no answer on standard input: \"参数面板-营业收入\" takes its defaults\n  年份 = "))
      << r.err;
  EXPECT_EQ(std::string::npos, r.err.find("100%")) << "a progress bar where nobody watches";
}

TEST_F(CommandOnServicesTest, CancelledOrForbiddenDialogDownloadsNothing) {
  // Answering "esc" cancels the dialog: exit 1, nothing on standard output, and a message saying
  // nothing was downloaded.
  ProgramResult cancelled = Report("esc\n");
  EXPECT_EQ(1, cancelled.status);
  EXPECT_EQ("", cancelled.out);
  EXPECT_NE(std::string::npos,
            cancelled.err.find("the parameter dialog of 营业收入 was cancelled; nothing was downloaded"))
      << cancelled.err;

  // With --no-input the dialog may not run at all: exit 2, and the message names the --param form
  // that would supply the missing rdate.
  ProgramResult refused = Report("", true);
  EXPECT_EQ(2, refused.status);
  EXPECT_EQ("", refused.out);
  EXPECT_NE(std::string::npos, refused.err.find("--no-input forbids the dialog")) << refused.err;
  EXPECT_NE(std::string::npos, refused.err.find(std::string("--param ") + kRevenue + ":rdate=VALUE")) << refused.err;
  EXPECT_EQ(std::string::npos, refused.err.find("== 参数面板")) << "the dialog was shown";
}

// Checks that the raw CSV equals the formatted CSV with its display formatting undone: both runs
// must succeed before the texts are compared.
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
  // Removes every quote, which the formatted CSV puts around grouped numbers such as
  // "141,736,494,774.41".
  ungrouped.erase(std::remove(ungrouped.begin(), ungrouped.end(), '"'), ungrouped.end());
  // The header line is kept as it is, and comma removal only works on the body after it.
  size_t header = ungrouped.find('\n') + 1;
  std::string body = ungrouped.substr(header);
  // Deletes each comma that has a digit on both sides, turning 141,736,494,774.41 into
  // 141736494774.41. A field separator is kept when its left neighbour is not a digit, as after a
  // security name. After an erase, p is not advanced, so the character that moved into position p
  // is checked by the next find.
  for (size_t p = 0; (p = body.find(',', p)) != std::string::npos;)
    if (p > 0 && isdigit((unsigned char)body[p - 1]) && isdigit((unsigned char)body[p + 1]))
      body.erase(p, 1);
    else
      ++p;
  EXPECT_EQ(ungrouped.substr(0, header) + body, raw.out);
  // The raw output must not contain "--" anywhere.
  EXPECT_EQ(std::string::npos, raw.out.find("--")) << raw.out;
}

// Parses with jsoncpp's CharReader; a parse failure is a non-fatal expectation that prints the
// errors and the text, and the test then goes on with the returned value. Callers follow up with
// ASSERTs on its shape.
Json::Value ParseJson(const std::string& text) {
  Json::Value v;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &v, &errors)) << errors << "\n" << text;
  return v;
}

// The --json forms must produce parseable JSON with the fields scripts rely on: classification
// names with node counts, a tree's roots and children, numbered search hits, the plan list, and a
// block's securities with codes.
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
  // Search results are numbered from 1.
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
  // The plain tree output lists one classification per line, with a tab after the name; the first
  // one is checked as a prefix and the others as "\n" + name + "\t".
  EXPECT_EQ(0u, names.out.rfind("岚峰行业分类\t", 0)) << names.out;
  EXPECT_NE(std::string::npos, names.out.find("\n岚峰行业分类-沪深\t")) << names.out;
  EXPECT_NE(std::string::npos, names.out.find("\n标签分类\t")) << names.out;

  // With "|" in the name, the error reports "岚峰" as the classification that does not exist. Failed
  // lookups like this exit 1, while mistakes in how the command line is written exit 2.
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
  // The top nodes are listed one per line with four spaces of indent, after the line that names
  // the missing node.
  EXPECT_NE(std::string::npos, block.err.find("\n    银行\n")) << block.err;

  ProgramResult unknown = Verdan({"block", "行业", "银行"});
  EXPECT_EQ(1, unknown.status);
  EXPECT_NE(std::string::npos, unknown.err.find("no classification \"行业\"; the classifications are:")) << unknown.err;
}

// Splits on '\n' and drops the terminators; a trailing newline does not add an empty last element,
// so a header plus two rows counts as 3.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Finding indicators without reading the source: the catalogue listed and searched,
// report and plan indicators named by folder path or name, the report as JSON with
// a missing value, and what a failed logon tells the user.
TEST_F(CommandOnServicesTest, CatalogueIsListedByFolderAndFoundByNameOrGuid) {
  // The whole catalogue: every indicator once, in the folders that --folders counts.
  ProgramResult folders = Verdan({"indicators", "--folders", "--json"});
  // Both listings are read from the same catalogue; a run that fails here stops the test, because
  // the counts below would be meaningless.
  ASSERT_EQ(0, folders.status) << folders.err;
  ProgramResult all = Verdan({"indicators", "--json"});
  ASSERT_EQ(0, all.status) << all.err;
  Json::Value folderList = ParseJson(folders.out), list = ParseJson(all.out);
  int counted = 0;
  bool revenueFolder = false;
  for (const auto& f : folderList) {
    counted += f["indicators"].asInt();
    // Compares Json values with a string and an int; the folder must report exactly 5 indicators
    // of its own, while the folder listing below shows 20 because it includes the 15 in its
    // subfolder.
    revenueFolder = revenueFolder || (f["path"] == "利润表/常用指标" && f["indicators"] == 5);
  }
  EXPECT_TRUE(revenueFolder) << folders.out;
  ASSERT_GT(list.size(), 100u);
  // The folder counts add up to the full list only if each indicator is counted in exactly one
  // folder.
  EXPECT_EQ(counted, (int)list.size());
  int revenue = 0;
  for (const auto& e : list) {
    // Every entry's path must be its folder and name joined by one slash, even when the name
    // itself contains a slash.
    EXPECT_EQ(e["folder"].asString() + "/" + e["name"].asString(), e["path"].asString());
    if (e["guid"] != kRevenue) continue;
    ++revenue;
    EXPECT_EQ(kRevenuePath, e["path"].asString());
    ASSERT_EQ(3u, e["parameters"].size());
    EXPECT_EQ("rdate", e["parameters"][0]["paramname"].asString());
    EXPECT_EQ("报告期", e["parameters"][0]["displayname"].asString());
  }
  // The revenue GUID must occur exactly once in the whole catalogue, with three parameters, the
  // first being rdate shown as 报告期.
  EXPECT_EQ(1, revenue);

  // A folder path lists what is below it; a GUID names one indicator.
  ProgramResult folder = Verdan({"indicators", "利润表/常用指标"});
  ASSERT_EQ(0, folder.status) << folder.err;
  std::vector<std::string> lines = Lines(folder.out);
  // The listing is recursive: every line starts with the folder path and a slash, including the
  // lines of the indicators in its subfolder.
  ASSERT_EQ(20u, lines.size()) << folder.out;  // 5, and 15 in 扩展指标
  for (const auto& line : lines) EXPECT_EQ(0u, line.rfind("利润表/常用指标/", 0)) << line;
  ProgramResult byGuid = Verdan({"indicators", kRevenue});
  ASSERT_EQ(0, byGuid.status) << byGuid.err;
  // lines[0] comes from the folder listing above, not from byGuid: the revenue indicator must come
  // first and carry its GUID.
  EXPECT_EQ(0u, lines[0].rfind(std::string(kRevenuePath) + " ", 0)) << lines[0];
  EXPECT_NE(std::string::npos, lines[0].find(kRevenue)) << lines[0];
  // The single-indicator line has a fixed layout: path, two spaces, GUID, two spaces, then each
  // parameter as paramname(displayname) separated by spaces.
  EXPECT_EQ(std::string(kRevenuePath) + "  " + kRevenue + "  rdate(报告期) type(报表类型) Source(数据来源)\n",
            byGuid.out);

  // Text is searched as the search box does; names may hold the separator.
  struct Case {
    std::vector<std::string> args;
    std::string name;    // every match's name holds this
    std::string folder;  // and its folder path begins with this
  };
  // EV/EBITDA contains the path separator yet must be searched as a name, and --market 港股 switches
  // the search to another catalogue with its own folder names.
  const Case searches[] = {
      {{"indicators", "毛利率", "--json"}, "毛利率", "财务指标/"},
      {{"indicators", "EV/EBITDA", "--json"}, "EV/EBITDA", "行情指标/"},
      {{"indicators", "--market", "港股", "营业收入(单季)", "--json"}, "营业收入(单季)", "损益表/单季指标"},
  };
  for (const Case& c : searches) {
    SCOPED_TRACE(c.name);
    ProgramResult r = Verdan(c.args);
    ASSERT_EQ(0, r.status) << r.err;
    Json::Value found = ParseJson(r.out);
    ASSERT_GT(found.size(), 0u);
    for (const auto& e : found) {
      EXPECT_NE(std::string::npos, e["name"].asString().find(c.name)) << e;
      // rfind at position 0 is a prefix test on the folder path.
      EXPECT_EQ(0u, e["folder"].asString().rfind(c.folder, 0)) << e;
      EXPECT_EQ(e["folder"].asString() + "/" + e["name"].asString(), e["path"].asString());
    }
  }
}

TEST_F(CommandOnServicesTest, WhatIsNotThereFailsAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Lookups the indicators command cannot satisfy exit 1, while bad or ambiguous indicator text in
  // report, plans or --market exits 2. Each message is matched as a substring of standard error,
  // so the ambiguous-name cases fix only the candidate lines they quote, including the padding
  // that aligns the GUID column.
  const Case cases[] = {
      {{"indicators", "不存在的指标"},
       1,
       "verdan indicators: nothing in the 沪深 catalogue is named \"不存在的指标\" or has it in its name"},
      {{"indicators", "00000000-0000-0000-0000-000000000000"},
       1,
       "indicator 00000000-0000-0000-0000-000000000000 is not in the 沪深 catalogue"},
      {{"indicators", "--market", "火星"}, 2, "verdan indicators: no indicator catalogue for the market 火星"},
      {{"indicators", "营业收入", "--folders"}, 2, "--folders lists a folder, and \"营业收入\" names indicators"},
      {{"report", "--securities", "600000.sh", "--index", "营业收入"},
       2,
       "verdan report: \"营业收入\" names 4 indicators of the 沪深 catalogue; give one by its folder path or GUID:\n"
       "  利润表/常用指标/营业收入           B740544A-33EE-361E-D218-715FCD6F7241  rdate(报告期) type(报表类型) "
       "Source(数据来源)\n"
       "  利润表/常用指标/扩展指标/营业收入  "},
      {{"report", "--securities", "600000.sh", "--index", "利润表/常用指标"},
       2,
       "\"利润表/常用指标\" is a folder of the 沪深 catalogue, not an indicator"},
      {{"report", "--securities", "600000.sh", "--index", "营业"},
       2,
       "no indicator named \"营业\" in the 沪深 catalogue; names that contain it:\n  "
       "财务指标/常用指标/营业收入同比增长率"},
      {{"plans", "save", "p", "--securities", "600000.sh", "--index", "净利润"},
       2,
       "verdan plans: \"净利润\" names 4 indicators"},
      {{"report", "--securities", "600000.sh", "--index", "00000000-0000-0000-0000-000000000000"},
       2,
       "verdan report: indicator 00000000-0000-0000-0000-000000000000 is not in the 沪深 catalogue"},
  };
  for (const Case& c : cases) {
    // Failures are labelled with the last argument, which is the text that could not be resolved
    // in most cases.
    SCOPED_TRACE(c.args.back());
    ProgramResult r = Verdan(c.args);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
  }
}

TEST_F(CommandOnServicesTest, ReportsAndPlansTakeAnIndicatorByFolderPathOrName) {
  // --csv --raw yields plain numbers, so runs that name the same indicator in different ways can
  // be compared text for text.
  const std::vector<std::string> base{"report", "--securities", "600000.sh,600519.sh", "--csv", "--raw"};
  auto report = [&](const std::vector<std::string>& more) {
    std::vector<std::string> args = base;
    args.insert(args.end(), more.begin(), more.end());
    return Verdan(args);
  };
  // By GUID, by path, and --param through the text --index was given as.
  ProgramResult byGuid = report({"--index", kRevenue, "--param", std::string(kRevenue) + ":rdate=20241231"});
  ASSERT_EQ(0, byGuid.status) << byGuid.err;
  ASSERT_EQ(3u, Lines(byGuid.out).size()) << byGuid.out;
  ProgramResult byPath = report({"--index", kRevenuePath, "--param", std::string(kRevenuePath) + ":rdate=20241231"});
  ASSERT_EQ(0, byPath.status) << byPath.err;
  // The GUID and the folder path must select the same indicator with the same rdate, so the two
  // tables must be identical.
  EXPECT_EQ(byGuid.out, byPath.out);
  // When a path is resolved, standard error reports which GUID it became.
  EXPECT_NE(std::string::npos, byPath.err.find(std::string("indicator ") + kRevenuePath + ": " + kRevenue))
      << byPath.err;
  // A name only one indicator has.
  ProgramResult byName = report({"--index", "营业收入(TTM)"});
  ASSERT_EQ(0, byName.status) << byName.err;
  EXPECT_EQ(0u, byName.out.rfind("证券代码,证券简称,营业收入(TTM)", 0)) << byName.out;

  ProgramResult saved = Verdan({"plans", "save", "按路径", "--securities", "600000.sh", "--index", kRevenuePath});
  ASSERT_EQ(0, saved.status) << saved.err;
  ProgramResult shown = Verdan({"plans", "show", "按路径", "--json"});
  ASSERT_EQ(0, shown.status) << shown.err;
  // A plan saved with a folder path stores the resolved GUID, not the path text.
  EXPECT_EQ(kRevenue, ParseJson(shown.out)["index"][0]["guid"].asString()) << shown.out;
  // The plan is deleted because the suite's home is shared with later tests that list plans.
  EXPECT_EQ(0, Verdan({"plans", "delete", "按路径"}).status);
}

// A bank has no gross margin: the raw CSV leaves the field empty, the JSON says null.
TEST_F(CommandOnServicesTest, MissingValueIsEmptyInRawCsvAndNullInJson) {
  // Two indicators: revenue, which both securities have, and gross margin, which the bank row
  // lacks.
  const std::vector<std::string> report{"report", "--securities", "600000.sh,600519.sh",         "--index",
                                        kRevenue, "--index",      "财务指标/常用指标/销售毛利率"};
  std::vector<std::string> csvArgs = report, jsonArgs = report;
  for (const char* a : {"--csv", "--raw"}) csvArgs.push_back(a);
  jsonArgs.push_back("--json");
  ProgramResult csv = Verdan(csvArgs), json = Verdan(jsonArgs);
  ASSERT_EQ(0, csv.status) << csv.err;
  ASSERT_EQ(0, json.status) << json.err;

  std::vector<std::string> lines = Lines(csv.out);
  ASSERT_EQ(3u, lines.size()) << csv.out;
  EXPECT_EQ(0u, lines[0].rfind("证券代码,证券简称,营业收入,销售毛利率", 0)) << lines[0];
  const std::string bank = "600000.sh,琨谷银行,";
  ASSERT_EQ(0u, lines[1].rfind(bank, 0)) << lines[1];
  // The bank row ends with the separator, so the gross margin field is empty.
  EXPECT_EQ(',', lines[1].back()) << "the bank's gross margin: " << lines[1];
  // The revenue field sits between the "600000.sh,琨谷银行," prefix and that final comma; it may hold
  // only digits and a point, so the raw CSV is ungrouped and unquoted.
  const std::string bankRevenue = lines[1].substr(bank.size(), lines[1].size() - bank.size() - 1);
  EXPECT_EQ(std::string::npos, bankRevenue.find_first_not_of("0123456789.")) << bankRevenue;

  Json::Value table = ParseJson(json.out);
  EXPECT_EQ("沪深", table["market"].asString());
  ASSERT_EQ(2u, table["columns"].size());
  EXPECT_EQ(kRevenue, table["columns"][0]["guid"].asString());
  // Revenue is requested without --param, yet the JSON must record a non-empty rdate, the value
  // that was actually used.
  EXPECT_FALSE(table["columns"][0]["parameters"]["rdate"].asString().empty()) << json.out;
  const Json::Value& rows = table["rows"];
  ASSERT_EQ(2u, rows.size()) << json.out;
  EXPECT_EQ("600000.sh", rows[0]["code"].asString());
  EXPECT_EQ("琨谷银行", rows[0]["name"].asString());
  ASSERT_EQ(2u, rows[0]["values"].size());
  EXPECT_EQ(0u, rows[0]["values"][1]["caption"].asString().rfind("销售毛利率", 0)) << json.out;
  EXPECT_TRUE(rows[0]["values"][1]["value"].isNull()) << json.out;
  // The numbers are the stored ones, as precise as the raw CSV's.
  ASSERT_TRUE(rows[0]["values"][0]["value"].isDouble()) << json.out;
  // The JSON number must equal strtod of the raw CSV text exactly, so the CSV prints enough digits
  // to rebuild the stored double.
  EXPECT_EQ(std::strtod(bankRevenue.c_str(), nullptr), rows[0]["values"][0]["value"].asDouble());
  ASSERT_TRUE(rows[1]["values"][1]["value"].isDouble()) << json.out;
  // The second security's gross margin must lie strictly between 0 and 100.
  EXPECT_GT(rows[1]["values"][1]["value"].asDouble(), 0);
  EXPECT_LT(rows[1]["values"][1]["value"].asDouble(), 100);

  // Asking for both output formats is a command-line mistake and exits 2.
  ProgramResult both = Verdan({"report", "--securities", "600000.sh", "--index", kRevenue, "--json", "--csv"});
  EXPECT_EQ(2, both.status);
  EXPECT_NE(std::string::npos, both.err.find("--json and --csv exclude each other")) << both.err;
}

// A port on which nothing listens.
int ClosedPort() {
  // Binds a loopback socket to port 0 so the kernel picks a free port, reads back which one, and
  // closes the socket without listening, which leaves that port with nothing behind it. If bind or
  // getsockname fails, 0 is returned.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

TEST_F(CommandOnServicesTest, FailedLogonNamesTheUrlWhatCameBackAndWhatToDo) {
  // Each message must name the full logon URL built from the services' base URL.
  const std::string logonUrl = services_->BaseUrl() + "/sx-api/API/sxLogon";
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort());
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Quillon::Services::Fault fault;  // on the logon path when its status or body is set
    std::string api;
    std::vector<std::string> messages;
  };
  // none is left default-constructed; a case installs its fault only when status or garbageBody is
  // set, and otherwise the logon service behaves normally or, with a closed api, is never reached.
  Quillon::Services::Fault none, status500, status404, garbage;
  status500.status = 500;
  status404.status = 404;
  garbage.garbageBody = true;
  // The cases cover a logon service that refuses the credentials, one that answers with a server
  // error, a missing service, a reply that is not a logon reply, and an address where nothing
  // listens.
  const Case cases[] = {
      {"refused",
       {"--password", "wrong", "indicators"},
       none,
       "",
       {"verdan indicators: the logon service at " + logonUrl + " refused analyst01: ",
        "check the user (--user) and the password (--password, or VERDAN_PASSWORD)"}},
      {"server error",
       {"indicators"},
       status500,
       "",
       {"verdan indicators: logon failed: " + logonUrl + " answered HTTP status 500\n", "try again later"}},
      {"no such service",
       {"report", "--securities", "600000.sh", "--index", kRevenue},
       status404,
       "",
       {"verdan report: logon failed: " + logonUrl + " answered HTTP status 404\n",
        "no logon service at that address: check --api URL, or LogonAPIUrl in " + home_->path() +
            "config/System.config"}},
      {"not a logon reply",
       {"logon"},
       garbage,
       "",
       {"verdan logon: logon failed: " + logonUrl + " answered with something that is not a logon reply"}},
      {"nothing listens",
       {"indicators"},
       none,
       closed,
       {"verdan indicators: logon failed: cannot reach " + closed + "/sx-api/API/sxLogon: ",
        "is the service running and the address right?"}},
  };
  // The guard clears the faults whenever the test leaves this scope, so the shared services answer
  // normally in later tests of the suite.
  struct ClearFaults {
    ~ClearFaults() { services_->ClearFaults(); }
  } clearAtTheEnd;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Faults are cleared before each case so that one case's fault does not carry over into the
    // next.
    services_->ClearFaults();
    if (c.fault.status || c.fault.garbageBody) services_->SetFault("/sx-api/API/sxLogon", c.fault);
    ProgramResult r = Verdan(c.args, c.api);
    // Every logon failure exits 1, whichever command needed the logon.
    EXPECT_EQ(1, r.status);
    // Standard output is checked as empty for every case except the one running the logon command
    // itself.
    if (c.args.back() != "logon") {
      EXPECT_EQ("", r.out);
    }
    // A case passes only if every one of its messages is found in standard error, which asks for
    // both the diagnosis and the advice on what to do.
    for (const auto& m : c.messages) EXPECT_NE(std::string::npos, r.err.find(m)) << r.err;
  }
}

}  // namespace
