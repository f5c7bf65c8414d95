// The navigation tree panel: tree content, market selection and merging of
// industry blocks, the loading check, the block announcement (26097), the search
// ordering and the node refresh against the sample services.
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "frame/FrameMenu.h"
#include "host/Environment.h"
#include "host/Module.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "module/PostedPayload.h"
#include "navigation/ClassificationData.h"
#include "navigation/CompetitorData.h"
#include "navigation/ORBNaviTree.h"
#include "quotes/GlobalHQData.h"
#include "services/SampleClassification.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

namespace V = Quillon::ORB::VERDAN;
namespace C = Quillon::ORB::VERDAN::Classification;

namespace {

// Builds a small industry classification in the test home, with a root, two blocks and a nested
// block whose securities span several markets, plus a tag tree, loads them, and hosts the
// navigation tree module in a window that records each new-block message. Tests choose a
// classification name, find nodes by label and check the block ChooseItem returns, what is posted
// to the workspace, and the top nodes built from a '|'-separated list of names. NaviSearchTest
// swaps in a flat tag tree to check search ranking, the result limit and label cutting.
// NaviRefreshTest points the file storage at the sample services and checks that a node refresh
// rewrites or keeps both lists and file. CodeSet turns a list into a set so checks ignore order
// and duplicates.
std::set<std::string> CodeSet(const C::StockListPtr& list) {
  std::set<std::string> out;
  if (list)
    for (int i = 0; i < list->GetCount(); ++i) out.insert(list->GetStock(i));
  return out;
}

// One new-block message as the workspace got it; the codes are copied when it arrives, because the
// list behind wp is read only at that moment.
struct Received {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  std::set<std::string> codes;  // read when the workspace takes the message
};

class NaviTreeTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // 岚峰行业分类 (R)
    //  ├ 银行 (B): 600000.sh 830001.oc
    //  │  └ 城商行 (B1): 601009.sh 00700.hk 600000.sh AAPL-US.zg 4280032
    //  └ 证券 (S): 600030.sh 830002.oc
    Json::Value b1 = Node("城商行", "B1"), b = Node("银行", "B"), s = Node("证券", "S"), r = Node("岚峰行业分类", "R");
    // Json::Value append stores a copy, so b1 has to go into b before b is copied into r, or the
    // root would lack the nested block.
    b["child"].append(b1);
    r["child"].append(b);
    r["child"].append(s);
    Json::Value doc;
    doc["tree"] = r;
    WriteJson("lfhyfl", doc);
    WriteNode("B", {"600000.sh", "830001.oc"});
    // B1 repeats 600000.sh, which B also holds, so merged blocks can be checked to list each
    // security once.
    WriteNode("B1", {"601009.sh", "00700.hk", "600000.sh", "AAPL-US.zg", "4280032"});
    WriteNode("S", {"600030.sh", "830002.oc"});
    Json::Value tag;
    tag["md5"] = "m";
    tag["tree"]["name"] = "标签分类-沪深";
    tag["tree"]["tagcode"] = "TH";
    tag["tree"]["symbols"][0]["symbol"] = "000001.sz";
    tag["tree"]["symbols"][0]["name"] = "平安银行";
    WriteJson("标签分类-沪深", tag);
    C::LoadAllClassificationData();
    // Waits until the node lists are loaded, so each test sees full blocks and not the
    // still-loading state.
    C::GetClassificationDataNew("岚峰行业分类")->WaitNodeStock();

