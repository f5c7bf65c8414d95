// The indicator tree panel against the sample services: folder downloads with the
// placeholder child, clicks and double clicks, the search box opening a guid path,
// failures that keep the placeholder, and the window-less guid look-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/FrameMenu.h"
#include "host/Module.h"
#include "host/Window.h"
#include "report/ReportNodeData.h"
#include "report/TreeIndexData.h"
#include "report/TreeIndexDataLookup.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "support/TestHome.h"
#include "support/net_Services.h"

using namespace Quillon::ORB::VERDAN::ReportView::TreeIndexData;
using Quillon::Host::MessageLoop;
using Quillon::Services::IndexCatalogue;

namespace {

// Reads text into a Json::Value with a fresh CharReader over the whole buffer. The tests pass only
// JSON literals written in this file.
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  r->parse(text.data(), text.data() + text.size(), &v, &errs);
  return v;
}

// Records the indicator messages a panel posts to its container.
std::vector<LPARAM> g_added;
// Registered as test_tree_probe and opened as the container's second module. It appends each
// kMsgAddIndex LPARAM it receives to g_added and returns 0 for every message, recording nothing
// else.
class ProbeModule : public TavModule9 {
 public:
  LRESULT OnMessage(UINT msg, WPARAM, LPARAM lp) override {
    if (msg == kMsgAddIndex) g_added.push_back(lp);
    return 0;
  }
};

// Shares one sample-services instance across the suite and gives each test a fresh container.
// services_ is static, so the server starts once. container_ belongs to each test and is released
// before the host fixture tears down.
class TreeIndexDataTest : public verdan_test::HostFixture {
 protected:
  // Starts the services once and registers the probe type with a factory and a deleter. The
  // deleter casts back to ProbeModule so the derived destructor runs.
  static void SetUpTestSuite() {
    services_ = Quillon::Testing::NetStartServices().release();
    ASSERT_TRUE(services_->IsRunning());
    // The unary plus turns each capture-less lambda into a plain function pointer before it is
    // passed to the register call.
    uwpMyRegister(
        "test_tree_probe", +[]() -> TavModule9* { return new ProbeModule(); },
        +[](TavModule9* m) { delete static_cast<ProbeModule*>(m); }, 0, 0);
  }
  // Deletes the services released from the unique_ptr in setup and clears the pointer, so nothing
  // sees a freed instance after the suite.
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }

  // Each test starts with no injected faults and an empty access log, so Requests counts only this
  // test's traffic. The API base is pointed at the sample services, and old probe records are
  // dropped.
  void SetUp() override {
    HostFixture::SetUp();
    services_->ClearFaults();
    services_->ClearAccessLog();
    Quillon::ORB::VERDAN::FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    g_added.clear();
  }
  // Destroys the container, and with it the panel, before the host fixture's own teardown.
  void TearDown() override {
    if (container_) container_.reset();
    HostFixture::TearDown();
  }

  // The catalogue the sample services serve, used to build the expected tree labels.
  const IndexCatalogue& Catalogue() const { return Quillon::Services::IndexCatalogueFor(services_->Data()); }

  // Opens a panel of the type inside a container with the probe module.
  ORBTreeIndexData* Open(const std::string& type = "_@TuTU_VRN_ReportIndexTree_") {
    container_ = std::make_unique<ORBPanelContainer>(48);
    RECT rc;
    rc.right = 300;
    rc.bottom = 4000;
    container_->CreateContainerWindow(rc, nullptr, 1);
    // Two modules: the panel under test first and the probe second. That order is why
    // Modules().at(0) is the panel and why indicator messages land in g_added.
    ORBModuleParams params(2);
    params[0].typeName = type;
    params[1].typeName = "test_tree_probe";
    container_->CreatePanelContent(params, 0);
    // EXPECT instead of ASSERT, because a fatal assertion cannot return a value here. A failed
    // cast returns nullptr, and callers that need the panel check it with ASSERT_NE.
    EXPECT_EQ(container_->Modules().size(), 2u);
    auto* panel = dynamic_cast<ORBTreeIndexData*>(container_->Modules().at(0));
    EXPECT_NE(panel, nullptr);
    // Waits for the root download, so the tree already holds the section's top folders when the
    // test begins.
    Settle(panel);
    return panel;
  }
  // Pumps the message loop until three things hold: no download is in flight, no guid path is
  // being opened, and the loop's queue is empty. It gives up after 20 seconds. Callers assert the
  // result, so a hang shows up as a failure.
  static bool Settle(ORBTreeIndexData* panel) {
    return MessageLoop::Instance().RunUntil(
        [panel] {
          return panel->PendingDownloads() == 0 && !panel->IsOpeningPath() &&
                 MessageLoop::Instance().PendingMessages() == 0;
        },
        std::chrono::seconds(20));
  }
  // Counts logged requests whose path matches exactly. One folder download shows up as one more
  // treeList entry.
  size_t Requests(const std::string& path) const {
    size_t n = 0;
    for (const auto& r : services_->AccessLog())
      if (r.path == path) ++n;
    return n;
  }
  // Labels of the direct children of item, in tree order. A folder that is not loaded yet yields
  // only the placeholder text.
  static std::vector<std::string> ChildTexts(TavTreeCtrl& tree, HTREEITEM item) {
    std::vector<std::string> out;
    for (HTREEITEM c : tree.GetChildren(item)) out.push_back(tree.GetItemText(c));
    return out;
  }

  static Quillon::Services::SampleServices* services_;
  std::unique_ptr<ORBPanelContainer> container_;
};
// Defined out of class. It is null until the suite starts and null again after it ends.
Quillon::Services::SampleServices* TreeIndexDataTest::services_ = nullptr;

