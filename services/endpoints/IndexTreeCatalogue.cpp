// Builds the sample indicator catalogue from the seed.
#include "services/endpoints/IndexTreeCatalogue.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "services/SampleData.h"

namespace Quillon {
namespace Services {

namespace {

// What an indicator is, which decides the parameters that make sense for it.
enum Kind {
  kFlow,     // income and cash flow statement items: a report period, single quarter or TTM
  kStock,    // balance sheet items and ratios: a report period
  kAnnual,   // annual report items: a fiscal year
  kCapital,  // share capital: a day (latest when none)
  kMarket,   // prices and valuation: a day
  kRange,    // change over an interval of days
  kStatic,   // facts without a period
};

struct Term {
  const char* name;
  const char* returntype;
  const char* unit;        // empty: none
  const char* magnitudes;  // empty: none
  Kind kind;
};

// The indicators of each top folder, by the folder's position in the section's
// list (sections name their folders differently but in this order of subjects).
const std::vector<std::vector<Term>>& FolderTerms() {
  static const std::vector<std::vector<Term>> terms = {
      // basic facts
      {{"公司名称", "string", "", "", kStatic},
       {"所属行业", "string", "", "", kStatic},
       {"上市日期", "date", "", "", kStatic},
       {"审计意见", "string", "", "", kAnnual},
       {"会计师事务所", "string", "", "", kAnnual},
       {"员工人数", "int", "人", "", kAnnual},
       {"报告披露日期", "date", "", "", kStock}},
      // financial ratios
      {{"每股收益", "double", "元", "", kFlow},
       {"每股净资产", "double", "元", "", kStock},
       {"净资产收益率", "double", "%", "", kStock},
       {"销售毛利率", "double", "%", "", kStock},
       {"销售净利率", "double", "%", "", kStock},
       {"资产负债率", "double", "%", "", kStock},
       {"流动比率", "double", "", "", kStock},
       {"速动比率", "double", "", "", kStock},
       {"营业收入同比增长率", "double", "%", "", kStock},
       {"净利润同比增长率", "double", "%", "", kStock},
       {"总资产周转率", "double", "", "", kStock},
       {"应收账款周转率", "double", "", "", kStock},
       {"存货周转率", "double", "", "", kStock}},
      // income statement
      {{"营业收入", "double", "元", "万", kFlow},
       {"营业成本", "double", "元", "万", kFlow},
       {"营业利润", "double", "元", "万", kFlow},
       {"净利润", "double", "元", "万", kFlow},
       {"研发费用", "double", "元", "万", kFlow}},
      // balance sheet
      {{"总资产", "double", "元", "亿", kStock},
       {"总负债", "double", "元", "亿", kStock},
       {"股东权益", "double", "元", "亿", kStock},
       {"货币资金", "double", "元", "万", kStock},
       {"应收账款", "double", "元", "万", kStock},
       {"存货", "double", "元", "万", kStock}},
      // cash flow
      {{"经营活动现金流量净额", "double", "元", "万", kFlow},
       {"每股经营现金流", "double", "元", "", kFlow},
       {"EBITDA", "double", "元", "万", kFlow}},
      // share capital and shareholders
      {{"总股本", "int64", "股", "", kCapital},
       {"流通股本", "int64", "股", "", kCapital},
       {"股东户数", "int", "户", "", kStock},
       {"每股股利", "double", "元", "", kAnnual}},
      // market and valuation
      {{"收盘价", "double", "元", "", kMarket},
       {"总市值", "double", "元", "亿", kMarket},
       {"流通市值", "double", "元", "亿", kMarket},
       {"市盈率", "double", "", "", kMarket},
       {"市净率", "double", "", "", kMarket},
       {"市销率", "double", "", "", kMarket},
       {"市现率", "double", "", "", kMarket},
       {"PEG", "double", "", "", kMarket},
       {"EV/EBITDA", "double", "", "", kMarket},
       {"股息率", "double", "%", "", kMarket},
       {"区间涨跌幅", "double", "%", "", kRange}},
  };
  return terms;
}

// The subject of each top folder of a section (index into FolderTerms()).
int SubjectOf(int section, size_t folder) {
  static const std::map<int, std::vector<int>> subjects = {
      {1, {0, 1, 2, 3, 4, 5, 6}},  // 基本资料 财务指标 利润表 资产负债表 现金流量表 股本股东 行情指标
      {2, {0, 1, 2, 3, 5, 6}},  // 公司概况 财务摘要 损益表 资产负债表 股本与股东 行情表现
      {3, {0, 1, 2, 3, 5}},     // 挂牌信息 财务指标 利润表 资产负债表 股本股东
      {4001, {0, 1, 2, 3, 6}},  // 公司概况 财务摘要 利润表 资产负债表 估值指标
  };
  return subjects.at(section).at(folder);
}

// Parameter sets (names) by kind, for the mainland sections (A shares, third
// board: report dates) and the others (fiscal years with report types).
const std::vector<std::vector<const char*>>& ParamSetsFor(Kind kind, bool mainland, int qualifier) {
  static const std::vector<std::vector<const char*>> none = {{}};
  static const std::vector<std::vector<const char*>> mlFlow = {
      {"rdate", "type", "Source"}, {"rdate"}, {"rdate", "Type", "Source"}, {"scode", "rdate"}};
  static const std::vector<std::vector<const char*>> mlQuarter = {{"rdate"}, {"rdate", "type", "Source"}};
  static const std::vector<std::vector<const char*>> mlStock = {
      {"rdate"}, {"rdate", "type", "Source"}, {"scode", "rdate"}, {"rdate", "Type", "Source"}};
  static const std::vector<std::vector<const char*>> osFlow = {
      {"fyear", "type", "currency"}, {"fyear", "rpttype", "currency"}, {"fyear", "type"}, {"fyear", "rpttype"}};
  static const std::vector<std::vector<const char*>> osQuarter = {{"fyear", "rpttype", "fseason", "currency"},
                                                                  {"fyear", "rpttype", "fseason"}};
  static const std::vector<std::vector<const char*>> osStock = {
      {"fyear", "rpttype", "currency"}, {"fyear", "rpttype"}, {"fyear", "type", "currency"}, {"fyear", "type"}};
  static const std::vector<std::vector<const char*>> annual = {{"year"}};
  static const std::vector<std::vector<const char*>> capital = {{"edate", "state"}};
  static const std::vector<std::vector<const char*>> market = {{}, {"sdate", "edate", "market"}, {"edate", "state"}};
  static const std::vector<std::vector<const char*>> range = {{"sdate", "edate", "state", "rdate"}, {"sdate", "edate"}};
  switch (kind) {
    case kFlow:
      if (qualifier != 0) return mainland ? mlQuarter : osQuarter;
      return mainland ? mlFlow : osFlow;
    case kStock:
      return mainland ? mlStock : osStock;
    case kAnnual:
      return annual;
    case kCapital:
      return capital;
    case kMarket:
      return market;
    case kRange:
      return range;
    default:
      return none;
  }
}

CatalogueParam MakeParam(const std::string& name) {
  static const std::map<std::string, std::pair<const char*, int>> labels = {
      {"sdate", {"开始日期", 1}}, {"edate", {"截止日期", 1}}, {"state", {"状态", 2}},       {"rdate", {"报告期", 1}},
      {"type", {"报表类型", 2}},  {"Type", {"报表类型", 2}},  {"Source", {"数据来源", 2}},  {"market", {"市场", 2}},
      {"year", {"年度", 3}},      {"fyear", {"会计年度", 3}}, {"rpttype", {"报告类型", 2}}, {"fseason", {"季度", 2}},
      {"currency", {"币种", 2}},  {"scode", {"证券代码", 0}},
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
      const bool mainland = s.id == 1 || s.id == 3;
      for (size_t t = 0; t < s.topFolders.size(); ++t) {
        const int subject = SubjectOf(s.id, t);
        const std::vector<Term>& terms = FolderTerms()[(size_t)subject];
        bool flows = false;
        for (const Term& term : terms) flows = flows || term.kind == kFlow;
        int top = NewFolder(s.id, s.id, s.topFolders[t]);
        std::string key = std::to_string(s.id) + "/" + s.topFolders[t];
        // 常用指标 with an 扩展指标 folder of the same indicators in their other
        // parameter forms; 单季指标 and TTM指标 only where there are flows;
        // 历史数据 for the market subject.
        int common = NewFolder(s.id, top, kSubFolders[0]);
        AddIndicators({top, common}, key + "/常用指标", terms, mainland, 0, 0);
        if (subject != 6) {
          int deep = NewFolder(s.id, common, "扩展指标");
          AddIndicators({top, common, deep}, key + "/deep", terms, mainland, 0, 1);
        }
        if (flows) {
          int single = NewFolder(s.id, top, kSubFolders[1]);
          AddIndicators({top, single}, key + "/单季指标", terms, mainland, 1, 0);
          int ttm = NewFolder(s.id, top, kSubFolders[2]);
          AddIndicators({top, ttm}, key + "/TTM指标", terms, mainland, 2, 0);
        }
        if (subject == 6) {
          int history = NewFolder(s.id, top, kSubFolders[3]);
          AddIndicators({top, history}, key + "/历史数据", terms, mainland, 0, 1);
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

  // The folder's indicators: qualifier 0 as reported, 1 single quarter, 2 TTM (flows
  // only); variant picks the parameter form (0 the common one, 1 the next ones).
  void AddIndicators(const std::vector<int>& path, const std::string& key, const std::vector<Term>& terms,
                     bool mainland, int qualifier, int variant) {
    int i = 0;
    for (const Term& term : terms) {
      if (qualifier != 0 && term.kind != kFlow) continue;
      // A currency only for amounts in yuan; other indicators take the sets without it.
      std::vector<std::vector<const char*>> sets;
      for (const auto& set : ParamSetsFor(term.kind, mainland, qualifier)) {
        const bool currency = std::find_if(set.begin(), set.end(),
                                           [](const char* n) { return std::string(n) == "currency"; }) != set.end();
        if (!currency || std::string(term.unit) == "元") sets.push_back(set);
      }
      if (sets.empty() || (variant != 0 && sets.size() < 2)) continue;
      // The extended forms: each indicator once per further parameter set.
      size_t from = variant == 0 ? 0 : 1, to = variant == 0 ? 1 : sets.size();
      for (size_t k = from; k < to; ++k) {
        CatalogueIndicator ind;
        ind.term = term.name;
        ind.view = qualifier;
        ind.name = term.name;
        if (qualifier == 1) ind.name += "(单季)";
        if (qualifier == 2) ind.name += "(TTM)";
        ind.returntype = term.returntype;
        ind.unit = term.unit;
        ind.magnitudes = term.magnitudes;
        for (const char* n : sets[k]) ind.params.push_back(MakeParam(n));
        ind.folderPath = path;
        ind.guid = Guid(key + "/" + std::to_string(i++));
        out_.folders[path.back()].indicators.push_back(out_.indicators.size());
        out_.indicators.push_back(std::move(ind));
      }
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
  static std::mutex mutex;  // guards bySeed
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
