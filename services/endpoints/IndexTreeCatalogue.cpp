// Builds the sample indicator catalogue from the seed.
#include "services/endpoints/IndexTreeCatalogue.h"

#include <cstdio>
#include <mutex>

#include "services/SampleData.h"

namespace Quillon {
namespace Services {

namespace {

struct Term {
  const char* name;
  const char* returntype;
  const char* unit;        // empty: none
  const char* magnitudes;  // empty: none
};

const Term kTerms[] = {
    {"营业收入", "double", "元", "万"},     {"净利润", "double", "元", "万"},
    {"总资产", "double", "元", "亿"},       {"每股收益", "double", "元", ""},
    {"净资产收益率", "double", "%", ""},   {"销售毛利率", "double", "%", ""},
    {"经营活动现金流量净额", "double", "元", "万"}, {"总股本", "int64", "股", ""},
    {"股东户数", "int", "户", ""},         {"收盘价", "double", "元", ""},
    {"市盈率", "float", "", ""},           {"公司名称", "string", "", ""},
    {"上市日期", "date", "", ""},          {"货币资金", "double", "元", "万"},
    {"研发费用", "double", "元", "万"},     {"员工人数", "int", "人", ""},
    {"审计意见", "string", "", ""},        {"报告披露日期", "date", "", ""},
    {"流通股本", "int64", "股", ""},       {"应收账款", "double", "元", "万"},
};
constexpr int kTermCount = sizeof(kTerms) / sizeof(kTerms[0]);

// Every parameter set the report dialogs know, plus sets that open no dialog.
struct ParamSet {
  std::vector<const char*> names;
};
const std::vector<ParamSet>& ParamSets() {
  static const std::vector<ParamSet> sets = {
      {{}},
      {{"rdate", "type", "Source"}},
      {{"sdate", "edate", "state", "rdate"}},
      {{"rdate"}},
      {{"sdate", "edate", "market"}},
      {{"year"}},
      {{"edate", "state"}},
      {{"fyear", "type", "currency"}},
      {{"fyear", "type"}},
      {{"fyear", "rpttype", "currency"}},
      {{"fyear", "rpttype"}},
      {{"fyear", "rpttype", "fseason", "currency"}},
      {{"fyear", "rpttype", "fseason"}},
      {{"rdate", "Type", "Source"}},
      {{"sdate", "edate"}},
      {{"scode", "rdate"}},
  };
  return sets;
}

CatalogueParam MakeParam(const std::string& name) {
  static const std::map<std::string, std::pair<const char*, int>> labels = {
      {"sdate", {"开始日期", 1}},  {"edate", {"截止日期", 1}},  {"state", {"状态", 2}},
      {"rdate", {"报告期", 1}},    {"type", {"报表类型", 2}},   {"Type", {"报表类型", 2}},
      {"Source", {"数据来源", 2}}, {"market", {"市场", 2}},     {"year", {"年度", 3}},
      {"fyear", {"会计年度", 3}},  {"rpttype", {"报告类型", 2}}, {"fseason", {"季度", 2}},
      {"currency", {"币种", 2}},   {"scode", {"证券代码", 0}},
  };
  CatalogueParam p;
  p.paramname = name;
  auto it = labels.find(name);
  p.displayname = it == labels.end() ? name : it->second.first;
  p.type = it == labels.end() ? 0 : it->second.second;
  return p;
}

struct Section {
  int id;
  const char* market;
  std::vector<const char*> topFolders;
};

const std::vector<Section>& Sections() {
  static const std::vector<Section> sections = {
      {1, "沪深", {"基本资料", "财务指标", "利润表", "资产负债表", "现金流量表", "股本股东", "行情指标"}},
      {2, "港股", {"公司概况", "财务摘要", "损益表", "资产负债表", "股本与股东", "行情表现"}},
      {3, "新三板", {"挂牌信息", "财务指标", "利润表", "资产负债表", "股本股东"}},
      {4001, "海外", {"公司概况", "财务摘要", "利润表", "资产负债表", "估值指标"}},
  };
  return sections;
}

const char* const kSubFolders[] = {"常用指标", "单季指标", "TTM指标", "历史数据"};

class Builder {
 public:
  Builder(const SampleData& data, IndexCatalogue& out) : data_(data), out_(out) {}

