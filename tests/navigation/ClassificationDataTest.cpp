// Classification trees: market-list rules, tag subtree merging, the start-up load
// with its log lines, node securities files and unsafe node codes.
#include <gtest/gtest.h>

#include <set>

#include "host/Environment.h"
#include "host/SysKit.h"
#include "module/StartupHooks.h"
#include "navigation/ClassificationData.h"
#include "navigation/NaviJson.h"
#include "support/TestHome.h"

namespace C = Quillon::ORB::VERDAN::Classification;

namespace {

// A null list yields an empty vector, so a missing list compares equal to an empty expectation.
std::vector<std::string> Codes(const C::StockListPtr& list) {
  std::vector<std::string> out;
  if (list)
    for (int i = 0; i < list->GetCount(); ++i) out.push_back(list->GetStock(i));
  return out;
}

// Rules traced by the table: ".sh" or ".sz" go to kShsz, ".oc" to kOc and ".hk" to kHk. A '-'
// after the first character goes to kFg, and a trailing ".zg" also yields the part before it as
// zgSymbol. The all-digit "4280032" goes to kRoad. Unknown suffixes, a bare ".sh" and the empty
// string give -1. When markers collide, ".sh" beats ".hk" and ".hk" beats '-'.
TEST(MarketPlacementTest, SymbolsGoToTheirMarketList) {
  struct Case {
    const char* symbol;
    int list;
    const char* zg;
  } cases[] = {
      {"600000.sh", C::kShsz, ""},
      {"000001.sz", C::kShsz, ""},
      {"830001.oc", C::kOc, ""},
      {"00700.hk", C::kHk, ""},
      {"AAPL-US", C::kFg, ""},
      {"AAPL-US.zg", C::kFg, "AAPL-US"},
      {"4280032", C::kRoad, ""},
      {"600000.xx", -1, ""},
      {"ABC.us", -1, ""},
      {".sh", -1, ""},            // only a leading ".sh": not after the first character
      {"-12", -1, ""},            // a leading '-' is no separator, yet the symbol has one
      {"x.sh.hk", C::kShsz, ""},  // ".sh" wins over ".hk"
      {"A-B.hk", C::kHk, ""},     // ".hk" wins over '-'
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    C::MarketPlacement p = C::PlaceSymbol(c.symbol);
    EXPECT_EQ(p.list, c.list) << c.symbol;
    EXPECT_EQ(p.zgSymbol, c.zg) << c.symbol;
  }
}

// List names match regardless of case. An unknown name such as "us" stores nothing, and "road "
// with a trailing space is not a list name.
TEST(MarketPlacementTest, ListsAreNamedWithoutRegardToCase) {
  auto node = std::make_shared<C::NaviTreeItem>("银行", "LF01");
  auto list = std::make_shared<HQ::StockList>();
  node->SetMarketList("SHSZ", list);
  EXPECT_EQ(node->GetMarketList("shsz"), list);
  EXPECT_EQ(node->GetMarketList("Shsz"), list);
  node->SetMarketList("us", std::make_shared<HQ::StockList>());  // unknown: nothing stored
  EXPECT_EQ(node->GetMarketList("us"), nullptr);
  EXPECT_EQ(C::MarketListIndex("ZG"), C::kZg);
  EXPECT_EQ(C::MarketListIndex("road "), -1);
}

// There are six symbols but five names, so only the first five pairs count. Of those, "" and
// "999.xx" are dropped, leaving 3. "AAPL-US.zg" lands in kFg as written and, as "AAPL-US", in kZg
// with the same name.
TEST(MarketPlacementTest, OnlyPairsWithANameAreSortedAndEmptySymbolsSkipped) {
  Json::Value doc;
  for (const char* s : {"600000.sh", "", "00700.hk", "AAPL-US.zg", "999.xx", "830001.oc"}) doc["symbols"].append(s);
  for (const char* n : {"浦发银行", "空", "腾讯控股", "苹果", "未知"}) doc["names"].append(n);  // one short
  std::array<C::StockListPtr, C::kMarketListCount> lists;
  EXPECT_EQ(C::NaviTreeItem::SortIntoMarketLists(doc, "LF01", "银行", lists), 3u);
  EXPECT_EQ(Codes(lists[C::kShsz]), std::vector<std::string>{"600000.sh"});
  EXPECT_EQ(lists[C::kShsz]->GetStockName(0), "浦发银行");
  EXPECT_EQ(Codes(lists[C::kHk]), std::vector<std::string>{"00700.hk"});
  EXPECT_EQ(Codes(lists[C::kFg]), std::vector<std::string>{"AAPL-US.zg"});
  EXPECT_EQ(Codes(lists[C::kZg]), std::vector<std::string>{"AAPL-US"});
  EXPECT_EQ(lists[C::kZg]->GetStockName(0), "苹果");
  EXPECT_TRUE(Codes(lists[C::kOc]).empty());  // beyond the names
  // Each list carries the node code passed in, here "LF01".
  EXPECT_EQ(lists[C::kShsz]->GetCode(), "LF01");
}

// Securities files are read straight into the lists when they are plain JSON and
// through the value tree otherwise: both ways must give the same lists.
class SecuritiesFileTest : public verdan_test::HostFixture {};

// ParseJsonText decides whether a file counts as JSON, and LoadSecuritiesFile must agree. On
// success every market list must hold the same codes and names that SortIntoMarketLists builds
// from the parsed tree.
TEST_F(SecuritiesFileTest, FileReadingMatchesTheValueTree) {
  const char* const files[] = {
      R"({"names":["浦发银行","腾讯控股"],"symbols":["600000.sh","00700.hk"]})",
      R"({"symbols":["600000.sh","00700.hk","830001.oc"],"names":["浦发\"银行","腾讯\\控股"]})",  // escapes
      R"({"symbols":["600000.sh",5,null,{"a":[1]},"AAPL-US.zg",""],"names":[1,"b","c","d",null,"e"]})",
      R"( { "md5" : "x" , "names" : [ "a" ] , "extra" : {"k":[true,false]}, "symbols" : [ "600000.sh" , "00700.hk" ] } )",
      R"({"names":["a"],"symbols":"600000.sh"})",  // symbols not an array
      R"({"symbols":["600000.sh"]})",              // names missing
      R"({"names":[],"symbols":[]})",
      R"({})",
      R"(["600000.sh"])",                                                   // root not an object
      R"({"names":["a"],"symbols":["600000.sh"],"symbols":["00700.hk"]})",  // repeated member
      R"({"names":["a"],"symbols":["600000.sh"]} trailing)",                // text after the document
      R"({"names":["a"], /* note */ "symbols":["600000.sh"]})",
      R"({"names":["浦"],"symbols":["600000.sh"]})",
      R"({"names":["a"],"symbols":["600000.sh",]})",
  };
  const std::string home = Home();
  for (const char* text : files) {
    auto node = std::make_shared<C::NaviTreeItem>("银行", "LF99");
    const std::string path = node->SecuritiesFilePath(home);
    Quillon::Path::CreateDirectories(Quillon::Path::Parent(path));
    ASSERT_TRUE(Quillon::Path::WriteFileAtomic(path, text)) << path;
    Json::Value doc;
    const bool json = C::ParseJsonText(text, doc);
    EXPECT_EQ(node->LoadSecuritiesFile(home), json) << text;
    if (!json) continue;
    std::array<C::StockListPtr, C::kMarketListCount> expected;
    C::NaviTreeItem::SortIntoMarketLists(doc, "LF99", "银行", expected);
    for (int i = 0; i < C::kMarketListCount; ++i) {
      const C::StockListPtr got = node->GetMarketList(C::kMarketListNames[i]);
      // After a successful load all kMarketListCount lists exist, even the empty ones.
      ASSERT_NE(got, nullptr) << text;
      EXPECT_EQ(Codes(got), Codes(expected[(size_t)i])) << text << " list " << i;
      for (int k = 0; k < got->GetCount(); ++k)
        EXPECT_EQ(got->GetStockName(k), expected[(size_t)i]->GetStockName(k)) << text;
    }
  }
}