    workspace_ = Quillon::Host::CreateHostWindow([this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == V::kMsgNewBlock)
        workspaceGot_.push_back(
            {msg, wp, lp, CodeSet(std::make_shared<HQ::StockList>(*reinterpret_cast<const HQ::StockList*>(wp)))});
      return 0;
    });
    MoveWindow(workspace_, 0, 0, 300, 600, FALSE);
    module_ = Quillon::Host::CreateModule("@Verdan_NaviTree", workspace_);
    ASSERT_TRUE(module_);
    // The cast confirms that the registered module name created the navigation tree and not
    // another module type.
    tree_ = dynamic_cast<V::ORBNaviTree*>(module_);
    ASSERT_TRUE(tree_);
  }
  void TearDown() override {
    // The module is destroyed before the window that hosts it.
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(workspace_);
    HostFixture::TearDown();
  }
  static Json::Value Node(const char* name, const char* code) {
    Json::Value n;
    n["name"] = name;
    n["industrycode"] = code;
    return n;
  }
  void WriteJson(const std::string& name, const Json::Value& v) {
    Json::StreamWriterBuilder w;
    WriteHomeFile("classificationdata/" + name + ".json", Json::writeString(w, v));
  }
  void WriteNode(const std::string& code, const std::vector<std::string>& symbols) {
    Json::Value doc;
    for (const std::string& s : symbols) {
      doc["symbols"].append(s);
      // Each name is 名 plus its code, so names stay paired with symbols by position.
      doc["names"].append("名" + s);
    }
    WriteJson(code, doc);
  }
  std::vector<std::string> TopLabels() {
    std::vector<std::string> out;
    for (HTREEITEM i : tree_->GetTreeCtrl().GetChildren(TVI_ROOT)) out.push_back(tree_->GetTreeCtrl().GetItemText(i));
    return out;
  }

  HWND workspace_ = nullptr;
  TavModule9* module_ = nullptr;
  V::ORBNaviTree* tree_ = nullptr;
  std::vector<Received> workspaceGot_;
};

// A node's block merges its own and its descendants' securities, keeping only the markets the
// name's suffix selects: the bare name keeps .sh and .oc codes, five of the eight distinct ones,
// the 沪深新三板路演 suffix adds the plain numeric code, and a market with no members still gives a
// non-null empty block.
TEST_F(NaviTreeTest, IndustryBlocksTakeTheMarketsOfTheClassificationName) {
  struct Case {
    const char* classification;
    const char* node;
    std::set<std::string> codes;
  } cases[] = {
      {"岚峰行业分类", "岚峰行业分类", {"600000.sh", "830001.oc", "601009.sh", "600030.sh", "830002.oc"}},
      {"岚峰行业分类-沪深", "岚峰行业分类", {"600000.sh", "601009.sh", "600030.sh"}},
      {"岚峰行业分类-沪深", "银行", {"600000.sh", "601009.sh"}},
      {"岚峰行业分类-新三板", "岚峰行业分类", {"830001.oc", "830002.oc"}},
      {"岚峰行业分类-港股", "银行", {"00700.hk"}},
      {"岚峰行业分类-海外", "城商行", {"AAPL-US.zg"}},
      {"岚峰行业分类-沪深新三板路演", "银行", {"600000.sh", "830001.oc", "601009.sh", "4280032"}},
      {"岚峰行业分类-新三板", "城商行", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.classification) + " / " + c.node);
    tree_->SetClassificationName(c.classification);
    HTREEITEM item = tree_->GetView().FindItemByName(c.node);
    ASSERT_TRUE(item);
    C::StockListPtr block = tree_->ChooseItem(item);
    ASSERT_TRUE(block);
    EXPECT_EQ(CodeSet(block), c.codes);
    EXPECT_EQ((size_t)block->GetCount(), c.codes.size());  // each security once
    EXPECT_EQ(block->GetName(), c.node);
  }
  // A tag classification's base name has no market lists.
  EXPECT_TRUE(V::MarketListsFor("标签分类").empty());
}

// A click through the tree control yields the same block as ChooseItem, makes it the global
// current list and posts it, and the workspace sees it only after the loop runs.
TEST_F(NaviTreeTest, ChoosingANodePostsTheBlockToPanelAndWorkspace) {
  tree_->SetClassificationName("岚峰行业分类-沪深");
  HTREEITEM item = tree_->GetView().FindItemByName("证券");
  ASSERT_TRUE(tree_->GetTreeCtrl().ClickItem(item));  // the click arrives as WM_NOTIFY
  C::StockListPtr block = tree_->GetCurrentBlock();
  ASSERT_TRUE(block);
  EXPECT_EQ(CodeSet(block), (std::set<std::string>{"600030.sh"}));
  EXPECT_EQ(V::GlobalHQData::GetInstance()->GetCurrentList(), block);
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(workspaceGot_.size(), 1u);
  // The message carries the raw pointer of the very block the panel keeps as current.
  EXPECT_EQ(workspaceGot_[0].wp, reinterpret_cast<WPARAM>(block.get()));
}