  void Build() {
    for (const Section& s : Sections()) {
      CatalogueFolder& root = out_.folders[s.id];
      root.id = s.id;
      root.name = s.market;
      out_.sectionOf[s.id] = s.id;
      int counter = 0;  // parameter sets cycle per section so that each has all of them
      for (size_t t = 0; t < s.topFolders.size(); ++t) {
        int top = NewFolder(s.id, s.id, s.topFolders[t]);
        std::string key = std::to_string(s.id) + "/" + s.topFolders[t];
        int subCount = data_.Int(key + "/subs", 2, 4);
        for (int k = 0; k < subCount; ++k) {
          int sub = NewFolder(s.id, top, kSubFolders[k]);
          std::vector<int> path = {top, sub};
          AddIndicators(path, key + "/" + kSubFolders[k], k, counter, data_.Int(key + "/n" + std::to_string(k), 5, 10));
          if (k == 0) {
            int deep = NewFolder(s.id, sub, "扩展指标");
            path.push_back(deep);
            AddIndicators(path, key + "/deep", k, counter, data_.Int(key + "/deep", 3, 6));
          }
        }
      }
    }
  }

 private:
  int NewFolder(int section, int parent, const std::string& name) {
    int id = 100000 + static_cast<int>(out_.folders.size());
    CatalogueFolder& f = out_.folders[id];
    f.id = id;
    f.name = name;
    out_.folders[parent].folders.push_back(id);
    out_.sectionOf[id] = section;
    return id;
  }

  void AddIndicators(const std::vector<int>& path, const std::string& key, int qualifier, int& counter, int count) {
    const auto& sets = ParamSets();
    int first = data_.Int(key + "/term", 0, kTermCount - 1);
    for (int i = 0; i < count; ++i) {
      const Term& term = kTerms[(first + i) % kTermCount];
      CatalogueIndicator ind;
      ind.name = term.name;
      if (qualifier == 1) ind.name += "(单季)";
      if (qualifier == 2) ind.name += "(TTM)";
      ind.returntype = term.returntype;
      ind.unit = term.unit;
      ind.magnitudes = term.magnitudes;
      for (const char* n : sets[counter % sets.size()].names) ind.params.push_back(MakeParam(n));
      ++counter;
      ind.folderPath = path;
      ind.guid = Guid(key + "/" + std::to_string(i));
      out_.folders[path.back()].indicators.push_back(out_.indicators.size());
      out_.indicators.push_back(std::move(ind));
    }
  }

  std::string Guid(const std::string& key) const {
    uint64_t a = data_.Hash("guid/a/" + key), b = data_.Hash("guid/b/" + key);
    char buf[48];
    snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(a >> 32),
             static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
             static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return buf;
  }

  const SampleData& data_;
  IndexCatalogue& out_;
};

}  // namespace

const CatalogueFolder* IndexCatalogue::Folder(int id) const {
  auto it = folders.find(id);
  return it == folders.end() ? nullptr : &it->second;
}

const CatalogueIndicator* IndexCatalogue::FindGuid(const std::string& guid) const {
  for (const auto& i : indicators)
    if (i.guid == guid) return &i;
  return nullptr;
}

Json::Value IndexCatalogue::FolderElements(const CatalogueFolder& folder) const {
  Json::Value result(Json::arrayValue);
  for (int id : folder.folders) {
    Json::Value f;
    f["sectionid"] = id;
    f["name"] = folders.at(id).name;
    result.append(f);
  }
  for (size_t idx : folder.indicators) {
    const CatalogueIndicator& ind = indicators[idx];
    Json::Value e;
    e["guid"] = ind.guid;
    e["index_name"] = ind.name;
    e["returntype"] = ind.returntype;
    e["isIndex"] = true;
    if (!ind.unit.empty()) e["unit"] = ind.unit;
    if (!ind.magnitudes.empty()) e["magnitudes"] = ind.magnitudes;
    Json::Value params(Json::arrayValue);
    for (const auto& p : ind.params) {
      Json::Value pe;
      pe["displayname"] = p.displayname;
      pe["paramname"] = p.paramname;
      pe["type"] = p.type;
      params.append(pe);
    }
    e["parameter_list"] = params;
    result.append(e);
  }
  return result;
}

const IndexCatalogue& IndexCatalogueFor(const SampleData& data) {
  static std::mutex mutex;
  static std::map<unsigned, std::unique_ptr<IndexCatalogue>> bySeed;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = bySeed[data.Seed()];
  if (!slot) {
    slot.reset(new IndexCatalogue());
    Builder(data, *slot).Build();
  }
  return *slot;
}

}  // namespace Services
}  // namespace Quillon
