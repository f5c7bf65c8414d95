/*
 * Derives the classification documents from the sample securities universe and the sample industry
 * list. Industry() builds the LF code tree once per process. PoolsOf builds the member lists once
 * per seed and caches them under a mutex. Node files, symbol lookups and tag trees all read these
 * two caches. Tag trees draw members at random from the industries each TagGroup names, using a
 * SplitMix64 seeded from the data's hash of the tree name. WriteSampleClassificationData writes
 * every node file and tag tree, then the industry tree file that marks the directory as done.
 */
#include "services/SampleClassification.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "host/JsonText.h"
#include "host/SampleIndustries.h"
#include "host/SysKit.h"
#include "platform/quotes/SplitMix64.h"

namespace Quillon {
namespace Services {

namespace {

// Theme tags and the industries (second level) whose companies they hold.
struct TagGroup {
  const char* name;
  std::vector<const char*> industries;
};
// Each group becomes one child of a tag tree's root. An industry name that matches no level2 entry
// adds no candidates.
const std::vector<TagGroup>& TagGroups() {
  static const std::vector<TagGroup> groups = {
      {"人工智能", {"软件开发", "IT服务", "计算机设备", "半导体"}},
      {"新能源车", {"电池", "乘用车", "汽车零部件", "能源金属"}},
      {"光伏", {"光伏设备", "电网设备"}},
      {"储能", {"电池", "电网设备", "光伏设备"}},
      {"半导体", {"半导体", "元件", "光学光电子"}},
      {"芯片", {"半导体", "元件"}},
      {"云计算", {"IT服务", "软件开发", "计算机设备", "通信设备"}},
      {"大数据", {"IT服务", "软件开发", "通信服务"}},
      {"区块链", {"软件开发", "IT服务", "多元金融"}},
      {"元宇宙", {"游戏", "影视院线", "消费电子", "广告营销"}},
      {"创新药", {"化学制药", "生物制品", "医疗服务"}},
      {"医疗器械", {"医疗器械", "医疗服务"}},
  };
  return groups;
}
// Every group gets one tag per word, named "group-word" and coded by group and word number.
const char* const kTagWords[] = {"核心",     "受益",   "龙头", "设备", "材料", "应用",     "服务", "出海",
                                 "国产替代", "高股息", "小盘", "大盘", "并购", "专精特新", "央企"};

// codeKey is "industrycode" in the industry tree and "tagcode" in tag trees.
Json::Value Node(const std::string& name, const char* codeKey, const std::string& code) {
  Json::Value n(Json::objectValue);
  n["name"] = name;
  n[codeKey] = code;
  return n;
}

// Industry node codes: "LF" the root, "LFnn" a first level, "LFnnmm" a second level.
struct IndustryTree {
  Json::Value document;
  std::vector<std::string> codes;
  std::set<std::string> codeSet;
  // Each node maps to indices into Host::SampleIndustries(): a second level to its own index, a
  // first level to all of its second levels, and the root to every industry.
  std::map<std::string, std::vector<int>> industriesOf;  // node code -> second-level industries
};

const IndustryTree& Industry() {
  // The lambda runs once, on the first call; a function-local static initialiser is run only once
  // even when callers arrive concurrently.
  static const IndustryTree tree = [] {
    IndustryTree t;
    const auto& all = Host::SampleIndustries();
    char code[32];
    Json::Value root = Node("岚峰行业分类", "industrycode", "LF");
    t.codes.push_back("LF");
    Json::Value l1s(Json::arrayValue);
    std::vector<std::string> level1s;
    // First levels keep the order in which they first appear, and second levels keep list order
    // within their first level, numbered from 01. So the second industry of the third first level
    // is LF0302.
    for (const auto& i : all)
      if (std::find(level1s.begin(), level1s.end(), i.level1) == level1s.end()) level1s.push_back(i.level1);
    for (size_t a = 0; a < level1s.size(); ++a) {
      std::snprintf(code, sizeof code, "LF%02d", (int)a + 1);
      const std::string c1 = code;
      Json::Value l1 = Node(level1s[a], "industrycode", c1);
      t.codes.push_back(c1);
      Json::Value l2s(Json::arrayValue);
      int b = 0;
      for (size_t k = 0; k < all.size(); ++k) {
        if (all[k].level1 != level1s[a]) continue;
        std::snprintf(code, sizeof code, "%s%02d", c1.c_str(), ++b);
        l2s.append(Node(all[k].level2, "industrycode", code));
        t.codes.push_back(code);
        t.industriesOf[code].push_back((int)k);
        t.industriesOf[c1].push_back((int)k);
        t.industriesOf["LF"].push_back((int)k);
      }
      l1["child"] = l2s;
      l1s.append(l1);
    }
    root["child"] = l1s;
    t.document["tree"] = root;
    t.codeSet.insert(t.codes.begin(), t.codes.end());
    return t;
  }();
  return tree;
}

struct Member {
  std::string symbol, name;
};

// The members of every second-level industry, in the symbol forms of the
// classification files: A shares as they are, new third board companies with
// ".oc", US companies as overseas "-US" symbols (every second one also "-US.zg"),
// Hong Kong as they are, and unlisted roadshow companies by number.
struct Pools {
  std::vector<std::vector<Member>> byIndustry;
  std::map<std::string, int> industryOfSymbol;
};

const Pools& PoolsOf(const SampleData& data) {
  // Cached per seed. References returned earlier stay valid because std::map never moves its
  // elements on insert, and no entry is ever erased.
  static std::mutex mutex;  // guards bySeed
  static std::map<unsigned, Pools> bySeed;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bySeed.find(data.Seed());
  if (it != bySeed.end()) return it->second;
  Pools p;
  const auto& all = Host::SampleIndustries();
  p.byIndustry.resize(all.size());
  const auto& industries = Host::SampleIndustryOfStocks(data.Seed());
  int us = 0;
  // Only stocks with a known industry are pooled. Tables 0, 1 and 5 keep their code, table 2 gets
  // ".oc", table 4 gets the overseas forms, and every other table is skipped.
  for (const Host::SecurityRecord& s : data.Securities()) {
    if (s.kind != Host::kKindStock) continue;
    auto ind = industries.find(s.code);
    if (ind == industries.end()) continue;
    std::string bare = Host::BareCode(s.code), symbol;
    switch (s.table) {
      case 0:
      case 1:
      case 5:
        symbol = s.code;
        break;
      case 2:
        symbol = bare + ".oc";
        break;
      case 4:
        // us counts table-4 stocks in universe order: the first gets -US, the second -US.zg, and
        // so on alternately.
        symbol = bare + (us++ % 2 ? "-US.zg" : "-US");
        break;
      default:
        continue;
    }
    p.byIndustry[(size_t)ind->second].push_back({symbol, s.name});
    p.industryOfSymbol[symbol] = ind->second;
  }
  // Roadshow companies: unlisted, named like the others, in the growth industries.
  Host::SplitMix64 rng(data.Hash("roadshow/companies"));
  std::set<std::string> names;
  const auto& heads = Host::SampleNameHeads();
  // Adds 400 unlisted members. Each one redraws its industry until the industry carries the
  // ChiNext or STAR board flag, so at least one such industry must exist for the loop to end.
  for (int i = 0; i < 400; ++i) {
    int k = 0;
    do k = (int)rng.Below((uint32_t)all.size());
    while (!(all[(size_t)k].boards & (Host::kBoardChiNext | Host::kBoardStar)));
    const auto& tails = all[(size_t)k].tails;
    std::string name;
    do name = heads[rng.Below((uint32_t)heads.size())] + tails[rng.Below((uint32_t)tails.size())] + "股份";
    while (!names.insert(name).second);
    // Symbols step by 7 from 4280000, so i = 399 gives 4282793.
    const std::string symbol = std::to_string(4280000 + i * 7);
    p.byIndustry[(size_t)k].push_back({symbol, name});
    p.industryOfSymbol[symbol] = k;
  }
  return bySeed.emplace(data.Seed(), std::move(p)).first->second;
}

bool WriteJson(const std::string& path, const Json::Value& v) {
  // Writes the compact JSON through Path::WriteFileAtomic.
  return Path::WriteFileAtomic(path, Quillon::JsonText::Compact(v));
}

}  // namespace

const Json::Value& SampleIndustryTree() { return Industry().document; }
const std::vector<std::string>& SampleIndustryCodes() { return Industry().codes; }
bool IsSampleIndustryCode(const std::string& code) { return Industry().codeSet.count(code) != 0; }

Json::Value SampleNodeSecurities(const SampleData& data, const std::string& code, int revision) {
  const IndustryTree& tree = Industry();
  auto node = tree.industriesOf.find(code);
  // An unknown code yields a null value, which a caller can tell apart from a node's object.
  if (node == tree.industriesOf.end()) return Json::Value();
  const Pools& pools = PoolsOf(data);
  // A new revision of the file: about one member in twelve leaves the list.
  Json::Value symbols(Json::arrayValue), names(Json::arrayValue);
  // A first-level node or the root joins its industries' members in list order. symbols and names
  // stay parallel arrays.
  for (int industry : node->second) {
    for (const Member& m : pools.byIndustry[(size_t)industry]) {
      // Revision 0 lists every member. Any other revision drops a member when the hash of its
      // symbol and that revision is divisible by 12, so each revision drops its own set.
      if (revision != 0 && data.Hash("newblock/" + m.symbol + "/" + std::to_string(revision)) % 12 == 0) continue;
      symbols.append(m.symbol);
      names.append(m.name);
    }
  }
  Json::Value doc(Json::objectValue);
  doc["symbols"] = symbols;
  doc["names"] = names;
  return doc;
}

int SampleIndustryOfSymbol(const SampleData& data, const std::string& symbol) {
  const Pools& pools = PoolsOf(data);
  auto it = pools.industryOfSymbol.find(symbol);
  return it == pools.industryOfSymbol.end() ? -1 : it->second;
}

std::vector<int> SampleIndustriesOfNode(const std::string& code) {
  auto it = Industry().industriesOf.find(code);
  // Returns a copy, which is empty for an unknown code.
  return it == Industry().industriesOf.end() ? std::vector<int>() : it->second;
}

Json::Value SampleTagTree(const SampleData& data, const std::string& name) {
  const Pools& pools = PoolsOf(data);
  // Which symbol forms a tree takes: all, A shares only or third board only.
  std::function<bool(const std::string&)> takes;
  std::string prefix;
  auto endsWith = [](const std::string& s, const char* e) {
    const size_t n = std::strlen(e);
    return s.size() >= n && s.compare(s.size() - n, n, e) == 0;
  };
  // None of the filters accept "-US", "-US.zg" or numeric symbols, so US and roadshow members
  // never enter a tag tree. takes captures endsWith by reference and is only called inside this
  // function.
  if (name == "标签分类") {
    takes = [&](const std::string& s) {
      return endsWith(s, ".sh") || endsWith(s, ".sz") || endsWith(s, ".oc") || endsWith(s, ".hk");
    };
    prefix = "TA";
  } else if (name == "标签分类-沪深") {
    takes = [&](const std::string& s) { return endsWith(s, ".sh") || endsWith(s, ".sz"); };
    prefix = "TH";
  } else if (name == "标签分类-新三板") {
    takes = [&](const std::string& s) { return endsWith(s, ".oc"); };
    prefix = "TN";
  } else {
    return Json::Value();
  }
  const auto& all = Host::SampleIndustries();
  // One generator per tree name, drawn in a fixed order: group by group, tag by tag, member by
  // member.
  Host::SplitMix64 rng(data.Hash("tagtree/" + name));
  char code[32];
  Json::Value root = Node(name, "tagcode", prefix);
  Json::Value groups(Json::arrayValue);
  for (size_t g = 0; g < TagGroups().size(); ++g) {
    const TagGroup& group = TagGroups()[g];
    std::vector<const Member*> candidates;
    for (const char* level2 : group.industries)
      for (size_t k = 0; k < all.size(); ++k)
        if (all[k].level2 == level2)
          for (const Member& m : pools.byIndustry[k])
            if (takes(m.symbol)) candidates.push_back(&m);
    std::snprintf(code, sizeof code, "%s%02d", prefix.c_str(), (int)g + 1);
    Json::Value groupNode = Node(group.name, "tagcode", code);
    Json::Value tags(Json::arrayValue);
    for (int t = 0; t < (int)(sizeof kTagWords / sizeof *kTagWords); ++t) {
      std::snprintf(code, sizeof code, "%s%02d%02d", prefix.c_str(), (int)g + 1, t + 1);
      Json::Value tag = Node(std::string(group.name) + "-" + kTagWords[t], "tagcode", code);
      Json::Value symbols(Json::arrayValue);
      std::set<const Member*> taken;
      // The member count comes from rng.Range(8, 30), capped at the number of candidates. A group
      // with no candidates gets empty tags and draws nothing.
      const int count = candidates.empty() ? 0 : std::min<int>((int)candidates.size(), rng.Range(8, 30));
      // Draws with replacement and skips repeats. guard caps attempts at twenty per wanted member,
      // so a tag may end up with fewer than count members.
      for (int i = 0, guard = 0; i < count && guard < count * 20; ++guard) {
        const Member* m = candidates[rng.Below((uint32_t)candidates.size())];
        if (!taken.insert(m).second) continue;
        Json::Value sym(Json::objectValue);
        sym["symbol"] = m->symbol;
        sym["name"] = m->name;
        symbols.append(sym);
        ++i;
      }
      tag["symbols"] = symbols;
      tags.append(tag);
    }
    groupNode["child"] = tags;
    groups.append(groupNode);
  }
  root["child"] = groups;
  Json::Value doc(Json::objectValue);
  // The md5 covers the ASCII-escaped compact text of the tree alone, not the document that holds
  // it.
  doc["md5"] = Md5_Encode(Quillon::JsonText::CompactAscii(root));
  doc["tree"] = root;
  return doc;
}

bool WriteSampleClassificationData(const std::string& home, unsigned seed) {
  std::string dir = Path::WithTrailingSeparator(home) + "classificationdata/";
  // The tree file is the completion marker: if it exists, nothing is written.
  if (Path::Exists(dir + "lfhyfl.json")) return true;
  if (!Path::CreateDirectories(dir)) return false;
  SampleData data(seed);
  // Writes one file per node code (LF.json, LF01.json, ...) at revision 0, then the three tag
  // trees, and the tree file last.
  for (const std::string& code : SampleIndustryCodes())
    if (!WriteJson(dir + code + ".json", SampleNodeSecurities(data, code))) return false;
  for (const char* name : {"标签分类", "标签分类-沪深", "标签分类-新三板"})
    if (!WriteJson(dir + name + ".json", SampleTagTree(data, name))) return false;
  return WriteJson(dir + "lfhyfl.json", SampleIndustryTree());
}

}  // namespace Services
}  // namespace Quillon
