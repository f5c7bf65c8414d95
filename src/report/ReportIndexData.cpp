/*
 * Holds an indicator column's query parameters and turns the indicator into a request object.
 * Parameters are looked up by exact name and the first match wins. Setters ignore unknown names,
 * and getters then return empty text. The same object comes out either as a jsoncpp value or as
 * hand-built text with a fixed key order.
 */
#include "report/ReportIndexData.h"

#include "host/JsonText.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

namespace {

// Const and non-const versions share the same linear search, so a later entry with a repeated name
// is never reached.
ReportIndexParam* FindParam(std::vector<ReportIndexParam>& params, const utility::string_t& name) {
  for (auto& p : params)
    if (p.paramname == name) return &p;
  return nullptr;
}

const ReportIndexParam* FindParam(const std::vector<ReportIndexParam>& params, const utility::string_t& name) {
  for (const auto& p : params)
    if (p.paramname == name) return &p;
  return nullptr;
}

}  // namespace

// Compacting a lone string value gives just its quoted literal, which IndexObjectText places
// between the keys.
std::string JsonQuote(const utility::string_t& text) { return Quillon::JsonText::Compact(Json::Value(text)); }

void ReportIndexData::AddParameter(const utility::string_t& paramname, const utility::string_t& displayname, int type) {
  ReportIndexParam p;
  p.paramname = paramname;
  p.displayname = displayname;
  p.type = type;
  parameters.push_back(p);
}

void ReportIndexData::SetParameter(const utility::string_t& paramName, const utility::string_t& value) {
  if (ReportIndexParam* p = FindParam(parameters, paramName)) p->value = value;
}

void ReportIndexData::SetParameterText(const utility::string_t& paramName, const utility::string_t& text) {
  if (ReportIndexParam* p = FindParam(parameters, paramName)) p->valuetext = text;
}

utility::string_t ReportIndexData::GetParameter(const utility::string_t& paramName) const {
  const ReportIndexParam* p = FindParam(parameters, paramName);
  return p ? p->value : utility::string_t();
}

utility::string_t ReportIndexData::GetParameterText(const utility::string_t& paramName) const {
  const ReportIndexParam* p = FindParam(parameters, paramName);
  return p ? p->valuetext : utility::string_t();
}

bool ReportIndexData::HasParameter(const utility::string_t& paramName) const {
  return FindParam(parameters, paramName) != nullptr;
}

Json::Value ReportIndexData::ToIndexObject(bool withReturnType) const {
  Json::Value o(Json::objectValue);
  o["guid"] = guid;
  o["name"] = name;
  if (withReturnType) o["returntype"] = returntype;
  // With no parameters the "query" key is left out rather than written as an empty array;
  // IndexObjectText does the same so both forms match.
  if (!parameters.empty()) {
    Json::Value q(Json::arrayValue);
    for (const auto& p : parameters) {
      Json::Value e(Json::objectValue);
      e["field"] = p.paramname;
      e["value"] = p.value;
      q.append(e);
    }
    o["query"] = q;
  }
  return o;
}

std::string ReportIndexData::IndexObjectText(bool withReturnType) const {
  // Written by hand so that the keys keep their defined order on the wire
  // (jsoncpp objects order their members by name).
  std::string s = "{\"guid\":" + JsonQuote(guid) + ",\"name\":" + JsonQuote(name);
  if (withReturnType) s += ",\"returntype\":" + JsonQuote(returntype);
  if (!parameters.empty()) {
    s += ",\"query\":[";
    for (size_t i = 0; i < parameters.size(); ++i) {
      // A comma goes before every entry except the first.
      if (i) s += ",";
      // A value that was never set is written as an empty string literal.
      s += "{\"field\":" + JsonQuote(parameters[i].paramname) + ",\"value\":" + JsonQuote(parameters[i].value) + "}";
    }
    s += "]";
  }
  s += "}";
  return s;
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
