// The securities file: round trip, quoting, bad lines and atomic replacement.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Securities.h"
#include "host/SysKit.h"
#include "support/TestHome.h"

using Quillon::Host::LoadSecuritiesFile;
using Quillon::Host::ParseSecuritiesCsv;
using Quillon::Host::SecurityRecord;
using Quillon::Host::WriteSecuritiesFile;

namespace {

// Lists the entries of a directory, skipping names that begin with a dot, including "." and "..".
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

class SecuritiesFile : public ::testing::Test {
 protected:
  std::string PathIn(const std::string& rel) const { return dir_.path() + rel; }
  // Each test gets its own temporary directory, and its path is used as a prefix for file names.
  verdan_test::TempDir dir_;
};

}  // namespace

TEST_F(SecuritiesFile, RoundTripOfTheSampleUniverse) {
  auto universe = Quillon::Host::GenerateSampleSecurities();
  std::string path = Quillon::Host::SecuritiesFilePath(dir_.path());
  EXPECT_EQ(path, dir_.path() + "config/securities.csv");
  ASSERT_TRUE(WriteSecuritiesFile(path, universe));

  std::string text;
  ASSERT_TRUE(Quillon::Path::ReadFile(path, text));
  // The header line is exactly 31 bytes, including its newline.
  EXPECT_EQ(text.compare(0, 31, "code,name,market,kind,table,id\n"), 0);

  std::vector<SecurityRecord> loaded;
  std::vector<int> bad;
  ASSERT_TRUE(LoadSecuritiesFile(path, loaded, &bad));
  EXPECT_TRUE(bad.empty());
  EXPECT_EQ(loaded, universe);
}

TEST_F(SecuritiesFile, NamesWithCommasAndQuotesSurvive) {
  // A comma in a name and quotes around "B" must be quoted on write and unquoted on read to come
  // back equal.
  std::vector<SecurityRecord> records = {
      {"AAPL.us", "Apple, Inc.", 4, 1, 4, 1},
      {"BRKB.us", "Berkshire \"B\"", 4, 1, 4, 2},
      {"600000.sh", "浦发银行", 2, 1, 0, 3},
  };
  std::string path = PathIn("s.csv");
  ASSERT_TRUE(WriteSecuritiesFile(path, records));
  std::vector<SecurityRecord> loaded;
  ASSERT_TRUE(LoadSecuritiesFile(path, loaded));
  EXPECT_EQ(loaded, records);
}

TEST_F(SecuritiesFile, WriteReplacesAtomicallyAndRefusesLineBreaks) {
  std::string path = PathIn("config/securities.csv");
  std::vector<SecurityRecord> first = {{"600000.sh", "浦发银行", 2, 1, 0, 1}};
  ASSERT_TRUE(WriteSecuritiesFile(path, first));
  std::vector<SecurityRecord> second = {{"600030.sh", "中信证券", 2, 1, 0, 1}};
  ASSERT_TRUE(WriteSecuritiesFile(path, second));
  // After the second write only the target file is left in the folder, with no leftover temporary
  // file.
  EXPECT_EQ(FilesIn(PathIn("config")), std::vector<std::string>{"securities.csv"});

  std::vector<SecurityRecord> broken = {{"600000.sh", "浦发\n银行", 2, 1, 0, 1}};
  // A line break in a name makes the write fail, and the file still holds the second set of
  // records.
  EXPECT_FALSE(WriteSecuritiesFile(path, broken));
  std::vector<SecurityRecord> loaded;
  ASSERT_TRUE(LoadSecuritiesFile(path, loaded));
  EXPECT_EQ(loaded, second);

  // A folder in the way of the file: the write fails and reports it.
  ASSERT_TRUE(Quillon::Path::CreateDirectories(PathIn("blocked/securities.csv")));
  EXPECT_FALSE(WriteSecuritiesFile(PathIn("blocked/securities.csv"), first));
}

