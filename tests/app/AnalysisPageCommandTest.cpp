// `verdan analysis --page` as a user types it, against the embedded sample
// services: a page name or an entry of a page's menu opens that page on that entry
// (checked by what the page reports and by the data it asks the services for); an
// unknown label fails and lists the pages and their entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host/SysKit.h"
#include "support/ProgramRun.h"
#include "support/TestHome.h"

namespace {

class AnalysisPageCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(verdan_test::VerdanProgramPath().c_str(), X_OK) != 0)
      GTEST_SKIP() << "not built: " << verdan_test::VerdanProgramPath();
    home_ = dir_.path() + "home/";
  }
  verdan_test::ProgramResult Analysis(const std::string& page, const std::string& png) {
    return verdan_test::RunProgram(
        verdan_test::VerdanProgramPath(),
        {"--home", home_, "analysis", "--page", page, "--securities", "600000.sh,600519.sh,000001.sz", "--png", png},
        "", {}, dir_.path() + "stderr.txt");
  }
  std::string Log() {
    std::string text;
    Quillon::Path::ReadFile(home_ + "log/verdan.log", text);
    return text;
  }
  verdan_test::TempDir dir_;
  std::string home_;
};

TEST_F(AnalysisPageCommandTest, PageNameOrMenuEntryOpensThePageThatHoldsIt) {
  struct Case {
    const char* page;
    const char* shown;    // "page ENTRY (PAGE):" as the command reports the module's state
    const char* request;  // a request of that entry's download
  };
  const Case cases[] = {
      {"市场倍数分析", "page 市场倍数分析 (估值分析):", "API/Analysis. Post:\r\n{\"field\":[],\"name\":\"市盈率\""},
      {"收益率分析",
       "page 收益率分析 (估值分析):", "API/ValuationAnalysis. Post:\r\n{\"field\":[],\"name\":\"股息率\""},
      {"能力效率指标",
       "page 能力效率指标 (经营分析):", "API/ManagementAnalysis. Post:\r\n{\"field\":[],\"name\":\"净利润率\""},
      {"募资分红对比",
       "page 募资分红对比 (资本市场线):", "API/MarketRoute. Post:\r\n{\"field\":[],\"name\":\"累计总募资\""},
      // Page names keep opening their page on its first entry.
      {"估值分析", "page 市值溢价分析 (估值分析):", "API/ValuationAnalysis. Post:\r\n{\"field\":[],\"name\":\"市值\""},
      {"经营分析",
       "page 规模份额指标 (经营分析):", "API/ManagementAnalysis. Post:\r\n{\"field\":[],\"name\":\"营业收入\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const size_t logged = Log().size();
    const std::string png = dir_.path() + "page.png";
    unlink(png.c_str());
    verdan_test::ProgramResult r = Analysis(c.page, png);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find(c.shown)) << r.out;
    EXPECT_NE(std::string::npos, Log().find(c.request, logged)) << Log().substr(logged);
    EXPECT_TRUE(Quillon::Path::Exists(png));
  }
}

TEST_F(AnalysisPageCommandTest, UnknownLabelFailsAndListsPagesWithTheirEntries) {
  const std::string png = dir_.path() + "page.png";
  verdan_test::ProgramResult r = Analysis("不存在", png);
  EXPECT_EQ(2, r.status);
  EXPECT_EQ("", r.out);
  EXPECT_NE(std::string::npos,
            r.err.find("verdan analysis: no analysis page or menu entry \"不存在\"; the pages (and their menu "
                       "entries) are:\n"
                       "  估值分析, 公司分析: 市值溢价分析, 市场倍数分析, 收益率分析\n"))
      << r.err;
  EXPECT_NE(std::string::npos, r.err.find("\n  经营分析: 规模份额指标, 能力效率指标\n")) << r.err;
  EXPECT_NE(std::string::npos, r.err.find("\n  资本市场线: 募资退出轨迹, 募资分红对比\n")) << r.err;
  EXPECT_FALSE(Quillon::Path::Exists(png));
  // Nothing was asked of the services.
  EXPECT_EQ(std::string::npos, Log().find("DownloadTask"));
}

}  // namespace
