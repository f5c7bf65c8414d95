// Server plans of the report editor: a named selection of securities and
// indicators with their parameter values. This file holds what travels: the
// request bodies of the plan service, the plan document and the checks every
// reply goes through before it may touch a grid.
//
// A plan document is {"scode": [codes], "index": [index objects]}; an index object
// is {"rettype", "guid", "indexname", "query"?: [{"field", "value", "type",
// "displayname"}]}. Every index object carries its own "rettype".
#pragma once

#include <json/json.h>

#include <string>
#include <vector>

#include "host/Types.h"
#include "report/ReportIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace ReportPlan {

// Reply messages of the plan service requests.
constexpr UINT kMsgTreeFolder = 0x7531;
constexpr UINT kMsgListPlans = 0x7538;
constexpr UINT kMsgDeletePlan = 0x7539;
constexpr UINT kMsgSavePlan = 0x753A;
constexpr UINT kMsgLoadPlan = 0x753B;

constexpr const char* kPathTreeList = "/ehr-interface/sxAPI/treeList";
constexpr const char* kPathListPlan = "/ehr-interface/sxAPI/listPlan";
constexpr const char* kPathSelectOne = "/ehr-interface/sxAPI/selectOne";
constexpr const char* kPathSavePlan = "/ehr-interface/sxAPI/savePlan";
constexpr const char* kPathDeletePlan = "/ehr-interface/sxAPI/deletePlan";

// Limits of the plan index entry fields (characters).
constexpr size_t kMaxGuidChars = 64;
constexpr size_t kMaxNameChars = 64;
constexpr size_t kMaxRetTypeChars = 16;

constexpr const char* kTextJsonError = "JSON解析失败！";
constexpr const char* kTextUnknownError = "发生错误，message未知。";

// Address of the plan service: "PlanHost" of the "Verdan" section of the system
// configuration, else the API base; no trailing '/'.
utility::string_t PlanServiceHost();
utility::string_t PlanServiceUrl(const char* path);

// Request bodies (the field order on the wire is the one shown).
std::string TreeFolderBody(const utility::string_t& userid, int sectionid);                    // {"userid","sectionid"}
std::string ListPlansBody(const utility::string_t& userid);                                    // {"userid"}
std::string PlanNameBody(const utility::string_t& userid, const utility::string_t& planName);  // {"userid","planName"}
// {"userid","name","plan":{"scode":[...],"index":[...]}}.
std::string SavePlanBody(const utility::string_t& userid, const utility::string_t& name,
                         const std::vector<utility::string_t>& codes, const std::vector<ReportIndexDataPtr>& indexes);
// One index object of a saved plan. "query" is written when the indicator has a
// parameter besides "scode"; it lists the parameters whose value is not empty.
std::string IndexObjectText(const ReportIndexData& index);

// A plan as loaded.
struct PlanDocument {
  utility::string_t name;
  std::vector<utility::string_t> codes;
  std::vector<ReportIndexDataPtr> indexes;
};

// Parses a reply body; false when it is not a JSON object.
bool ParseReplyObject(const std::string& body, Json::Value& out);
// A load reply: "result" an object with string "name" and "plan"; "plan" a JSON
// text of an object with "index" and "scode" arrays. False otherwise (nothing
// out). Index elements without string "guid" and "indexname" and non-string codes
// are skipped; texts are cut to the entry limits.
bool ParseLoadReply(const std::string& body, PlanDocument& out);
// A list reply: "result" an array; the "planName" of each element in reply order
// (empty for an element without a string name). False when there is no array.
bool ParseListReply(const std::string& body, std::vector<utility::string_t>& names);
// A save or delete reply: true for "code" 0; otherwise the text to show: the
// reply's "message", kTextUnknownError without one, kTextJsonError when the body
// is not JSON.
bool CheckResultReply(const std::string& body, utility::string_t& error);

}  // namespace ReportPlan
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
