#include "services/SampleClassification.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "host/SysKit.h"
#include "platform/quotes/SplitMix64.h"

namespace Quillon {
namespace Services {

namespace {

const char* const kLevel1[] = {"银行",     "非银金融", "房地产",   "建筑装饰", "建筑材料", "钢铁",     "有色金属",
                               "基础化工", "石油石化", "煤炭",     "电力设备", "机械设备", "国防军工", "汽车",
                               "家用电器", "纺织服饰", "轻工制造", "商贸零售", "社会服务", "美容护理", "食品饮料",
                               "农林牧渔", "医药生物", "公用事业", "交通运输", "电子",     "计算机",   "传媒"};
const char* const kLevel2[] = {"龙头", "成长", "上游", "中游", "下游", "综合"};
const char* const kLevel3[] = {"材料", "设备", "服务", "制造", "销售"};
const char* const kLevel4[] = {"甲类", "乙类", "丙类", "丁类"};

const char* const kTagGroups[] = {"人工智能", "新能源车", "光伏",   "储能",   "半导体", "芯片",
                                  "云计算",   "大数据",   "区块链", "元宇宙", "创新药", "医疗器械"};
const char* const kTagWords[] = {"核心", "受益", "龙头", "设备", "材料",     "应用", "服务", "出海",
                                 "国产替代", "高股息", "小盘", "大盘", "并购", "专精特新", "央企"};

Json::Value Node(const std::string& name, const char* codeKey, const std::string& code) {
  Json::Value n(Json::objectValue);
  n["name"] = name;
  n[codeKey] = code;
  return n;
}

struct IndustryTree {
  Json::Value document;
  std::vector<std::string> codes;
  std::set<std::string> codeSet;
};

const IndustryTree& Industry() {
  static const IndustryTree tree = [] {
    IndustryTree t;
    auto add = [&t](Json::Value n) {
      t.codes.push_back(n["industrycode"].asString());
      return n;
    };
    char code[32];
    Json::Value root = add(Node("岚峰行业分类", "industrycode", "LF"));
    Json::Value l1s(Json::arrayValue);
    for (int a = 0; a < (int)(sizeof kLevel1 / sizeof *kLevel1); ++a) {
      std::snprintf(code, sizeof code, "LF%02d", a + 1);
      std::string n1 = kLevel1[a];
      Json::Value l1 = add(Node(n1, "industrycode", code));
      Json::Value l2s(Json::arrayValue);
      for (int b = 0; b < 6; ++b) {
        std::snprintf(code, sizeof code, "LF%02d%02d", a + 1, b + 1);
        std::string n2 = n1 + "-" + kLevel2[b];
        Json::Value l2 = add(Node(n2, "industrycode", code));
        Json::Value l3s(Json::arrayValue);
        for (int c = 0; c < 5; ++c) {
          std::snprintf(code, sizeof code, "LF%02d%02d%02d", a + 1, b + 1, c + 1);
          std::string n3 = n2 + kLevel3[c];
          Json::Value l3 = add(Node(n3, "industrycode", code));
          Json::Value l4s(Json::arrayValue);
          for (int d = 0; d < 4; ++d) {
            std::snprintf(code, sizeof code, "LF%02d%02d%02d%02d", a + 1, b + 1, c + 1, d + 1);
            l4s.append(add(Node(n3 + kLevel4[d], "industrycode", code)));
          }
          l3["child"] = l4s;
          l3s.append(l3);
        }
        l2["child"] = l3s;
        l2s.append(l2);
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

// The symbol pools of the classification files, as (symbol, name).
struct Pools {
  std::vector<std::pair<std::string, std::string>> shsz, oc, hk, fg, road;
};

const Pools& PoolsOf(const SampleData& data) {
  static std::mutex mutex;
  static std::map<unsigned, Pools> bySeed;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bySeed.find(data.Seed());
  if (it != bySeed.end()) return it->second;
  Pools p;
  for (const Host::SecurityRecord& s : data.Securities()) {
    if (s.kind != Host::kKindStock) continue;
    std::string bare = Host::BareCode(s.code);
    switch (s.table) {
      case 0:
      case 1:
        p.shsz.emplace_back(s.code, s.name);
        break;
      case 2:
        p.oc.emplace_back(bare + ".oc", s.name);
        break;
      case 4:
        p.fg.emplace_back(bare + (p.fg.size() % 2 ? "-US.zg" : "-US"), s.name);
        break;
      case 5:
        p.hk.emplace_back(s.code, s.name);
        break;
      default:
        break;
    }
  }
  for (int i = 0; i < 400; ++i)
    p.road.emplace_back(std::to_string(4280000 + i * 7), "路演企业" + std::to_string(i + 1));
  return bySeed.emplace(data.Seed(), std::move(p)).first->second;
}

const std::pair<std::string, std::string>* Pick(Host::SplitMix64& rng,
                                                const std::vector<std::pair<std::string, std::string>>& pool) {
  if (pool.empty()) return nullptr;
  return &pool[rng.Below((uint32_t)pool.size())];
}

bool WriteJson(const std::string& path, const Json::Value& v) {
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  w["emitUTF8"] = true;
  return Path::WriteFileAtomic(path, Json::writeString(w, v));
}

}  // namespace

const Json::Value& SampleIndustryTree() { return Industry().document; }
const std::vector<std::string>& SampleIndustryCodes() { return Industry().codes; }
bool IsSampleIndustryCode(const std::string& code) { return Industry().codeSet.count(code) != 0; }

Json::Value SampleNodeSecurities(const SampleData& data, const std::string& code, int revision) {
  if (!IsSampleIndustryCode(code)) return Json::Value();
  const Pools& pools = PoolsOf(data);
  Host::SplitMix64 rng(data.Hash("newblock/" + code + "/" + std::to_string(revision)));
  // Leaves (four levels below the root) carry the members; upper nodes a few.
  int count = code.size() >= 10 ? rng.Range(40, 100) : rng.Range(2, 12);
  Json::Value symbols(Json::arrayValue), names(Json::arrayValue);
  for (int i = 0; i < count; ++i) {
    int r = (int)rng.Below(100);
    const auto* pool = r < 72 ? &pools.shsz : r < 82 ? &pools.oc : r < 90 ? &pools.hk : r < 96 ? &pools.fg : &pools.road;
    const auto* e = Pick(rng, *pool);
    if (!e) continue;
    symbols.append(e->first);
    names.append(e->second);
  }
  Json::Value doc(Json::objectValue);
  doc["symbols"] = symbols;
  doc["names"] = names;
  return doc;
}

Json::Value SampleTagTree(const SampleData& data, const std::string& name) {
  const Pools& pools = PoolsOf(data);
  std::vector<const std::vector<std::pair<std::string, std::string>>*> use;
  std::string prefix;
  if (name == "标签分类") {
    use = {&pools.shsz, &pools.shsz, &pools.shsz, &pools.oc, &pools.hk};
    prefix = "TA";
  } else if (name == "标签分类-沪深") {
    use = {&pools.shsz};
    prefix = "TH";
  } else if (name == "标签分类-新三板") {
    use = {&pools.oc};
    prefix = "TN";
  } else {
    return Json::Value();
  }
  Host::SplitMix64 rng(data.Hash("tagtree/" + name));
  char code[32];
  Json::Value root = Node(name, "tagcode", prefix);
  Json::Value groups(Json::arrayValue);
  for (int g = 0; g < (int)(sizeof kTagGroups / sizeof *kTagGroups); ++g) {
    std::snprintf(code, sizeof code, "%s%02d", prefix.c_str(), g + 1);
    Json::Value group = Node(kTagGroups[g], "tagcode", code);
    Json::Value tags(Json::arrayValue);
    for (int t = 0; t < (int)(sizeof kTagWords / sizeof *kTagWords); ++t) {
      std::snprintf(code, sizeof code, "%s%02d%02d", prefix.c_str(), g + 1, t + 1);
      Json::Value tag = Node(std::string(kTagGroups[g]) + "-" + kTagWords[t], "tagcode", code);
      Json::Value symbols(Json::arrayValue);
      int count = rng.Range(20, 60);
      for (int i = 0; i < count; ++i) {
        const auto* e = Pick(rng, *use[rng.Below((uint32_t)use.size())]);
        if (!e) continue;
        Json::Value s(Json::objectValue);
        s["symbol"] = e->first;
        s["name"] = e->second;
        symbols.append(s);
      }
      tag["symbols"] = symbols;
      tags.append(tag);
    }
    group["child"] = tags;
    groups.append(group);
  }
  root["child"] = groups;
  Json::StreamWriterBuilder w;
  w["indentation"] = "";
  Json::Value doc(Json::objectValue);
  doc["md5"] = Md5_Encode(Json::writeString(w, root));
  doc["tree"] = root;
  return doc;
}

bool WriteSampleClassificationData(const std::string& home, unsigned seed) {
  std::string dir = Path::WithTrailingSeparator(home) + "classificationdata/";
  if (Path::Exists(dir + "lfhyfl.json")) return true;
  if (!Path::CreateDirectories(dir)) return false;
  SampleData data(seed);
  for (const std::string& code : SampleIndustryCodes())
    if (!WriteJson(dir + code + ".json", SampleNodeSecurities(data, code))) return false;
  for (const char* name : {"标签分类", "标签分类-沪深", "标签分类-新三板"})
    if (!WriteJson(dir + name + ".json", SampleTagTree(data, name))) return false;
  return WriteJson(dir + "lfhyfl.json", SampleIndustryTree());
}

}  // namespace Services
}  // namespace Quillon
