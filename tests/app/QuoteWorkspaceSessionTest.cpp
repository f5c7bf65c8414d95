// The host's quote workspaces in a `verdan run` session: each opens as the host's
// quote table (the board workspaces as its board table; the valuation template and
// the report layout as the module workspaces they name, the company profile as the
// company page of the current security), and opening one that is open already brings its tab to the
// front instead of adding a second tab.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

namespace {

TEST(QuoteWorkspaceSession, OpenWorkspacesShowQuoteTablesAndComeToTheFront) {
  const std::string program = verdan_test::VerdanProgramPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "verdan program not built at " << program;
  std::unique_ptr<Quillon::Services::SampleServices> services = Quillon::Testing::NetStartServices();
  ASSERT_TRUE(services->IsRunning());
  verdan_test::TempDir dir;
  const std::string script = dir.path() + "session.txt";
  std::ofstream(script) << "open 港股行情\nopen 全球指数\nopen 沪深行情\ntab\nopen 行业板块\nopen 概念板块\n"
                           "open 估值分析模板\nopen 报表版式\nopen 公司档案\nopen 估值分析模板\n";
  const verdan_test::ProgramResult run = verdan_test::RunProgram(
      program, {"--home", dir.path() + "home/", "--api", services->BaseUrl(), "run", "--script", script}, "", {},
      dir.path() + "err.txt");
  const std::string& out = run.out;

  for (const std::string& expected : std::vector<std::string>{
           "opened [沪深行情] message 26092 record \"沪深行情\" panel kind 60\n",
           "opened [港股行情] message 26092 record \"港股行情\" panel kind 60\n",
           "opened [全球指数] message 26092 record \"全球指数\" panel kind 60\n",
           "opened [行业板块] message 26092 record \"行业板块\" panel kind 61\n",
           "opened [概念板块] message 26092 record \"概念板块\" panel kind 61\n",
           "opened [估值分析模板] message 26092 record \"估值分析模板\" panel kind 49\n",
           "opened [报表版式] message 26092 record \"报表版式\" panel kind 48\n",
           "opened [公司档案] message 26092 record \"公司档案\"\n",
           "    @@CEFUrl = " + services->BaseUrl() + "/verdoNew/companybgc.html?userid=analyst01&symbol=6",
           "verdan> tab\n  1 [沪深行情]  *\n  2 [港股行情]\n  3 [全球指数]\n"})
    EXPECT_NE(out.find(expected), std::string::npos) << "missing \"" << expected << "\" in\n" << out;
  // The analysis workspace is open once: opening the entry again brings it to the front.
  const std::string analysis = "opened [估值分析模板]";
  EXPECT_EQ(out.find(analysis, out.find(analysis) + 1), std::string::npos) << out;
}

}  // namespace
