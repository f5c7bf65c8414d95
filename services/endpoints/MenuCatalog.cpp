/*
 * Builds two frame menus, a full one and a short trial one, as static trees of MenuNode and turns
 * them into the JSON menu document. Each kind-1 item becomes a workspace file URL carrying the md5
 * of its generated content, so the menu and the file endpoint agree as long as both read the same
 * revision. Workspace file content is drawn from SampleData with a salt made of the key and its
 * revision. The two board workspaces also get one board line per industry or tag from the sample
 * classification data. The valid file keys are the kind-1 targets of either menu.
 */
#include "services/endpoints/MenuCatalog.h"

#include <set>

#include "host/SampleIndustries.h"
#include "host/SysKit.h"
#include "services/SampleClassification.h"

namespace Quillon {
namespace Services {

namespace {

// Node kinds: 0 folder, 1 workspace file, 2 web page, 3 analysis module, 4 report module; only
// folders carry children.
MenuNode Folder(const std::string& name, std::vector<MenuNode> children) { return {name, 0, "", std::move(children)}; }
MenuNode File(const std::string& name, const std::string& key) { return {name, 1, key, {}}; }
MenuNode Page(const std::string& name, const std::string& path) { return {name, 2, path, {}}; }
MenuNode Analysis(const std::string& name, const std::string& type) { return {name, 3, type, {}}; }
MenuNode Report(const std::string& name, const std::string& type) { return {name, 4, type, {}}; }

// Built once on first call and shared by every request.
const std::vector<MenuNode>& FullMenu() {
  static const std::vector<MenuNode> menu = {
      Folder("行情",
             {File("沪深行情", "hq/hs_quote.vws"), File("港股行情", "hq/hk_quote.vws"),
              File("全球指数", "hq/global_index.vws"), Page("行情概览", "/web/market/overview.html"),
              Folder("板块", {File("行业板块", "hq/blocks/industry.vws"), File("概念板块", "hq/blocks/concept.vws")})}),
      Folder("报表", {Report("财务报表", "_@TuTU_VRN_ReportData_"), Report("日期报表", "_@TuTU_VRN_ReportData2_"),
                      Folder("我的指标", {Report("A股我的指标", "_@TuTU_VRN_ReportMyIndex_"),
                                          Report("港股我的指标", "_@TuTU_VRN_ReportMyHKIndex_"),
                                          Report("新三板我的指标", "_@TuTU_VRN_ReportMyNOTCBBIndex_"),
                                          Report("全球我的指标", "_@TuTU_VRN_ReportMyGBIndex_")}),
                      Report("指标方案", "@iRptMyPlan"),
                      // A file URL whose folder has a dot and whose name has none.
                      File("报表版式", "layouts.v2/report_layout")}),
      Folder(
          "数据分析",
          {Analysis("公司分析", "_@Tutu_VRN_DataAnalysis_"), Analysis("资本市场路线", "_@Tutu_VRN_CMRDataAnalysis_"),
           Analysis("资本市场线", "_@Tutu_VRN_CMLDataAnalysis_"), Analysis("竞争分析", "_@Tutu_VRN_CompDataAnalysis_"),
           Analysis("IPO前景展望", "_@Tutu_VRN_IPODataAnalysis_"), Analysis("经营分析", "_@Tutu_VRN_OperDataAnalysis_"),
           Folder("分析模板", {File("估值分析模板", "analysis/valuation.vws")})}),
      Folder("公司研究",
             {Page("公司公告", "/web/research/notices.html"), Page("研究报告", "/web/research/reports.html"),
              File("公司档案", "research/company_profile.vws")}),
      Page("资讯", "/web/news/index.html"),
  };
  return menu;
}

// Every file key here also appears in the full menu.
const std::vector<MenuNode>& TrialMenu() {
  static const std::vector<MenuNode> menu = {
      Folder("行情", {File("沪深行情", "hq/hs_quote.vws"), Page("行情概览", "/web/market/overview.html")}),
      Folder("报表", {Report("财务报表", "_@TuTU_VRN_ReportData_")}),
      Folder("数据分析", {Analysis("公司分析", "_@Tutu_VRN_DataAnalysis_")}),
      Page("资讯", "/web/news/index.html"),
  };
  return menu;
}

// Depth-first over the whole tree; the set drops keys that appear in both menus.
void CollectKeys(const std::vector<MenuNode>& nodes, std::set<std::string>& keys) {
  for (const MenuNode& n : nodes) {
    if (n.type == 1) keys.insert(n.target);
    CollectKeys(n.children, keys);
  }
}

Json::Value ItemJson(const SampleData& data, const MenuNode& node, const std::string& base) {
  Json::Value item(Json::objectValue);
  item["name"] = node.name;
  item["type"] = node.type;
  switch (node.type) {
    case 0: {
      Json::Value sub(Json::arrayValue);
      for (const MenuNode& child : node.children) sub.append(ItemJson(data, child, base));
      item["submenu"] = sub;
      break;
    }
    case 1:
      item["file"] = base + kWorkspaceFilePrefix + node.target;
      item["md5"] = Md5_Encode(WorkspaceFileContent(data, node.target));
      break;
    case 2:
      item["url"] = base + node.target;
      break;
    default:
      // Analysis and report items carry the module type as written, with no host.
      item["file"] = node.target;
      break;
  }
  return item;
}

bool IsShanghaiOrShenzhen(const std::string& symbol) {
  const size_t n = symbol.size();
  // Requires at least one character before a lowercase ".sh" or ".sz" suffix; ".SH" does not
  // match.
  return n > 3 && (symbol.compare(n - 3, 3, ".sh") == 0 || symbol.compare(n - 3, 3, ".sz") == 0);
}

// "Board=<name>|<symbol>,<symbol>,..." with the board's Shanghai and Shenzhen members.
std::string BoardLine(const std::string& name, const std::vector<std::string>& symbols) {
  // For "X" with {"600000.sh", "0005.hk", "000001.sz"} this gives
  // "Board=X|600000.sh,000001.sz\r\n"; a board with no such members still yields "Board=X|\r\n".
  std::string line = "Board=" + name + "|";
  bool first = true;
  for (const std::string& s : symbols) {
    if (!IsShanghaiOrShenzhen(s)) continue;
    line += (first ? "" : ",") + s;
    first = false;
  }
  return line + "\r\n";
}

// The boards of the board workspaces: the industries of the industry tree (its
// second level) and the label nodes of the Shanghai and Shenzhen tag tree.
std::string BoardLines(const SampleData& data, const std::string& key) {
  std::string text;
  if (key == "hq/blocks/industry.vws") {
    for (const std::string& code : SampleIndustryCodes()) {
      const std::vector<int> industries = SampleIndustriesOfNode(code);
      // Only six-character codes that map to exactly one industry become boards, named by that
      // industry's level2 name.
      if (code.size() != 6 || industries.size() != 1) continue;
      const Json::Value node = SampleNodeSecurities(data, code);
      std::vector<std::string> symbols;
      for (const Json::Value& s : node["symbols"]) symbols.push_back(s.asString());
      text += BoardLine(Host::SampleIndustries()[(size_t)industries[0]].level2, symbols);
    }
  } else if (key == "hq/blocks/concept.vws") {
    // Tags are the second level under the tree root, and their members are objects whose "symbol"
    // field is read, unlike the plain text list of a node's securities.
    const Json::Value tree = SampleTagTree(data, "标签分类-沪深");
    for (const Json::Value& group : tree["tree"]["child"])
      for (const Json::Value& tag : group["child"]) {
        std::vector<std::string> symbols;
        for (const Json::Value& s : tag["symbols"]) symbols.push_back(s["symbol"].asString());
        text += BoardLine(tag["name"].asString(), symbols);
      }
  }
  // Any other key has no board lines.
  return text;
}

}  // namespace

const std::vector<MenuNode>& MenuForGroup(const std::string& group) {
  // Exact match: only the group "trial" gets the short menu.
  return group == "trial" ? TrialMenu() : FullMenu();
}

std::vector<std::string> AllWorkspaceFileKeys() {
  std::set<std::string> keys;
  CollectKeys(FullMenu(), keys);
  CollectKeys(TrialMenu(), keys);
  // Sorted and free of duplicates, as the set leaves them.
  return std::vector<std::string>(keys.begin(), keys.end());
}

bool IsWorkspaceFileKey(const std::string& key) {
  // Rebuilds the key list on every call.
  for (const std::string& k : AllWorkspaceFileKeys())
    if (k == key) return true;
  return false;
}

std::string WorkspaceFileContent(const SampleData& data, const std::string& key) {
  const int revision = data.FileRevision(key);
  // Every value below is drawn with this salt, so a new revision changes columns, rows and
  // splitter together. For example, key "hq/hs_quote.vws" at revision 2 draws from
  // "hq/hs_quote.vws#2:cols" and so on.
  const std::string salt = key + "#" + std::to_string(revision);
  std::string text = "[Workspace]\r\n";
  text += "Key=" + key + "\r\n";
  text += "Revision=" + std::to_string(revision) + "\r\n";
  text += Text::Format("Columns=%d\r\nRows=%d\r\n", data.Int(salt + ":cols", 4, 12), data.Int(salt + ":rows", 20, 80));
  text += Text::Format("Splitter=%.02f\r\n", data.Uniform(salt + ":split", 0.2, 0.8));
  text += "Stock=600000.sh\r\n";
  text += BoardLines(data, key);
  // Workspace files that open a module workspace or a page of the services.
  if (key == "analysis/valuation.vws") text += "Analysis=公司分析\r\nPage=估值分析\r\n";
  if (key == "layouts.v2/report_layout") text += "Report=财务报表\r\n";
  if (key == "research/company_profile.vws") text += "Page=/verdoNew/companybgc.html\r\n";
  return text;
}

Json::Value MenuDocument(const SampleData& data, const std::string& group, const std::string& host) {
  // URLs always use plain http on the address the request came to.
  const std::string base = "http://" + host;
  Json::Value doc(Json::objectValue);
  doc["domain"] = host;
  doc["group"] = group;
  Json::Value menu(Json::arrayValue);
  for (const MenuNode& node : MenuForGroup(group)) menu.append(ItemJson(data, node, base));
  doc["menu"] = menu;
  return doc;
}

}  // namespace Services
}  // namespace Quillon