// Industry blocks are made for each choice: two choices before the workspace takes
// the first message must not free the first block under it.
TEST_F(NaviTreeTest, TwoQuickChoicesBothReachTheWorkspaceIntact) {
  tree_->SetClassificationName("岚峰行业分类-沪深");
  ASSERT_TRUE(tree_->ChooseItem(tree_->GetView().FindItemByName("证券")));
  ASSERT_TRUE(tree_->ChooseItem(tree_->GetView().FindItemByName("城商行")));
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  ASSERT_EQ(workspaceGot_.size(), 2u);
  EXPECT_EQ(workspaceGot_[0].codes, (std::set<std::string>{"600030.sh"}));
  // 城商行 under 沪深 keeps its two .sh codes, and the repeated 600000.sh appears once.
  EXPECT_EQ(workspaceGot_[1].codes, (std::set<std::string>{"601009.sh", "600000.sh"}));
  // Every posted payload has been taken, so none is left pending once both messages are handled.
  EXPECT_EQ(V::PayloadsInFlight(), 0u);
}

TEST_F(NaviTreeTest, IndustryNodesGiveNoBlockWhileTheListsLoad) {
  tree_->SetClassificationName("岚峰行业分类");
  // Zero, empty and non-numeric values each mark the lists as still loading, so ChooseItem gives
  // null and nothing is posted.
  for (const char* flag : {"0", "", "x"}) {
    g_ORBEnvirormentVariables.AddVariables("@@VerdanNaviData", flag);
    EXPECT_FALSE(tree_->ChooseItem(tree_->GetView().FindItemByName("银行"))) << flag;
  }
  Quillon::Host::MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(workspaceGot_.empty());
}

TEST_F(NaviTreeTest, TopNodesFollowTheNamesInOrder) {
  WriteHomeFile("locache/competitordata.json",
                R"({"code":0,"result":[{"byname":"银行同业","list":[{"seccode":"600000.sh","secname":"浦发银行"},)"
                R"({"seccode":"830001.oc","secname":"新三板甲"},{"seccode":"000001.sz","secname":"平安银行"}]}]})");
  V::CompetitorData::GetInstance()->LoadJsonFile();
  // The list is split on '|': an empty part is ignored, an unknown name adds no node, 自定义 shows
  // the competitor groups, an industry name with a market suffix is labelled by its base name, and
  // the tag name keeps its full text.
  tree_->SetClassificationName("自定义-沪深||岚峰行业分类-沪深|标签分类-沪深|不存在");
  EXPECT_EQ(TopLabels(), (std::vector<std::string>{"自定义", "岚峰行业分类", "标签分类-沪深"}));
  C::StockListPtr group = tree_->ChooseItem(tree_->GetView().FindItemByName("银行同业"));
  // Competitor groups are filtered by market like industry blocks, so under 沪深 the .oc member is
  // dropped.
  EXPECT_EQ(CodeSet(group), (std::set<std::string>{"600000.sh", "000001.sz"}));
  tree_->SetClassificationName("自定义-新三板");
  EXPECT_EQ(CodeSet(tree_->ChooseItem(tree_->GetView().FindItemByName("银行同业"))),
            (std::set<std::string>{"830001.oc"}));
  EXPECT_EQ(CodeSet(tree_->ChooseItem(tree_->GetView().FindItemByName("标签分类-沪深"))), std::set<std::string>{});
  // An empty name list clears the tree.
  tree_->SetClassificationName("");
  EXPECT_EQ(tree_->GetTreeCtrl().GetCount(), 0u);
}

// ---- search ----

