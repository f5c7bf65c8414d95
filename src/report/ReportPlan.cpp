/*
 * Builds the plan service's request bodies and checks its replies. Bodies are assembled as JSON
 * text with OrderedJsonObject, so members go out in the order written, and string values pass
 * through Quoted for escaping. Replies are parsed into jsoncpp values, and every field is
 * type-checked before use. A load reply holds the plan as a JSON string inside "result", so it is
 * parsed twice. Field texts are cut to the limits from ReportPlan.h.
 */
#include "report/ReportPlan.h"

#include <memory>

#include "frame/FrameMenu.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "module/Config.h"
#include "report/ReportNodeData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace ReportPlan {

using TreeIndexData::CompactJsonText;
using TreeIndexData::OrderedJsonObject;

namespace {

// JSON text of a string, quotes and escapes included, ready to use as a member value in
// OrderedJsonObject.
std::string Quoted(const utility::string_t& text) { return CompactJsonText(Json::Value(text)); }

bool IsScode(const utility::string_t& name) { return Text::EqualsNoCase(name, "scode"); }

// Empty for a non-object or a non-string member; maxChars 0 means no cut.
utility::string_t StringOf(const Json::Value& object, const char* key, size_t maxChars = 0) {
  if (!object.isObject()) return utility::string_t();
  const Json::Value& v = object[key];
  if (!v.isString()) return utility::string_t();
  return maxChars ? Text::CutChars(v.asString(), maxChars) : v.asString();
}

// Accepts an int or a numeric string; std::stoi reads a leading number, so "12x" gives 12, and
// text with no number, or one out of range, falls to 0 through the catch.
int IntOf(const Json::Value& object, const char* key) {
  const Json::Value& v = object[key];
  if (v.isInt()) return v.asInt();
  if (v.isString()) {
    try {
      return std::stoi(v.asString());
    } catch (...) {
    }
  }
  return 0;
}

bool ParseText(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder b;
  // Caps nesting depth, so deeply nested reply text fails as a parse error instead of exhausting
  // the stack.
  b["stackLimit"] = 200;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errs;
  Json::Value v;
  try {
    // Parse errors come back either as false or as an exception, and both are treated as failure.
    if (!reader->parse(text.data(), text.data() + text.size(), &v, &errs)) return false;
  } catch (const std::exception&) {
    return false;
  }
  // out changes only after a successful parse.
  out.swap(v);
  return true;
}

}  // namespace