TEST_F(SecuritiesFile, MissingFileIsAFailure) {
  std::vector<SecurityRecord> loaded = {{"600000.sh", "x", 2, 1, 0, 1}};
  EXPECT_FALSE(LoadSecuritiesFile(PathIn("none.csv"), loaded));
  // A failed load also empties the output vector, so it does not keep the record it held before.
  EXPECT_TRUE(loaded.empty());
}

// Every bad line is skipped with its line number; the good lines around it load in order.
TEST(SecuritiesCsv, BadLinesAreSkippedAndReported) {
  struct Case {
    const char* line;
    const char* what;
  };
  const Case bad[] = {
      {"600001.sh,邯郸钢铁,2,1,0", "five fields"},
      {"600001.sh,邯郸钢铁,2,1,0,9,extra", "seven fields"},
      {"600001.sh,邯郸钢铁,2,1,0,x9", "id not a number"},
      {"600001.sh,邯郸钢铁,2,1,0,0", "id zero"},
      {"600001.sh,邯郸钢铁,2,1,0,99999999999", "id too large"},
      {"600001.sh,邯郸钢铁,2,1,15,9", "table out of range"},
      {"600001.sh,邯郸钢铁,2,1,-1,9", "negative table"},
      {"600001.sh,邯郸钢铁,256,1,0,9", "market out of range"},
      {"600001.sh,邯郸钢铁,2, 1,0,9", "blank in number"},
      {"600001.sz,邯郸钢铁,2,1,0,9", "suffix of another table"},
      {"600001,邯郸钢铁,2,1,0,9", "no suffix"},
      {".sh,空代码,2,1,0,9", "empty code"},
      {"123456789012345678901234.sh,长代码,2,1,0,9", "code too long"},
      {"60 0001.sh,邯郸钢铁,2,1,0,9", "blank in code"},
      {"\"600001.sh,邯郸钢铁,2,1,0,9", "unterminated quote"},
      {"\"600001.sh\"x,邯郸钢铁,2,1,0,9", "text after quote"},
      {"600000.sh,重复代码,2,1,0,9", "code repeated"},
      {"600002.sh,重复编号,2,1,0,1", "id repeated"},
  };
  for (const Case& c : bad) {
    std::string text = std::string("code,name,market,kind,table,id\n") + "600000.sh,浦发银行,2,1,0,1\n" + c.line +
                       "\n" + "HSI.hk,恒生指数,3,2,5,2\n";
    std::vector<SecurityRecord> out;
    std::vector<int> lines;
    ParseSecuritiesCsv(text, out, &lines);
    ASSERT_EQ(out.size(), 2u) << c.what;
    EXPECT_EQ(out[0].code, "600000.sh") << c.what;
    EXPECT_EQ(out[1].code, "HSI.hk") << c.what;
    EXPECT_EQ(lines, std::vector<int>{3}) << c.what;
  }
}

TEST(SecuritiesCsv, ToleratesBomCrLfBlankLinesAndNoHeader) {
  std::vector<SecurityRecord> out;
  std::vector<int> lines;
  // The byte-order mark and CR LF endings are skipped. The blank line is passed over without being
  // reported, and the last line is read even without a newline.
  ParseSecuritiesCsv(
      "\xEF\xBB\xBF"
      "code,name,market,kind,table,id\r\n\r\n600000.sh,浦发银行,2,1,0,1\r\n"
      "HSI.hk,恒生指数,3,2,5,2",
      out, &lines);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (SecurityRecord{"600000.sh", "浦发银行", 2, 1, 0, 1}));
  EXPECT_EQ(out[1], (SecurityRecord{"HSI.hk", "恒生指数", 3, 2, 5, 2}));
  EXPECT_TRUE(lines.empty());

  // Without a header the first line is read as data. The output now holds a single record, so the
  // two records from the previous call are not kept.
  ParseSecuritiesCsv("USDCNY.fe,美元兑人民币,0,5,6,7\n", out, &lines);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, 7);
}