// Classifies and assigns single elements of a folder reply without any panel or network.
TEST(ReportNodeDataTest, ElementsOfAFolderReply) {
  struct Case {
    const char* element;
    ReportNodeData::ElementKind kind;
    const char* key;
    const char* name;
    int valuetype;
  };
  // A sectionid makes a folder even when a guid is present, and the sectionid becomes the key. A
  // guid alone makes an indicator keyed by guid. returntype int gives valuetype 1, int64 2, string
  // 3, double 4, date 5, and any other type such as float gives 0. An element with neither id is
  // Other, and its fields stay empty.
  const Case cases[] = {
      {R"({"sectionid": 12, "name": "利润表"})", ReportNodeData::ElementKind::Folder, "12", "利润表", 0},
      {R"({"sectionid": 7, "guid": "G", "name": "both"})", ReportNodeData::ElementKind::Folder, "7", "both", 0},
      {R"({"guid": "G1", "index_name": "净利润", "returntype": "int"})", ReportNodeData::ElementKind::Indicator, "G1",
       "净利润", 1},
      {R"({"guid": "G2", "index_name": "a", "returntype": "int64"})", ReportNodeData::ElementKind::Indicator, "G2", "a",
       2},
      {R"({"guid": "G3", "index_name": "a", "returntype": "string"})", ReportNodeData::ElementKind::Indicator, "G3",
       "a", 3},
      {R"({"guid": "G4", "index_name": "a", "returntype": "double"})", ReportNodeData::ElementKind::Indicator, "G4",
       "a", 4},
      {R"({"guid": "G5", "index_name": "a", "returntype": "date"})", ReportNodeData::ElementKind::Indicator, "G5", "a",
       5},
      {R"({"guid": "G6", "index_name": "a", "returntype": "float"})", ReportNodeData::ElementKind::Indicator, "G6", "a",
       0},
      {R"({"name": "neither"})", ReportNodeData::ElementKind::Other, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    Json::Value e = Parse(c.element);
    EXPECT_EQ(ReportNodeData::KindOf(e), c.kind);
    ReportNodeData node;
    // Assign reports success only for folders and indicators.
    EXPECT_EQ(node.Assign(e), c.kind != ReportNodeData::ElementKind::Other);
    EXPECT_EQ(node.key, c.key);
    EXPECT_EQ(node.name, c.name);
    EXPECT_EQ(node.valuetype, c.valuetype);
  }
}

// Reads a full indicator element. Unit is taken as written, and magnitudes given as a number
// leaves the string empty. Both parameters stay on the node, but the column built by MakeIndexData
// keeps only rdate and drops the SCode parameter.
TEST(ReportNodeDataTest, IndicatorFieldsAndColumnWithoutScode) {
  ReportNodeData node;
  ASSERT_TRUE(node.Assign(Parse(R"({"guid": "G", "index_name": "营业收入", "returntype": "double", "isIndex": true,
      "unit": "元", "magnitudes": 10000, "parameter_list": [
        {"displayname": "证券代码", "paramname": "SCode", "type": 0},
        {"displayname": "报告期", "paramname": "rdate", "type": 1}]})")));
  EXPECT_TRUE(node.isIndex);
  EXPECT_EQ(node.unit, "元");
  EXPECT_EQ(node.magnitudes, "");  // not a string
  ASSERT_EQ(node.parameters.size(), 2u);
  auto column = node.MakeIndexData();
  EXPECT_EQ(column->guid, "G");
  // 4 because returntype is double, following the same mapping as the table above.
  EXPECT_EQ(column->valuetype, 4);
  ASSERT_EQ(column->parameters.size(), 1u);
  EXPECT_EQ(column->parameters[0].paramname, "rdate");
  EXPECT_EQ(column->parameters[0].displayname, "报告期");
}

TEST(ReportNodeDataTest, FolderRepliesWithNumbersBeyondInt64AreReadNotThrown) {
  // A "code" or "isIndex" beyond the signed 64-bit range made the reader throw out
  // of the panel's message handler.
  struct Case {
    const char* reply;
    bool success;
    std::vector<std::string> items;  // texts under the root afterwards
  };
  // Codes of 2^64-1, 1.5e19 and -1e300 all count as failure and add nothing under the root. A code
  // of 0.0 counts as zero, and its folder is added. isIndex values outside int64 still let their
  // indicators load.
  const Case cases[] = {
      {R"({"code": 18446744073709551615, "result": [{"sectionid": 1, "name": "a"}]})", false, {}},
      {R"({"code": 1.5e19, "result": [{"sectionid": 1, "name": "a"}]})", false, {}},
      {R"({"code": -1e300, "result": []})", false, {}},
      {R"({"code": 0.0, "result": [{"sectionid": 1, "name": "a"}]})", true, {"a"}},
      {R"({"code": 0, "result": [{"guid": "G", "index_name": "x", "isIndex": 18446744073709551615},
                                 {"guid": "H", "index_name": "y", "isIndex": -1.5e19},
                                 {"guid": "I", "index_name": "z", "isIndex": 0.0}]})",
       true,
       {"x", "y", "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    ORBTreeIndexData panel;  // never created: only its tree is used
    bool applied = false;
    // ApplyFolderReply fills the tree under TVI_ROOT directly, with no download. The no-throw
    // check is the point of this test.
    ASSERT_NO_THROW(applied = panel.ApplyFolderReply(TVI_ROOT, Parse(c.reply)));
    EXPECT_EQ(applied, c.success);
    std::vector<std::string> texts;
    for (HTREEITEM item : panel.GetTreeCtrl().GetChildren(TVI_ROOT))
      texts.push_back(panel.GetTreeCtrl().GetItemText(item));
    EXPECT_EQ(texts, c.items);
  }
  // Shows how the large isIndex values were read: 2^64-1 becomes true and 0.0 becomes false, each
  // found by guid with FindIndex.
  ORBTreeIndexData panel;
  ASSERT_TRUE(panel.ApplyFolderReply(TVI_ROOT, Parse(R"({"code": 0, "result": [
      {"guid": "G", "index_name": "x", "isIndex": 18446744073709551615},
      {"guid": "I", "index_name": "z", "isIndex": 0.0}]})")));
  EXPECT_TRUE(panel.FindIndex("G")->isIndex);
  EXPECT_FALSE(panel.FindIndex("I")->isIndex);
}

// Each panel type name maps to its own section id. The root download posts userid and sectionid to
// treeList and logs its start and finish. It fills the root with the section's top folders. Each
// folder carries nonzero item data and is not yet loaded, and its single placeholder child carries
// data 0.
TEST_F(TreeIndexDataTest, EachVariantLoadsItsSectionRootWithPlaceholders) {
  struct Case {
    const char* type;
    const char* section;
  };
  const Case cases[] = {{"_@TuTU_VRN_ReportIndexTree_", "1"},
                        {"_@TuTU_VRN_ReportHKIndexTree_", "2"},
                        {"_@TuTU_VRN_ReportNOIndexTree_", "3"},
                        {"_@TuTU_VRN_ReportGBIndexTree_", "4001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Capture is restarted for each case before its panel opens, so that panel's download lines
    // are logged while capturing.
    TavChartLog::StopCapture();
    TavChartLog::StartCapture();
    ORBTreeIndexData* panel = Open(c.type);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetSectionId(), c.section);
    // The log line must match character for character, including its spelling and the CRLF before
    // the posted body.
    EXPECT_TRUE(HasLine(std::string("[ORBTreeIndexData::DownLoadData] nodename=根目录, nodeguid=") + c.section +
                        ", url:" + services_->BaseUrl() + "/ehr-interface/sxAPI/treeList. Post:\r\n" +
                        "{\"userid\":\"analyst01\",\"sectionid\":\"" + c.section + "\"}"));
    EXPECT_TRUE(HasLine(std::string("[ORBTreeIndexData::DownLoadData] downlaod nodename=根目录, nodeguid=") +
                        c.section + " finish."));
    TavTreeCtrl& tree = panel->GetTreeCtrl();
    // The expected labels follow the catalogue's order for this section's root, so the tree must
    // keep the order of the reply.
    const auto& root = *Catalogue().Folder(atoi(c.section));
    std::vector<std::string> expected;
    for (int id : root.folders) expected.push_back(Catalogue().folders.at(id).name);
    EXPECT_EQ(ChildTexts(tree, TVI_ROOT), expected);
    for (HTREEITEM top : tree.GetChildren(TVI_ROOT)) {
      EXPECT_NE(tree.GetItemData(top), 0u);
      EXPECT_EQ(ChildTexts(tree, top), std::vector<std::string>{kPlaceholderText});
      EXPECT_EQ(tree.GetItemData(tree.GetChildItem(top)), 0u);
      EXPECT_FALSE(panel->IsFolderLoaded(top));
    }
  }
}

// Clicking a top folder selects it, drop-highlights it and expands it. It downloads the folder
// with one treeList request and replaces the placeholder with the subfolders first and then the
// indicators. Each new child gets its own placeholder.
TEST_F(TreeIndexDataTest, ClickLoadsAFolderOnceAndReplacesThePlaceholder) {
  ORBTreeIndexData* panel = Open();
  TavTreeCtrl& tree = panel->GetTreeCtrl();
  HTREEITEM top = tree.GetRootItem();
  ASSERT_NE(top, nullptr);
  size_t before = Requests("/ehr-interface/sxAPI/treeList");
  ASSERT_TRUE(tree.ClickItem(top));
  ASSERT_TRUE(Settle(panel));
  EXPECT_EQ(tree.GetSelectedItem(), top);
  EXPECT_EQ(tree.GetDropHilightItem(), top);
  EXPECT_TRUE(tree.IsExpanded(top));
  EXPECT_TRUE(HasLine("[ORBTreeIndexData::OnClickTree] Click node strSelText= strHitText=" + tree.GetItemText(top)));
  // A folder's key is its sectionid as text, and atoi turns it back into the catalogue's folder
  // number.
  const auto& folder = *Catalogue().Folder(atoi(panel->NodeFromItem(top)->key.c_str()));
  std::vector<std::string> expected;
  for (int id : folder.folders) expected.push_back(Catalogue().folders.at(id).name);
  for (size_t i : folder.indicators) expected.push_back(Catalogue().indicators[i].name);
  EXPECT_EQ(ChildTexts(tree, top), expected);
  for (HTREEITEM sub : tree.GetChildren(top))
    EXPECT_EQ(ChildTexts(tree, sub), std::vector<std::string>{kPlaceholderText});
  // Exactly one request, so the click did not download twice.
  EXPECT_EQ(Requests("/ehr-interface/sxAPI/treeList"), before + 1);

  // A loaded folder is not downloaded again.
  ASSERT_TRUE(tree.ClickItem(top));
  ASSERT_TRUE(Settle(panel));
  EXPECT_EQ(Requests("/ehr-interface/sxAPI/treeList"), before + 1);
  EXPECT_EQ(ChildTexts(tree, top), expected);

  // A click beside the label (right of it) is not a hit.
  HTREEITEM second = tree.GetNextSiblingItem(top);
  RECT rc;
  ASSERT_TRUE(tree.GetItemRect(second, &rc, TRUE));
  POINT pt;
  pt.x = rc.right + 40;
  pt.y = rc.top + 2;
  tree.Click(pt);
  ASSERT_TRUE(Settle(panel));
  EXPECT_EQ(tree.GetSelectedItem(), top);
  EXPECT_FALSE(panel->IsFolderLoaded(second));
}

// Unusable replies keep the placeholder: a nonzero code, a code sent as a string, a missing
// result, or a missing code. An HTTP 500 also keeps it and logs its status. Once the faults are
// cleared, the same click loads the folder, so a failure never marks a folder as loaded.
TEST_F(TreeIndexDataTest, FailedFolderRepliesKeepThePlaceholderUntilAClickSucceeds) {
  ORBTreeIndexData* panel = Open();
  TavTreeCtrl& tree = panel->GetTreeCtrl();
  HTREEITEM top = tree.GetRootItem();
  const char* bodies[] = {R"({"code": 1, "result": []})", R"({"code": "0", "result": []})", R"({"code": 0})",
                          R"({"result": [{"sectionid": 1, "name": "x"}]})"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    Quillon::Services::Fault f;
    f.body = body;
    services_->SetFault("/ehr-interface/sxAPI/treeList", f);
    ASSERT_TRUE(tree.ClickItem(top));
    ASSERT_TRUE(Settle(panel));
    EXPECT_EQ(ChildTexts(tree, top), std::vector<std::string>{kPlaceholderText});
  }
  Quillon::Services::Fault down;
  down.status = 500;
  services_->SetFault("/ehr-interface/sxAPI/treeList", down);
  ASSERT_TRUE(tree.ClickItem(top));
  ASSERT_TRUE(Settle(panel));
  EXPECT_EQ(ChildTexts(tree, top), std::vector<std::string>{kPlaceholderText});
  EXPECT_TRUE(HasLine("[ORBTreeIndexData::DownLoadData] failed. status code :500"));

  services_->ClearFaults();
  ASSERT_TRUE(tree.ClickItem(top));
  ASSERT_TRUE(Settle(panel));
  EXPECT_TRUE(panel->IsFolderLoaded(top));
}

// Double-clicking a folder posts nothing. Double-clicking an indicator posts one kMsgAddIndex, and
// the group name becomes the top-level folder's label rather than the label of the indicator's
// direct parent.
TEST_F(TreeIndexDataTest, DoubleClickPostsIndicatorsOnlyWithTheirGroup) {
  ORBTreeIndexData* panel = Open();
  TavTreeCtrl& tree = panel->GetTreeCtrl();
  HTREEITEM top = tree.GetRootItem();
  ASSERT_TRUE(tree.ClickItem(top));
  ASSERT_TRUE(Settle(panel));
  // Expected to be a subfolder, since a loaded folder lists its folders before its indicators.
  HTREEITEM sub = tree.GetChildItem(top);
  ASSERT_TRUE(tree.ClickItem(sub));
  ASSERT_TRUE(Settle(panel));

  // A folder: nothing.
  ASSERT_TRUE(tree.DoubleClickItem(sub));
  ASSERT_TRUE(Settle(panel));
  EXPECT_TRUE(g_added.empty());

  HTREEITEM leaf = nullptr;
  // Keeps the last child whose node is flagged isIndex.
  for (HTREEITEM c : tree.GetChildren(sub))
    if (panel->NodeFromItem(c)->isIndex) leaf = c;
  ASSERT_NE(leaf, nullptr);
  ASSERT_TRUE(tree.ClickItem(leaf));
  ASSERT_TRUE(tree.DoubleClickItem(leaf));
  ASSERT_TRUE(Settle(panel));
  ASSERT_EQ(g_added.size(), 1u);
  // The LPARAM carries the node pointer itself, so it equals the pointer the panel holds for that
  // item. The probe only records it.
  auto* node = reinterpret_cast<ReportNodeData*>(g_added[0]);
  EXPECT_EQ(node, panel->NodeFromItem(leaf).get());
  EXPECT_TRUE(node->isIndex);
  EXPECT_NE(Catalogue().FindGuid(node->key), nullptr);
  EXPECT_EQ(panel->GetGroupName(), tree.GetItemText(top));
}

// A search posts userid, indexname and the panel's sectionid, and each entry's name contains the
// text. Choosing an entry walks its guid path, downloading and expanding each folder in turn,
// until the indicator is selected, drop-highlighted and shown.
TEST_F(TreeIndexDataTest, ChosenSearchResultOpensItsPathFolderByFolder) {
  ORBTreeIndexData* panel = Open();
  IndexSearchOperation& search = panel->GetSearchOperation();
  ASSERT_TRUE(search.CreateDownloadTask("营业收入"));
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return search.IsAsyncFinish(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(
      HasLine("[IndexSearchOperation::CreateDownloadTask]  post={\"userid\":\"analyst01\",\"indexname\":"
              "\"营业收入\",\"sectionid\":\"1\"}"));
  std::vector<IndexSearchEntry> entries = search.GetEntries();
  ASSERT_FALSE(entries.empty());
  // The deepest entry: three folders and the indicator.
  int pick = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_NE(entries[i].nodeName.find("营业收入"), std::string::npos);
    // A path with three slashes holds three folder ids and then the indicator guid. When several
    // entries match, the last one wins.
    if (std::count(entries[i].guidpath.begin(), entries[i].guidpath.end(), '/') == 3) pick = static_cast<int>(i);
  }
  ASSERT_GE(pick, 0);
  // The guid is the text after the last slash, for example "1/7/12/G" gives "G".
  const std::string guid = entries[pick].guidpath.substr(entries[pick].guidpath.rfind('/') + 1);

  ASSERT_TRUE(search.ChooseEntry(pick));
  ASSERT_TRUE(Settle(panel));
  TavTreeCtrl& tree = panel->GetTreeCtrl();
  HTREEITEM selected = tree.GetSelectedItem();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(panel->NodeFromItem(selected)->key, guid);
  EXPECT_EQ(tree.GetDropHilightItem(), selected);
  for (HTREEITEM p = tree.GetParentItem(selected); p; p = tree.GetParentItem(p)) EXPECT_TRUE(tree.IsExpanded(p));
  RECT rc;
  EXPECT_TRUE(tree.GetItemRect(selected, &rc, FALSE));  // scrolled into view
  EXPECT_TRUE(HasLine("[ORBTreeIndexData::OnSelectSearchIndex] Open " + entries[pick].nodeName + ", guid path " +
                      entries[pick].guidpath));

  // An empty guid path does nothing.
  panel->OpenGuidPath("x", "");
  // With an empty path no opening starts, and the earlier selection stays.
  EXPECT_FALSE(panel->IsOpeningPath());
  EXPECT_EQ(tree.GetSelectedItem(), selected);
}

// Typing in the search box (EN_CHANGE from the edit) searches; text typed while a
// search runs is searched when it ends, so the list answers what the box shows.
TEST_F(TreeIndexDataTest, TypingInTheSearchBoxSearchesTheLatestText) {
  ORBTreeIndexData* panel = Open();
  IndexSearchOperation& search = panel->GetSearchOperation();
  // Sets the edit text and sends a command packed as WM_COMMAND packs it: the high word 0x0300 is
  // the change notification and the low word is kSearchEditId. OnCommand returns true when the box
  // handles it.
  auto type = [&](const std::string& text) {
    panel->GetSearchEdit()->SetWindowTextW(text);
    EXPECT_TRUE(panel->OnCommand((WPARAM)((0x0300 << 16) | kSearchEditId), 0));
  };
  // The first search is held a moment by the service, so the second text is
  // surely typed while it runs.
  Quillon::Services::Fault slow;
  // The delay applies to one request only (times = 1). The first search is slow, and the follow-up
  // search answers at once.
  slow.delayMs = 300;
  slow.times = 1;
  services_->SetFault("/ehr-interface/sxAPI/getNodepath", slow);
  type("营业");
  // Right after the first typing, its search is still running.
  EXPECT_FALSE(search.IsAsyncFinish());
  type("营业利润");  // while the first search runs
  // A newer text is waiting behind the running search, so the search is not settled yet.
  EXPECT_FALSE(panel->IsSearchSettled());
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return panel->IsSearchSettled(); }, std::chrono::seconds(20)));
  EXPECT_EQ(search.GetSearchText(), "营业利润");
  std::vector<IndexSearchEntry> entries = search.GetEntries();
  ASSERT_FALSE(entries.empty());
  for (const IndexSearchEntry& e : entries) EXPECT_NE(e.nodeName.find("营业利润"), std::string::npos) << e.nodeName;
  // Two requests in all. The first text was searched, and then the held text was searched once
  // after the first search ended. The latest text is what the entries answer.
  EXPECT_EQ(Requests("/ehr-interface/sxAPI/getNodepath"), 2u);
  // Other commands of the panel are not the box's.
  EXPECT_FALSE(panel->OnCommand((WPARAM)((10 << 16) | kSearchEditId), 0));
}

