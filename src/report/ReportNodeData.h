// One node of the indicator catalogue tree: a folder (keyed by its section id) or an
// indicator (keyed by its guid), built from an element of a folder reply.
#pragma once

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"
#include "report/ReportIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {
namespace TreeIndexData {

struct ReportNodeParam {
  utility::string_t displayname;
  utility::string_t paramname;
  int type = 0;
};

class ReportNodeData {
 public:
  utility::string_t name;
  utility::string_t key;  // folder: section id ("%d"); indicator: guid
  int nodeid = 0;         // tree item data; never 0
  bool isIndex = false;
  int valuetype = 0;
  utility::string_t returntype;
  utility::string_t unit;
  utility::string_t magnitudes;
  std::vector<ReportNodeParam> parameters;

  // Kind of a folder reply element.
  enum class ElementKind { Folder, Indicator, Other };
  static ElementKind KindOf(const Json::Value& element);
  // The key a node built from the element would have (empty for other elements).
  static utility::string_t KeyOf(const Json::Value& element);
  // Fills name, key and, for indicators, the indicator fields from the element.
  // Returns false for elements that are neither folders nor indicators.
  bool Assign(const Json::Value& element);

  // `valuetype` code of a catalogue "returntype": "int" 1, "int64" 2, "string" 3,
  // "double" 4, "date" 5, anything else 0.
  static int ValueTypeOf(const utility::string_t& returntype);

  // A report column for this indicator: name, guid, value type, return type and
  // the parameters except any named "scode" (compared without case).
  ReportIndexDataPtr MakeIndexData() const;
};

typedef std::shared_ptr<ReportNodeData> ReportNodeDataPtr;

// Folder requests of the catalogue.
constexpr const char* kRootName = "根目录";
constexpr const char* kTreeListPath = "ehr-interface/sxAPI/treeList";

// The "result" array of a folder reply, or null when the reply is not a success
// ("code" an integer 0 and "result" an array).
const Json::Value* FolderReplyResult(const Json::Value& reply);
// The folder request body {"userid", "sectionid"}.
Json::Value FolderRequestBody(const utility::string_t& sectionid);

// Compact JSON text of a value.
std::string CompactJsonText(const Json::Value& value);
// A JSON object whose members keep the given order on the wire (jsoncpp objects
// order members by name); each member is a key and its value's JSON text.
std::string OrderedJsonObject(const std::vector<std::pair<std::string, std::string>>& members);
// The folder request text {"userid", "sectionid"} in that order.
std::string FolderRequestText(const utility::string_t& sectionid);

// Process-wide node ids: unique and never 0.
int NextReportNodeId();

// The keys of a search result's guid path ("folder/folder/guid"), outermost first;
// empty parts are left out.
std::vector<utility::string_t> SplitGuidPath(const utility::string_t& guidpath);

}  // namespace TreeIndexData
}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