// A host read from the configuration takes precedence over the frame's API base; trailing slashes
// are stripped because every kPath* constant starts with '/'.
utility::string_t PlanServiceHost() {
  utility::string_t host = GetPrivateProfileString(Config::kSectionVerdan, "PlanHost", "",
                                                   Quillon::Path::Make(Config::kSystemConfig, __main_home__.c_str()));
  if (host.empty()) host = FrameMenu::GetInstance().GetApiBase();
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

utility::string_t PlanServiceUrl(const char* path) { return PlanServiceHost() + path; }

// sectionid goes out as a bare JSON number, not a quoted string.
std::string TreeFolderBody(const utility::string_t& userid, int sectionid) {
  return OrderedJsonObject({{"userid", Quoted(userid)}, {"sectionid", std::to_string(sectionid)}});
}

std::string ListPlansBody(const utility::string_t& userid) { return OrderedJsonObject({{"userid", Quoted(userid)}}); }

std::string PlanNameBody(const utility::string_t& userid, const utility::string_t& planName) {
  return OrderedJsonObject({{"userid", Quoted(userid)}, {"planName", Quoted(planName)}});
}

std::string IndexObjectText(const ReportIndexData& index) {
  std::vector<std::pair<std::string, std::string>> members = {
      {"rettype", Quoted(Text::CutChars(index.returntype, kMaxRetTypeChars))},
      {"guid", Quoted(index.guid)},
      {"indexname", Quoted(index.name)}};
  // "query" is emitted only when some parameter other than scode exists; an indicator whose only
  // parameter is scode gets no "query" member.
  bool hasQuery = false;
  for (const ReportIndexParam& p : index.parameters)
    if (!IsScode(p.paramname)) hasQuery = true;
  if (hasQuery) {
    std::string params = "[";
    bool first = true;
    for (const ReportIndexParam& p : index.parameters) {
      // Any parameter with a non-empty value is listed, scode included, so parameters scode="A"
      // and year="" produce one entry, for scode.
      if (p.value.empty()) continue;
      if (!first) params += ",";
      first = false;
      params += OrderedJsonObject({{"field", Quoted(p.paramname)},
                                   {"value", Quoted(p.value)},
                                   {"type", std::to_string(p.type)},
                                   {"displayname", Quoted(p.displayname)}});
    }
    members.push_back({"query", params + "]"});
  }
  return OrderedJsonObject(members);
}

std::string SavePlanBody(const utility::string_t& userid, const utility::string_t& name,
                         const std::vector<utility::string_t>& codes, const std::vector<ReportIndexDataPtr>& indexes) {
  std::string symbols = "[";
  for (size_t i = 0; i < codes.size(); ++i) symbols += (i ? "," : "") + Quoted(codes[i]);
  std::string list = "[";
  bool first = true;
  for (const ReportIndexDataPtr& index : indexes) {
    // Null entries are skipped; first tracks commas so a skipped entry leaves no empty slot.
    if (!index) continue;
    list += (first ? "" : ",") + IndexObjectText(*index);
    first = false;
  }
  // "plan" is embedded as a nested object, not as a string.
  std::string plan = OrderedJsonObject({{"scode", symbols + "]"}, {"index", list + "]"}});
  return OrderedJsonObject({{"userid", Quoted(userid)}, {"name", Quoted(name)}, {"plan", plan}});
}

bool ParseReplyObject(const std::string& body, Json::Value& out) { return ParseText(body, out) && out.isObject(); }

bool ParseLoadReply(const std::string& body, PlanDocument& out) {
  Json::Value reply;
  if (!ParseReplyObject(body, reply)) return false;
  const Json::Value& result = reply["result"];
  if (!result.isObject() || !result["name"].isString() || !result["plan"].isString()) return false;
  Json::Value plan;
  if (!ParseText(result["plan"].asString(), plan) || !plan.isObject()) return false;
  const Json::Value& index = plan["index"];
  const Json::Value& scode = plan["scode"];
  if (!index.isArray() || !scode.isArray()) return false;

  // Built in a local copy so that out stays untouched on any early false.
  PlanDocument doc;
  doc.name = result["name"].asString();
  for (const Json::Value& element : index) {
    if (!element.isObject() || !element["guid"].isString() || !element["indexname"].isString()) continue;
    auto column = std::make_shared<ReportIndexData>();
    column->guid = StringOf(element, "guid", kMaxGuidChars);
    column->name = StringOf(element, "indexname", kMaxNameChars);
    column->returntype = StringOf(element, "rettype", kMaxRetTypeChars);
    column->valuetype = TreeIndexData::ReportNodeData::ValueTypeOf(column->returntype);
    // An unknown or cut rettype gives value type 0, and such columns are treated as strings.
    if (column->valuetype == 0) column->valuetype = kValueString;
    const Json::Value& query = element["query"];
    if (query.isArray()) {
      for (const Json::Value& q : query) {
        if (!q.isObject()) continue;
        column->AddParameter(StringOf(q, "field"), StringOf(q, "displayname"), IntOf(q, "type"));
        // The value is set on the parameter AddParameter has just appended.
        column->parameters.back().value = StringOf(q, "value");
      }
    }
    doc.indexes.push_back(column);
  }
  for (const Json::Value& code : scode)
    if (code.isString() && !code.asString().empty()) doc.codes.push_back(code.asString());
  out = std::move(doc);
  return true;
}

bool ParseListReply(const std::string& body, std::vector<utility::string_t>& names) {
  Json::Value reply;
  if (!ParseReplyObject(body, reply) || !reply["result"].isArray()) return false;
  // names is cleared only after the reply has passed the check, so a bad reply leaves the previous
  // list.
  names.clear();
  for (const Json::Value& element : reply["result"]) names.push_back(StringOf(element, "planName"));
  return true;
}

bool CheckResultReply(const std::string& body, utility::string_t& error) {
  Json::Value reply;
  if (!ParseReplyObject(body, reply)) {
    error = kTextJsonError;
    return false;
  }
  const Json::Value& code = reply["code"];
  // A missing, non-integral or non-zero "code" counts as failure; the message is reported when
  // present.
  if (code.isInt64() && code.asInt64() == 0) return true;
  error = reply["message"].isString() ? reply["message"].asString() : utility::string_t(kTextUnknownError);
  return false;
}

}  // namespace ReportPlan
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
