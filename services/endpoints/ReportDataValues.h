// Values of the sample report data: one deterministic value per security,
// indicator and parameter set, of the kind the indicator's return type names.
#pragma once

#include <json/json.h>

#include <string>

namespace Quillon {
namespace Services {

class SampleData;

// The return type of an indicator guid in the sample catalogue ("int", "int64",
// "string", "double", "float", "date"); for guids outside the catalogue one is
// derived from the guid.
std::string ReportReturnTypeOf(const SampleData& data, const std::string& guid);

// The value for (security, guid, query): null for about one in twelve pairs and
// for codes outside the universe; numbers come as JSON numbers or as strings that
// are numbers; dates as "yyyy-mm-dd 00:00:00".
Json::Value ReportValue(const SampleData& data, const std::string& code, const std::string& guid,
                        const std::string& returntype, const Json::Value& query);

}  // namespace Services
}  // namespace Quillon