// ---- tag trees ----

Json::Value TagNode(const char* name, const char* code, std::vector<const char*> symbols) {
  // Builds a tag node; each symbol entry gets the name "n" followed by the symbol.
  Json::Value n;
  n["name"] = name;
  n["tagcode"] = code;
  for (const char* s : symbols) {
    Json::Value e;
    e["symbol"] = s;
    e["name"] = std::string("n") + s;
    n["symbols"].append(e);
  }
  return n;
}

// Each node holds its own symbols plus those of its descendants, each only once. Node b has {1}
// and b1 has {5, 1}, so b ends with 1.sh and 5.sh. The tree has six nodes including root.
TEST(TagTreeTest, EveryNodeHoldsItsSubtreeOnce) {
  // root
  //  ├ a {1,2}
  //  │  ├ a1 {2,3}
  //  │  └ a2 {3,4}
  //  └ b {1}
  //     └ b1 {5,1}
  Json::Value a = TagNode("a", "A", {"1.sh", "2.sh"});
  a["child"].append(TagNode("a1", "A1", {"2.sh", "3.sh"}));
  a["child"].append(TagNode("a2", "A2", {"3.sh", "4.sh"}));
  Json::Value b = TagNode("b", "B", {"1.sh"});
  b["child"].append(TagNode("b1", "B1", {"5.sh", "1.sh"}));
  Json::Value root = TagNode("root", "R", {});
  root["child"].append(a);
  root["child"].append(b);
  Json::Value doc;
  doc["md5"] = "abc";
  doc["tree"] = root;

  C::ClassificationData holder("标签分类");
  ASSERT_TRUE(holder.BuildTree(doc));
  EXPECT_EQ(holder.GetMd5(), "abc");
  EXPECT_EQ(holder.GetNodeCount(), 6u);
  struct Case {
    const char* node;
    std::vector<std::string> codes;
  } cases[] = {
      {"a1", {"2.sh", "3.sh"}},
      {"a", {"1.sh", "2.sh", "3.sh", "4.sh"}},
      {"b", {"1.sh", "5.sh"}},
      {"root", {"1.sh", "2.sh", "3.sh", "4.sh", "5.sh"}},
  };
  for (const Case& c : cases) {
    C::NaviTreeItemPtr n = holder.FindByName(c.node);
    ASSERT_TRUE(n) << c.node;
    EXPECT_EQ(Codes(n->GetSecurities()), c.codes) << c.node;
    EXPECT_EQ(n->GetSecurities()->GetName(), c.node);
  }
  // Parent links follow the tree, and a root has no parent.
  EXPECT_EQ(holder.FindByCode("B1")->GetParent(), holder.FindByName("b"));
  EXPECT_EQ(holder.GetRoots().front()->GetParent(), nullptr);
}

