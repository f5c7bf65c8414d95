// `verdan run --script` end to end against the embedded sample services: start-up,
// a report over a small block (indicator with its parameter dialog, download, sort,
// filter, export), an analysis page picture and a frame snapshot. The outputs are
// checked as a user would: the workbook through openpyxl, the pictures by their
// size and drawn pixels.
#include <gtest/gtest.h>
#include <json/json.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "host/ChartRender.h"
#include "host/SelfStock.h"
#include "host/SysKit.h"
#include "services/SampleServices.h"
#include "services/endpoints/MenuCatalog.h"
#include "services/endpoints/UserTrackLog.h"
#include "support/ChildProgram.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

namespace {

std::string ProgramPath() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string dir(self, (size_t)n);
  return dir.substr(0, dir.rfind('/')) + "/verdan";
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Runs a shell command; its standard output (and error, when asked) and exit status.
int RunShell(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pixels that differ from the picture's most common (background) colour.
size_t DrawnPixels(const Quillon::UI::RenderedImage& image) {
  std::map<uint32_t, size_t> counts;
  for (uint32_t p : image.pixels) ++counts[p];
  size_t background = 0;
  for (const auto& c : counts) background = std::max(background, c.second);
  return image.pixels.size() - background;
}

constexpr const char* kRevenue = "B740544A-33EE-361E-D218-715FCD6F7241";  // 营业收入

TEST(ScriptedSession, ReportExportAndAnalysisPictureFromStartUp) {
  const std::string program = ProgramPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "verdan program not built at " << program;
  ASSERT_EQ(system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null"), 0) << "python3-openpyxl is missing";
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "this build draws no pictures";

  verdan_test::TempDir dir;
  const std::string home = dir.path() + "home/";
  const std::string xlsx = dir.path() + "report.xlsx";
  const std::string page = dir.path() + "page.png";
  const std::string frame = dir.path() + "frame.png";
  const std::string script = dir.path() + "session.txt";
  const std::string answers = dir.path() + "answers.txt";
  WriteFile(script, std::string("open 财务报表\n"
                                "block 岚峰行业分类-沪深 城商行\n"
                                "index 利润表/常用指标/营业收入\n") +
                        "download\n"
                        "filter \"营业收入 > 0\"\n"
                        "sort 营业收入\n"
                        "table\n"
                        "export " +
                        xlsx +
                        "\n"
                        "snapshot " +
                        frame +
                        "\n"
                        "open 公司分析\n"
                        "securities 600000.sh,600519.sh,601318.sh\n"
                        "page 市场倍数分析\n"
                        "label 1\n"
                        "picture " +
                        page +
                        "\n"
                        "quit\n");
  // The dialogs answer from the terminal: the parameter dialog (report period,
  // choices, 确定 by Enter), then 退出 in the exit dialog.
  WriteFile(answers, "\n\n\n\n\n1\n");

  std::string out;
  int status = RunShell(
      "cd " + dir.path() + " && " + program + " --home " + home + " run --script " + script + " < " + answers + " 2>&1",
      out);
  ASSERT_EQ(status, 0) << out;
  for (const char* expected :
       {"[host] main window shown, Initialize 1", "column 1: 营业收入 ", "sorted by 营业收入, ascending", "exported ",
        "analysis 市值溢价分析: 3 companies", "page 市场倍数分析: 3 companies", "[host] quote context saved"})
    EXPECT_NE(out.find(expected), std::string::npos) << "missing \"" << expected << "\" in\n" << out;
  // The indicator was named by its folder path.
  EXPECT_NE(out.find(std::string("indicator 利润表/常用指标/营业收入 (") + kRevenue + ")"), std::string::npos) << out;
  size_t kept = out.find("filter kept ");
  ASSERT_NE(kept, std::string::npos) << out;
  int rowsKept = 0, rowsBefore = 0;
  ASSERT_EQ(sscanf(out.c_str() + kept, "filter kept %d of %d rows", &rowsKept, &rowsBefore), 2);
  EXPECT_GT(rowsBefore, 0);
  EXPECT_LE(rowsKept, rowsBefore);

  // The workbook: one sheet named after the workspace, the captions as the list
  // shows them, the kept rows in the displayed (ascending) order, all positive.
  const std::string check = dir.path() + "check.py";
  WriteFile(
      check,
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "ws = wb.active\n"
      "print('sheets', '|'.join(wb.sheetnames))\n"
      "rows = [[c.value for c in r] for r in ws.iter_rows() if any(v is not None for v in [c.value for c in r])]\n"
      "print('captions', '|'.join(str(v).split('\\n')[0] for v in rows[0]))\n"
      "print('rows', len(rows) - 1)\n"
      "vals = [float(str(r[2]).replace(',', '')) for r in rows[1:]]\n"
      "print('positive', all(v > 0 for v in vals))\n"
      "print('ascending', all(a <= b for a, b in zip(vals, vals[1:])))\n"
      "print('codes', '|'.join(str(r[0]) for r in rows[1:]))\n"
      "need = max(min(400, sum(7 if ord(ch) < 128 else 13 for ch in str(r[2])) + 20) for r in rows[1:])\n"
      "print('widthC %.3f %d' % (ws.column_dimensions['C'].width, need))\n");
  std::string workbook;
  ASSERT_EQ(RunShell("/usr/bin/python3 " + check + " " + xlsx + " 2>&1", workbook), 0) << workbook;
  EXPECT_NE(workbook.find("sheets 财务报表\n"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("captions 证券代码|证券简称|营业收入\n"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("rows " + std::to_string(rowsKept) + "\n"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("positive True\n"), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("ascending True\n"), std::string::npos) << workbook;
  // The value column is as wide as the download made it in the list: its widest
  // value (7 pixels a character and 20 of room) at 0.125 width units a pixel.
  size_t widthAt = workbook.find("widthC ");
  ASSERT_NE(widthAt, std::string::npos) << workbook;
  double widthC = 0;
  int need = 0;
  ASSERT_EQ(sscanf(workbook.c_str() + widthAt, "widthC %lf %d", &widthC, &need), 2);
  EXPECT_GE(widthC / 0.125 + 3, std::max(need, 100)) << workbook;
  // Every exported code is one the session's table printed.
  size_t codes = workbook.find("codes ");
  ASSERT_NE(codes, std::string::npos);
  std::istringstream list(workbook.substr(codes + 6, workbook.find('\n', codes) - codes - 6));
  std::string code;
  while (std::getline(list, code, '|')) EXPECT_NE(out.find("\n" + code + " "), std::string::npos) << code;

  // The pictures: the analysis page at the panel's size, the frame at the frame's,
  // both with a good share of drawn pixels.
  Quillon::UI::RenderedImage picture, snapshot;
  ASSERT_TRUE(Quillon::UI::LoadPngImage(page, picture));
  EXPECT_GE(picture.width, 800);
  EXPECT_GE(picture.height, 500);
  EXPECT_GT(DrawnPixels(picture), (size_t)picture.width * picture.height / 20);
  ASSERT_TRUE(Quillon::UI::LoadPngImage(frame, snapshot));
  EXPECT_EQ(snapshot.width, 1600);
  EXPECT_EQ(snapshot.height, 900);
  EXPECT_GT(DrawnPixels(snapshot), (size_t)snapshot.width * snapshot.height / 10);
}

// A session as the user works the frame: `frame` prints the main menu as the top
// menu draws it (the admin folder that holds the rights files is no entry, a long
// name is cut to 63 characters); a tab click, a tab closed (its browse record reaches
// the log service), the exit question answered with 取消 (the session goes on), then
// with 退出 (the remaining tabs are closed and reported).
TEST(ScriptedSession, FrameTabsCloseAndTheExitQuestion) {
  const std::string program = ProgramPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "verdan program not built at " << program;
  std::unique_ptr<Quillon::Services::SampleServices> services = Quillon::Testing::NetStartServices();
  ASSERT_TRUE(services->IsRunning());
  Quillon::Services::ClearUserTrackLog();
  std::string longName;
  for (int i = 0; i < 70; ++i) longName += "长";
  Quillon::Services::Endpoint menu;
  menu.path = "/sx-api/API/sxGetMenu";
  const Quillon::Services::SampleData* data = &services->Data();
  menu.handler = [data, longName](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& rp,
                                  Quillon::Services::ServiceContext&) {
    rp.json = Quillon::Services::MenuDocument(*data, rq.json["group"].asString(), rq.Header("host"));
    Json::Value page;
    page["name"] = "说明";
    page["type"] = 2;
    page["url"] = "http://example.invalid/readme";
    for (const std::string& name : {std::string("__@Admin@__"), longName}) {
      Json::Value folder;
      folder["name"] = name;
      folder["type"] = 0;
      folder["submenu"].append(page);
      rp.json["menu"].append(folder);
    }
  };
  services->AddEndpoint(menu);

  verdan_test::TempDir dir;
  const std::string script = dir.path() + "session.txt";
  const std::string answers = dir.path() + "answers.txt";
  WriteFile(script,
            "frame\n"
            "quotes\n"
            "open 财务报表\n"
            "block 自定义-沪深 自定义\n"
            "find 营业利润\n"
            "pick 1\n"
            "open 公司分析\n"
            "tab 1\n"
            "close 2\n"
            "close 9\n"
            "quit\n"
            "tab\n"
            "quit\n");
  // The parameter dialog of the picked indicator (year, two choices, 确定), then the
  // exit question: 取消, then 退出.
  WriteFile(answers, "\n\n\n\n3\n1\n");
  std::string out;
  int status = RunShell("cd " + dir.path() + " && " + program + " --home " + dir.path() + "home/ --api " +
                            services->BaseUrl() + " run --script " + script + " < " + answers + " 2>&1",
                        out);
  EXPECT_EQ(status, 1) << out;  // `close 9` failed

  size_t shown = out.find("verdan> frame\n");
  ASSERT_NE(shown, std::string::npos) << out;
  std::string frame = out.substr(shown);
  frame = frame.substr(frame.find("main menu:\n"));
  frame = frame.substr(0, frame.find("verdan>"));
  std::string cut;
  for (int i = 0; i < 63; ++i) cut += "长";
  EXPECT_EQ(frame, "main menu:\n  行情\n  报表\n  数据分析\n  公司研究\n  资讯\n  " + cut + "\n");

  // The host's quote feed has pushed the session's index quotes to the bottom strip.
  size_t quotes = out.find("verdan> quotes\n  上证指数 ");
  ASSERT_NE(quotes, std::string::npos) << out;
  double shanghai = atof(out.c_str() + quotes + strlen("verdan> quotes\n  上证指数 "));
  EXPECT_GT(shanghai, 1000) << out.substr(quotes, 120);

  // The indicator search box: what it finds holds the typed text; the first result
  // becomes the report's column.
  size_t found = out.find("verdan> find 营业利润\nfind 营业利润: ");
  ASSERT_NE(found, std::string::npos) << out;
  EXPECT_NE(out.find("  1 ", found), std::string::npos) << out;
  EXPECT_NE(out.find("indicator 营业利润"), std::string::npos) << out;
  EXPECT_NE(out.find("column 1: 营业利润 "), std::string::npos) << out;

  for (const char* expected : {"verdan> tab 1\n  1 [沪深行情]  *\n  2 [财务报表]\n  3 [(E100)公司分析]\n",
                               "closed [财务报表]\n  1 [沪深行情]  *\n  2 [(E100)公司分析]\n", "close: N is 1 to 2\n",
                               "staying in the session\n", "verdan> tab\n  1 [沪深行情]  *\n  2 [(E100)公司分析]\n",
                               "[host] quote context saved"})
    EXPECT_NE(out.find(expected), std::string::npos) << "missing \"" << expected << "\" in\n" << out;

  // The competitor groups were fetched at start-up (the cache file is the server's
  // reply) and fill the "自定义" node of the report's navigation pane.
  Json::Value groups;
  std::ifstream cache(dir.path() + "home/locache/competitordata.json");
  ASSERT_TRUE(cache.good()) << out;
  cache >> groups;
  std::set<std::string> custom;
  for (const Json::Value& g : groups["result"])
    for (const Json::Value& m : g["list"]) {
      std::string code = m["seccode"].asString();
      if (code.find(".sh") != std::string::npos || code.find(".sz") != std::string::npos) custom.insert(code);
    }
  ASSERT_FALSE(custom.empty());
  std::string chosen = "block 自定义: " + std::to_string(custom.size()) +
                       " securities (navigation pane)\nreport: " + std::to_string(custom.size()) + " securities\n";
  EXPECT_NE(out.find(chosen), std::string::npos) << chosen << " in\n" << out;

  // One browse record per tab: the closed one first, the others when leaving.
  std::vector<std::string> names;
  for (const auto& e : Quillon::Services::UserTrackLogEntries()) names.push_back(e.content["workspacename"].asString());
  ASSERT_EQ(names.size(), 3u) << out;
  EXPECT_EQ(names[0], "财务报表");
  std::sort(names.begin() + 1, names.end());
  EXPECT_EQ(names[1], "公司分析");
  EXPECT_EQ(names[2], "沪深行情");
}

// The host's self-selected stocks through a session: the list kept in the profile
// folder is read at start; the session adds to it; the bottom strip's page link
// reloads a list changed behind the session's back; the list becomes the report's
// block. The price chart then follows revenue over three report dates (a bitmap
// saved), and the plans' workspace finds an indicator through its navigator's
// search box and adds it to the plan editor.
TEST(ScriptedSession, SelfStocksPriceChartAndThePlanNavigatorSearch) {
  const std::string program = ProgramPath();
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << "verdan program not built at " << program;
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "this build draws no pictures";
  std::unique_ptr<Quillon::Services::SampleServices> services = Quillon::Testing::NetStartServices();
  ASSERT_TRUE(services->IsRunning());
  verdan_test::TempDir dir;
  const std::string home = dir.path() + "home/";
  const std::string list = Quillon::Host::SelfStockManager::DefaultPath(home, "analyst01");
  ASSERT_TRUE(Quillon::Path::CreateDirectories(Quillon::Path::Parent(list)));
  ASSERT_TRUE(
      Quillon::Path::WriteFileAtomic(list, R"({"name":"我的自选","stocks":[{"code":"600000.sh","name":"浦发银行"}]})"));

  // Driven line by line through its standard input, so that the list can change
  // behind its back between two commands.
  verdan_test::ChildProgram session(program, {"--home", home, "--api", services->BaseUrl(), "run"},
                                    dir.path() + "stderr.txt", true);
  const auto limit = std::chrono::seconds(60);
  ASSERT_TRUE(session.WaitForOutput("[host] main window shown", limit)) << session.Output();
  EXPECT_NE(session.Output().find("[host] self-selected stocks: 1 (" + list + ")"), std::string::npos)
      << session.Output();
  session.SendLine("selfstock add 600519");
  ASSERT_TRUE(session.WaitForOutput("  600519.sh ", limit)) << session.Output();
  std::string saved;
  ASSERT_TRUE(Quillon::Path::ReadFile(list, saved));
  EXPECT_NE(saved.find("\"600519.sh\""), std::string::npos) << saved;

  // The page's side changed the list; its link tells the terminal.
  ASSERT_TRUE(Quillon::Path::WriteFileAtomic(
      list,
      R"({"name":"我的自选","stocks":[{"code":"601318.sh","name":"中国平安"},{"code":"000001.sz","name":"平安银行"},)"
      R"({"code":"600030.sh","name":"中信证券"}]})"));
  size_t mark = session.Output().size();
  session.SendLine("selfstock reload");
  ASSERT_TRUE(session.WaitForOutput("我的自选: 3 securities\n  601318.sh ", limit, mark))
      << session.Output().substr(mark);
  session.SendLine("open 财务报表");
  session.SendLine("selfstock use");
  ASSERT_TRUE(session.WaitForOutput("block 我的自选: 3 securities\nreport: 3 securities\n", limit, mark))
      << session.Output().substr(mark);

  // Revenue at three report dates (the parameter dialog: year, report date, type, 确定).
  for (const char* date : {"1", "5", "6"}) {
    session.SendLine(std::string("index ") + kRevenue);
    for (const char* answer : {"", date, "", ""}) session.SendLine(answer);
  }
  session.SendLine("download");
  session.SendLine("chart");
  const std::string bmp = dir.path() + "chart.bmp";
  session.SendLine("chart save " + bmp);
  ASSERT_TRUE(session.WaitForOutput("chart picture " + bmp, limit, mark)) << session.Output().substr(mark);
  const std::string out = session.Output().substr(mark);
  const size_t chart = out.find("chart 营业收入 of 601318.sh (lines), 3 points:\n");
  ASSERT_NE(chart, std::string::npos) << out;
  int dates[3] = {0, 0, 0};
  double values[3] = {0, 0, 0};
  std::istringstream points(out.substr(out.find('\n', chart) + 1));
  for (int i = 0; i < 3; ++i) {
    std::string day;
    points >> day >> values[i];
    dates[i] = atoi(Quillon::Text::ReplaceAll(day, "-", "").c_str());
    EXPECT_GT(values[i], 0) << day;
  }
  // In date order; revenue adds up over the year.
  EXPECT_EQ(dates[0], 20250331);
  EXPECT_EQ(dates[1], 20250630);
  EXPECT_EQ(dates[2], 20251231);
  EXPECT_LT(values[0], values[1]);
  EXPECT_LT(values[1], values[2]);
  std::string bytes;
  Quillon::UI::RenderedImage picture;
  ASSERT_TRUE(Quillon::Path::ReadFile(bmp, bytes));
  ASSERT_TRUE(Quillon::UI::DecodeBmp(bytes, picture));
  EXPECT_GT(DrawnPixels(picture), (size_t)picture.width * picture.height / 50);

  mark = session.Output().size();
  session.SendLine("open 指标方案");
  session.SendLine("find 营业利润");
  session.SendLine("pick 1");
  ASSERT_TRUE(session.WaitForOutput("plan column 1: 营业利润\n", limit, mark)) << session.Output().substr(mark);
  EXPECT_NE(session.Output().find("find 营业利润: ", mark), std::string::npos);
  session.SendLine("quit");
  session.SendLine("1");
  verdan_test::ChildProgram::Result end = session.Wait(limit);
  EXPECT_EQ(end.status, 0) << end.out << end.err;
}

}  // namespace
