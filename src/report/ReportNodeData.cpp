#include "report/ReportNodeData.h"

#include <atomic>

#include "host/JsonText.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

namespace {
utility::string_t StringMember(const Json::Value& v, const char* name) {
  const Json::Value& m = v[name];
  return m.isString() ? m.asString() : utility::string_t();
}
}  // namespace

const Json::Value* FolderReplyResult(const Json::Value& reply) {
  if (!reply.isObject()) return nullptr;
  // Compared as a double: any integral value, however large, converts without a
  // throw, and only 0 converts to 0.
  const Json::Value& code = reply["code"];
  if (!code.isIntegral() || code.asDouble() != 0) return nullptr;
  const Json::Value& result = reply["result"];
  return result.isArray() ? &result : nullptr;
}

Json::Value FolderRequestBody(const utility::string_t& sectionid) {
  Json::Value body(Json::objectValue);
  body["userid"] = __logon_account__;
  body["sectionid"] = sectionid;
  return body;
}

std::string CompactJsonText(const Json::Value& value) { return Quillon::JsonText::Compact(value); }

std::string OrderedJsonObject(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string s = "{";
  for (size_t i = 0; i < members.size(); ++i) {
    if (i) s += ",";
    s += CompactJsonText(Json::Value(members[i].first)) + ":" + members[i].second;
  }
  return s + "}";
}

std::string FolderRequestText(const utility::string_t& sectionid) {
  return OrderedJsonObject({{"userid", CompactJsonText(Json::Value(__logon_account__))},
                            {"sectionid", CompactJsonText(Json::Value(sectionid))}});
}

std::vector<utility::string_t> SplitGuidPath(const utility::string_t& guidpath) {
  std::vector<utility::string_t> keys;
  size_t start = 0;
  while (start <= guidpath.size()) {
    size_t slash = guidpath.find('/', start);
    if (slash == std::string::npos) slash = guidpath.size();
    if (slash > start) keys.push_back(guidpath.substr(start, slash - start));
    start = slash + 1;
  }
  return keys;
}

int NextReportNodeId() {
  static std::atomic<int> counter{0};
  int id = ++counter;
  if (id <= 0) {  // wrapped: start again above 0
    counter = 1;
    id = 1;
  }
  return id;
}

ReportNodeData::ElementKind ReportNodeData::KindOf(const Json::Value& element) {
  if (!element.isObject()) return ElementKind::Other;
  if (element.isMember("sectionid")) return ElementKind::Folder;
  if (element.isMember("guid")) return ElementKind::Indicator;
  return ElementKind::Other;
}

utility::string_t ReportNodeData::KeyOf(const Json::Value& element) {
  switch (KindOf(element)) {
    case ElementKind::Folder: {
      const Json::Value& id = element["sectionid"];
      if (id.isInt()) return Quillon::Text::Format("%d", id.asInt());
      return id.isString() ? id.asString() : utility::string_t();
    }
    case ElementKind::Indicator:
      return StringMember(element, "guid");
    default:
      return utility::string_t();
  }
}

bool ReportNodeData::Assign(const Json::Value& element) {
  ElementKind kind = KindOf(element);
  if (kind == ElementKind::Other) return false;
  key = KeyOf(element);
  if (kind == ElementKind::Folder) {
    name = StringMember(element, "name");
    isIndex = false;
    return true;
  }
  name = StringMember(element, "index_name");
  const Json::Value& flag = element["isIndex"];
  isIndex = flag.isBool() ? flag.asBool() : (flag.isIntegral() && flag.asDouble() != 0);
  returntype = StringMember(element, "returntype");
  valuetype = ValueTypeOf(returntype);
  // "unit": the unit of the values the report service sends for the indicator: "元"
  // for amounts and per-share figures (in the currency of the "currency" parameter,
  // the reporting currency when it has none), "股" shares, "户" holder accounts,
  // "%" for figures already in percent, empty for multiples; the report shows them
  // in this unit, unscaled. "magnitudes": the magnitude the catalogue suggests for
  // reading them, "万" (10^4), "亿" (10^8) or none.
  if (element["unit"].isString()) unit = element["unit"].asString();
  if (element["magnitudes"].isString()) magnitudes = element["magnitudes"].asString();
  parameters.clear();
  const Json::Value& list = element["parameter_list"];
  if (list.isArray()) {
    for (const Json::Value& p : list) {
      if (!p.isObject()) continue;
      ReportNodeParam np;
      np.displayname = StringMember(p, "displayname");
      np.paramname = StringMember(p, "paramname");
      np.type = p["type"].isInt() ? p["type"].asInt() : 0;
      parameters.push_back(np);
    }
  }
  return true;
}

int ReportNodeData::ValueTypeOf(const utility::string_t& rt) {
  if (rt == "int") return kValueInt32;
  if (rt == "int64") return kValueInt64;
  if (rt == "string") return kValueString;
  if (rt == "double") return kValueDecimal;
  if (rt == "date") return kValueDate;
  return 0;
}

ReportIndexDataPtr ReportNodeData::MakeIndexData() const {
  auto data = std::make_shared<ReportIndexData>(name, key, valuetype, returntype);
  for (const auto& p : parameters) {
    if (Quillon::Text::EqualsNoCase(p.paramname, "scode")) continue;
    data->AddParameter(p.paramname, p.displayname, p.type);
  }
  return data;
}

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