class NaviSearchTest : public NaviTreeTest {
 protected:
  // A tag tree whose labels are the given names, all below one root "根".
  void UseLabels(const std::vector<std::string>& labels) {
    Json::Value doc;
    doc["tree"]["name"] = "根";
    doc["tree"]["tagcode"] = "ROOT";
    int i = 0;
    for (const std::string& l : labels) {
      Json::Value n;
      n["name"] = l;
      n["tagcode"] = "T" + std::to_string(i++);
      doc["tree"]["child"].append(n);
    }
    // BuildTree puts the document straight into memory; tag codes T0, T1 and on follow label
    // order, which the t3 case relies on.
    ASSERT_TRUE(C::GetClassificationData("标签分类")->BuildTree(doc));
    tree_->SetClassificationName("标签分类");
  }
  std::vector<std::string> Search(const std::string& text) {
    // The search runs at once, so the results can be read straight afterwards.
    tree_->OnSearchText(text);
    std::vector<std::string> out;
    auto& results = tree_->GetSearchOperation().GetResults();
    for (int i = 0; i < results.GetCount(); ++i) out.push_back(results[i].label);
    return out;
  }
};

// Matching ignores case, and order within each tier follows tree order: for 银行 the exact label
// comes first, then 银行业 and 银行A as prefixes in their tree order, then 城商银行, which only contains
// it; the root 根 is searchable too.
TEST_F(NaviSearchTest, ExactMatchesComeFirstThenPrefixesThenContains) {
  UseLabels({"银行业", "城商银行", "银行", "Bank", "bank of x", "银行A"});
  struct Case {
    const char* text;
    std::vector<std::string> labels;
  } cases[] = {
      {"银行", {"银行", "银行业", "银行A", "城商银行"}},
      {"BANK", {"Bank", "bank of x"}},
      {"t3", {"Bank"}},        // the code "T3" is the second text
      {"商银", {"城商银行"}},  // contains only
      {"证券", {}},
      {"标签", {}},  // a prefix of the classification's name is no node's text
      {"根", {"根"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(c.text), c.labels) << c.text;
  // Typed into the box: every change (EN_CHANGE) searches what it shows.
  Quillon::UI::Control::SingleControl* box = tree_->GetSearchEdit();
  ASSERT_TRUE(box);
  box->SetWindowTextW("商银");
  // The WM_COMMAND wParam holds the notification code 0x0300 in the high word and the edit's id in
  // the low word; true means the panel handled it.
  EXPECT_TRUE(tree_->OnCommand((WPARAM)((0x0300 << 16) | V::kNaviSearchEditId), 0));
  auto& results = tree_->GetSearchOperation().GetResults();
  ASSERT_EQ(results.GetCount(), 1);
  EXPECT_STREQ(results[0].label, "城商银行");
}

// All twenty-five labels match as prefixes, and only the first ten in tree order are kept.
TEST_F(NaviSearchTest, AtMostTenResultsAndNothingForAnEmptyText) {
  std::vector<std::string> labels;
  for (int i = 0; i < 25; ++i) labels.push_back("行业" + std::to_string(i));
  UseLabels(labels);
  std::vector<std::string> got = Search("行业");
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got.front(), "行业0");
  // An empty text returns false and leaves the previous ten results in place.
  EXPECT_FALSE(tree_->GetSearchOperation().Search(""));
  EXPECT_EQ(tree_->GetSearchOperation().GetResults().GetCount(), 10);
  // Choosing a result selects its node and announces its block.
  C::StockListPtr block = tree_->ChooseSearchResult(3);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->GetName(), "行业3");
  EXPECT_EQ(tree_->GetTreeCtrl().GetItemText(tree_->GetTreeCtrl().GetSelectedItem()), "行业3");
  // Index 10 lies past the ten results, so nothing is chosen.
  EXPECT_FALSE(tree_->ChooseSearchResult(10));
}