// When both codes are present, industrycode becomes the node code. A document without "tree" fails
// and leaves the holder with no nodes.
TEST(TagTreeTest, IndustryCodeWinsOverTagCode) {
  Json::Value root;
  root["name"] = "r";
  root["tagcode"] = "T";
  root["industrycode"] = "I";
  Json::Value doc;
  doc["tree"] = root;
  C::ClassificationData holder("标签分类");
  ASSERT_TRUE(holder.BuildTree(doc));
  EXPECT_EQ(holder.GetRoots().front()->GetCode(), "I");
  Json::Value noTree;
  noTree["md5"] = "x";
  EXPECT_FALSE(holder.BuildTree(noTree));
  EXPECT_EQ(holder.GetNodeCount(), 0u);
}

// Tag names resolve only through GetClassificationData. Industry names resolve only through
// GetClassificationDataNew, and all of them share one holder named "lfhyfl". Near-misses, and the
// name "lfhyfl" itself, resolve through neither function.
TEST(LookupTest, NamesResolveToTheirHolderOnly) {
  for (const char* n : {"标签分类", "标签分类-沪深", "标签分类-新三板"}) {
    ASSERT_TRUE(C::GetClassificationData(n)) << n;
    EXPECT_EQ(C::GetClassificationData(n)->GetName(), n);
    EXPECT_FALSE(C::GetClassificationDataNew(n)) << n;
  }
  for (const char* n : C::kIndustryNames) {
    EXPECT_FALSE(C::GetClassificationData(n)) << n;
    ASSERT_TRUE(C::GetClassificationDataNew(n)) << n;
    EXPECT_EQ(C::GetClassificationDataNew(n)->GetName(), "lfhyfl");
  }
  for (const char* n : {"", "标签分类 ", "岚峰行业分类-美股", "lfhyfl"}) {
    EXPECT_FALSE(C::GetClassificationData(n)) << n;
    EXPECT_FALSE(C::GetClassificationDataNew(n)) << n;
  }
}

