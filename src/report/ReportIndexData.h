// One indicator column of a report list: what the catalogue says about the
// indicator (name, guid, value type, return type), its column id inside the table
// and its query parameters with the values the parameter dialogs write.
#pragma once

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

// Value-type codes of an indicator (`valuetype`). Any other code is a string.
enum ReportValueType : int {
  kValueInt32 = 1,
  kValueInt64 = 2,
  kValueString = 3,
  kValueDecimal = 4,
  kValueDate = 5,
};

// One query parameter of an indicator, in catalogue order. `paramname` travels as
// "field" and `value` as "value" in the indicator object of a request.
struct ReportIndexParam {
  utility::string_t paramname;
  utility::string_t displayname;
  int type = 0;
  utility::string_t value;      // empty until a dialog sets it
  utility::string_t valuetext;  // shown for the value where it differs from it
};

class ReportIndexData {
 public:
  ReportIndexData() = default;
  ReportIndexData(const utility::string_t& indexName, const utility::string_t& indexGuid, int valueType,
                  const utility::string_t& returnType = utility::string_t())
      : name(indexName), guid(indexGuid), valuetype(valueType), returntype(returnType) {}

  utility::string_t name;  // display name
  utility::string_t guid;
  int valuetype = kValueString;  // ReportValueType code
  utility::string_t returntype;
  int columnid = 0;  // unique within one table
  std::vector<ReportIndexParam> parameters;

  // Appends a parameter entry (value empty).
  void AddParameter(const utility::string_t& paramname, const utility::string_t& displayname = utility::string_t(),
                    int type = 0);
  // Act on the first entry whose paramname equals `name` (ordinal, case-sensitive);
  // do nothing when there is none.
  void SetParameter(const utility::string_t& name, const utility::string_t& value);
  void SetParameterText(const utility::string_t& name, const utility::string_t& text);
  // The value of the first entry named `name`; empty when there is none.
  utility::string_t GetParameter(const utility::string_t& name) const;
  // The value text of the first entry named `name`; empty when there is none.
  utility::string_t GetParameterText(const utility::string_t& name) const;
  bool HasParameter(const utility::string_t& name) const;

  // Indicator object of a request: {"guid", "name"} and, only when there are
  // parameters, "query": [{"field", "value"}, ...] in order. With `withReturnType`
  // (plan saves) "returntype" follows "name".
  Json::Value ToIndexObject(bool withReturnType = false) const;
  // Compact serialisation of ToIndexObject() (keys in the order above); two
  // columns with equal texts share one download task.
  std::string IndexObjectText(bool withReturnType = false) const;
};

typedef std::shared_ptr<ReportIndexData> ReportIndexDataPtr;

// A JSON string literal of text (quotes and escapes added, UTF-8 kept as is).
std::string JsonQuote(const utility::string_t& text);

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