// Labels over 63 characters are cut to 63 counted in characters, not bytes, so a CJK label keeps
// 63 whole characters; the row's description is the parent's label.
TEST_F(NaviSearchTest, LongLabelsAreCutToTheRowLimits) {
  std::string longLabel(70, 'a');
  std::string cjk;
  for (int i = 0; i < 70; ++i) cjk += "长";
  UseLabels({longLabel, cjk});
  Search("a");
  EXPECT_EQ(std::string(tree_->GetSearchOperation().GetResults()[0].label), std::string(63, 'a'));
  Search("长");
  const auto& row = tree_->GetSearchOperation().GetResults()[0];
  EXPECT_EQ(Quillon::Text::CharCount(row.label), 63u);
  EXPECT_EQ(std::string(row.description), "根");
}

// ---- refresh from the file storage ----

class NaviRefreshTest : public verdan_test::HostFixture {
 protected:
  static void SetUpTestSuite() { services_ = Quillon::Testing::NetStartServices().release(); }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(services_->IsRunning());
    // Node refreshes download from this base, so each test here talks only to the sample services.
    C::SetFileStorageBase(services_->BaseUrl());
  }
  void TearDown() override {
    C::SetFileStorageBase("");
    HostFixture::TearDown();
  }
  // State stays -1 until the callback runs, so a timeout after twenty seconds reads as failure.
  bool Update(const C::NaviTreeItemPtr& node) {
    std::atomic<int> state{-1};
    node->UpdateData([&state](bool ok) { state = ok ? 1 : 0; });
    Quillon::Host::MessageLoop::Instance().RunUntil([&state] { return state.load() >= 0; }, std::chrono::seconds(20));
    return state.load() == 1;
  }
  static Quillon::Services::SampleServices* services_;
};
Quillon::Services::SampleServices* NaviRefreshTest::services_ = nullptr;

// The file must equal SampleNodeSecurities for LF01, and the five market lists together must hold
// as many codes as that document has symbols, with the old 1.sh gone.
TEST_F(NaviRefreshTest, ARefreshReplacesListsAndFile) {
  auto node = std::make_shared<C::NaviTreeItem>("银行", "LF01");
  WriteHomeFile("classificationdata/LF01.json", "{\"symbols\":[\"1.sh\"],\"names\":[\"old\"]}");
  ASSERT_TRUE(Update(node));
  Quillon::Services::SampleData data(20261213);
  Json::Value expected = Quillon::Services::SampleNodeSecurities(data, "LF01");
  Json::Value written;
  Json::Reader().parse(ReadHomeFile("classificationdata/LF01.json"), written);
  EXPECT_EQ(written, expected);
  size_t stored = 0;
  for (const char* l : {"shsz", "oc", "hk", "fg", "road"}) stored += (size_t)node->GetMarketList(l)->GetCount();
  EXPECT_EQ(stored, (size_t)expected["symbols"].size());
  EXPECT_TRUE(CodeSet(node->GetMarketList("shsz")).count("1.sh") == 0);
}

// A 404 for an unknown node returns false, logs the status and node, and leaves the file and the
// lists loaded from it as they were.
TEST_F(NaviRefreshTest, AFailedRefreshKeepsListsAndFile) {
  auto node = std::make_shared<C::NaviTreeItem>("无", "NOSUCH");
  const std::string before = "{\"symbols\":[\"1.sh\"],\"names\":[\"old\"]}";
  WriteHomeFile("classificationdata/NOSUCH.json", before);
  ASSERT_TRUE(node->LoadSecuritiesFile(Home()));
  EXPECT_FALSE(Update(node));
  EXPECT_TRUE(HasLine("[NaviTreeItem::UpdateData] failed. status code :404.  node :NOSUCH"));
  EXPECT_EQ(ReadHomeFile("classificationdata/NOSUCH.json"), before);
  EXPECT_EQ(CodeSet(node->GetMarketList("shsz")), std::set<std::string>{"1.sh"});

  size_t requests = services_->AccessLog().size();
  // A node code with parent-directory steps is turned away before any request, as the unchanged
  // access log shows.
  auto hostile = std::make_shared<C::NaviTreeItem>("坏", "../../etc/passwd");
  EXPECT_FALSE(Update(hostile));
  EXPECT_EQ(services_->AccessLog().size(), requests);  // never requested
  EXPECT_TRUE(HasLineContaining("[NaviTreeItem::UpdateData] unsafe node code skipped."));
}

}  // namespace