// ---- loading from the installation folder ----

class ClassificationLoadTest : public verdan_test::HostFixture {
 protected:
  // Writes name.json under classificationdata/ in the test home.
  void WriteJson(const std::string& name, const Json::Value& v) {
    Json::StreamWriterBuilder w;
    WriteHomeFile("classificationdata/" + name + ".json", Json::writeString(w, v));
  }
  // An industry tree of `leaves` leaves below one root, codes "L0".. and "ROOT".
  void WriteIndustry(int leaves, const std::vector<std::string>& extraCodes = {}) {
    Json::Value root;
    root["name"] = "岚峰行业分类";
    root["industrycode"] = "ROOT";
    for (int i = 0; i < leaves; ++i) {
      Json::Value n;
      n["name"] = "行业" + std::to_string(i);
      n["industrycode"] = "L" + std::to_string(i);
      root["child"].append(n);
    }
    for (const std::string& code : extraCodes) {
      Json::Value n;
      n["name"] = "特殊" + code;
      n["industrycode"] = code;
      root["child"].append(n);
    }
    Json::Value doc;
    doc["tree"] = root;
    WriteJson("lfhyfl", doc);
  }
  void WriteNodeFile(const std::string& code, const std::vector<std::string>& symbols) {
    Json::Value doc;
    for (const std::string& s : symbols) {
      doc["symbols"].append(s);
      doc["names"].append("名" + s);
    }
    WriteJson(code, doc);
  }
  // Returns -1 when @@VerdanNaviData is unset; otherwise it returns the variable's integer value.
  static int NaviFlag() {
    std::string v = g_ORBEnvirormentVariables.GetVariable("@@VerdanNaviData");
    return v.empty() ? -1 : std::stoi(v);
  }
};

// LoadNodeStock(6) must return the number of leaves for every count here, from 0 to 13. The root
// has no file, so it adds nothing and keeps no lists.
TEST_F(ClassificationLoadTest, FewerNodesThanTasksAreAllLoadedByTheLastTask) {
  for (int leaves : {0, 3, 4, 5, 12, 13}) {
    SCOPED_TRACE(leaves);
    WriteIndustry(leaves);
    for (int i = 0; i < leaves; ++i) WriteNodeFile("L" + std::to_string(i), {std::to_string(600000 + i) + ".sh"});
    C::ClassificationDataNew holder;
    ASSERT_TRUE(holder.LoadData());
    holder.WaitNodeStock();
    EXPECT_EQ(holder.LoadNodeStock(6), (size_t)leaves);  // root has no file
    for (int i = 0; i < leaves; ++i)
      EXPECT_EQ(Codes(holder.FindByCode("L" + std::to_string(i))->GetMarketList("shsz")),
                std::vector<std::string>{std::to_string(600000 + i) + ".sh"});
    EXPECT_EQ(holder.FindByCode("ROOT")->GetMarketList("shsz"), nullptr);  // missing file: no lists
  }
}