// A search reply counts only when code is the number 0 and nodepath is an array. Otherwise the
// entries are empty and ChooseEntry(0) fails.
TEST_F(TreeIndexDataTest, SearchRepliesThatAreNotSuccessesGiveNoEntries) {
  ORBTreeIndexData* panel = Open();
  IndexSearchOperation& search = panel->GetSearchOperation();
  const char* bodies[] = {R"({"code": 1, "nodepath": [{"nodeName": "a", "guidpath": "1/2"}]})",
                          R"({"code": "0", "nodepath": [{"nodeName": "a", "guidpath": "1/2"}]})",
                          R"({"code": 0, "nodepath": {}})"};
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    Quillon::Services::Fault f;
    f.body = body;
    services_->SetFault("/ehr-interface/sxAPI/getNodepath", f);
    ASSERT_TRUE(search.CreateDownloadTask("净利润"));
    ASSERT_TRUE(MessageLoop::Instance().RunUntil([&] { return search.IsAsyncFinish(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(search.GetEntries().empty());
    EXPECT_FALSE(search.ChooseEntry(0));
  }
  // Elements without two strings are skipped.
  auto entries = IndexSearchOperation::ParseReply(
      Parse(R"({"code": 0, "nodepath": [{"nodeName": "a", "guidpath": 5}, {"nodeName": "b", "guidpath": "1/G"}]})"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].nodeName, "b");
}

// treeList is held for 300 ms, and the container is destroyed while the root download is still
// pending. The reply that arrives afterwards must be dropped without reaching the destroyed panel.
TEST_F(TreeIndexDataTest, LateFolderReplyAfterThePanelIsGoneIsDropped) {
  Quillon::Services::Fault slow;
  slow.delayMs = 300;
  services_->SetFault("/ehr-interface/sxAPI/treeList", slow);
  ORBTreeIndexData* panel = nullptr;
  container_ = std::make_unique<ORBPanelContainer>(48);
  RECT rc;
  rc.right = 300;
  rc.bottom = 600;
  container_->CreateContainerWindow(rc, nullptr, 1);
  ORBModuleParams params(1);
  params[0].typeName = "_@TuTU_VRN_ReportIndexTree_";
  container_->CreatePanelContent(params, 0);
  panel = dynamic_cast<ORBTreeIndexData*>(container_->Modules().at(0));
  ASSERT_NE(panel, nullptr);
  // Exactly one download in flight, the root folder started during content creation.
  EXPECT_EQ(panel->PendingDownloads(), 1u);
  container_.reset();
  // Waits until at least one line has been captured and the service has logged exactly one
  // request, the delayed root download.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil(
      [] { return TavChartLog::CapturedLines().size() > 0 && services_->AccessLog().size() == 1; },
      std::chrono::seconds(20)));
  // Finishes background tasks, then runs every queued message, so any late reply is handled inside
  // this test and not in a later one.
  Quillon::Host::TaskPool::WaitAll();
  MessageLoop::Instance().RunUntilIdle();
}

// LookupIndexByGuid works without a window. It downloads folders of the named market's section
// until the guid is found, then returns the node, the folder names along its path, and how many
// folders it loaded.
TEST_F(TreeIndexDataTest, GuidLookUpWalksTheMarketCatalogue) {
  // The last indicator of the 海外 section sits deepest in the walk.
  const Quillon::Services::CatalogueIndicator* last = nullptr;
  // sectionOf maps the first folder of an indicator's path to its section. The loop keeps the last
  // indicator in section 4001.
  for (const auto& ind : Catalogue().indicators)
    if (Catalogue().sectionOf.at(ind.folderPath.front()) == 4001) last = &ind;
  ASSERT_NE(last, nullptr);
  IndexLookupResult r = LookupIndexByGuid("海外", last->guid);
  ASSERT_TRUE(r.found) << r.error;
  EXPECT_EQ(r.node->key, last->guid);
  EXPECT_EQ(r.node->name, last->name);
  EXPECT_EQ(r.node->parameters.size(), last->params.size());
  std::vector<std::string> names;
  for (int id : last->folderPath) names.push_back(Catalogue().folders.at(id).name);
  EXPECT_EQ(r.folders, names);
  // More than three folders were downloaded on the way to this indicator.
  EXPECT_GT(r.foldersLoaded, 3);

  // The same guid under another market is not found, and the error names both the guid and the
  // market.
  IndexLookupResult other = LookupIndexByGuid("沪深", last->guid);
  EXPECT_FALSE(other.found);
  EXPECT_NE(other.error.find(last->guid), std::string::npos);
  EXPECT_NE(other.error.find("沪深"), std::string::npos);

  // A market name with no section fails before any download, with an unknown market error.
  IndexLookupResult market = LookupIndexByGuid("火星", last->guid);
  EXPECT_FALSE(market.found);
  EXPECT_EQ(market.foldersLoaded, 0);
  EXPECT_NE(market.error.find("unknown market"), std::string::npos);

  // A 503 from treeList ends the walk, and the error carries the status.
  Quillon::Services::Fault down;
  down.status = 503;
  services_->SetFault("/ehr-interface/sxAPI/treeList", down);
  IndexLookupResult failed = LookupIndexByGuid("海外", last->guid);
  EXPECT_FALSE(failed.found);
  EXPECT_NE(failed.error.find("status 503"), std::string::npos);
}

}  // namespace