// The start-up hook loads the tag holders, the industry tree and the node files. It logs start,
// end and per-file lines, warns about the missing 标签分类.json, and raises @@VerdanNaviData from 0 to
// 1.
TEST_F(ClassificationLoadTest, StartupLoadsAllHoldersLogsAndRaisesTheFlag) {
  Json::Value tag;
  tag["md5"] = "m";
  tag["tree"] = TagNode("标签分类-沪深", "TH", {"600000.sh"});
  WriteJson("标签分类-沪深", tag);
  WriteIndustry(2);
  WriteNodeFile("L0", {"600000.sh", "00700.hk"});
  g_ORBEnvirormentVariables.AddVariables("@@VerdanNaviData", 0);

  ASSERT_TRUE(Quillon::ORB::VERDAN::RunStartupHook(Quillon::ORB::VERDAN::StartupHook::LoadClassificationData));
  C::ClassificationDataNewPtr industry = C::GetClassificationDataNew("岚峰行业分类");
  // Node files load in the background, so the test waits before checking any node's lists.
  industry->WaitNodeStock();

  EXPECT_TRUE(HasLine("[LoadAllClassificationData] start ....."));
  EXPECT_TRUE(HasLine("[LoadAllClassificationData] end."));
  std::string dir = Home() + "classificationdata/";
  EXPECT_TRUE(HasLine("[ClassificationData::LoadData] start load file=" + dir + "标签分类-沪深.json"));
  EXPECT_TRUE(
      HasLineContaining("[ClassificationData::LoadData] read to json. file=" + dir + "标签分类-沪深.json, ticket="));
  EXPECT_TRUE(HasLineContaining("[ClassificationData::LoadData] file=" + dir + "标签分类-沪深.json, ticket="));
  EXPECT_TRUE(HasLineContaining("[ClassificationDataNew::LoadData] file=" + dir + "lfhyfl.json, ticket="));
  EXPECT_TRUE(HasLineContaining("[ClassificationDataNew::LoadNodeStock] ticket="));
  // Missing files leave their holders empty with a warning.
  EXPECT_TRUE(HasLine("[ClassificationData::LoadData] open file failed. error:No such file or directory. file:" + dir +
                      "标签分类.json"));
  EXPECT_EQ(C::GetClassificationData("标签分类")->GetNodeCount(), 0u);
  EXPECT_EQ(C::GetClassificationData("标签分类-沪深")->GetNodeCount(), 1u);
  EXPECT_EQ(C::GetClassificationData("标签分类-沪深")->GetMd5(), "m");
  EXPECT_EQ(Codes(industry->FindByCode("L0")->GetMarketList("hk")), std::vector<std::string>{"00700.hk"});
  EXPECT_EQ(NaviFlag(), 1);
}

// A truncated tree makes LoadData fail. No node loading starts, the holder stays empty and the
// flag stays 0.
TEST_F(ClassificationLoadTest, UnparsableTreeLeavesTheHolderEmpty) {
  WriteHomeFile("classificationdata/lfhyfl.json", "{\"tree\": {\"name\": ");
  g_ORBEnvirormentVariables.AddVariables("@@VerdanNaviData", 0);
  C::ClassificationDataNew holder;
  EXPECT_FALSE(holder.LoadData());
  EXPECT_FALSE(holder.IsNodeStockLoading());
  EXPECT_EQ(holder.GetNodeCount(), 0u);
  EXPECT_EQ(NaviFlag(), 0);
  EXPECT_TRUE(HasLineContaining("[ClassificationDataNew::LoadData] parse json failed."));
}

// Codes containing "..", '/' or '\\' get an empty file path and a skip line in the log. That keeps
// "../outside" from reading the file written outside the folder.
TEST_F(ClassificationLoadTest, NodeCodesThatLeaveTheFolderAreSkipped) {
  // A file outside the classification folder that a hostile code would reach.
  WriteHomeFile("outside.json", "{\"symbols\":[\"600000.sh\"],\"names\":[\"x\"]}");
  WriteIndustry(1, {"../outside", "..", "a/b", "c\\d"});
  WriteNodeFile("L0", {"600036.sh"});
  C::ClassificationDataNew holder;
  ASSERT_TRUE(holder.LoadData());
  holder.WaitNodeStock();
  EXPECT_EQ(Codes(holder.FindByCode("L0")->GetMarketList("shsz")), std::vector<std::string>{"600036.sh"});
  for (const char* code : {"../outside", "..", "a/b", "c\\d"}) {
    EXPECT_EQ(holder.FindByCode(code)->GetMarketList("shsz"), nullptr) << code;
    EXPECT_EQ(holder.FindByCode(code)->SecuritiesFilePath(Home()), "") << code;
    EXPECT_TRUE(HasLine(std::string("[ClassificationDataNew::LoadNodeStock] unsafe node code skipped:") + code))
        << code;
  }
}

}  // namespace
