// jsoncpp helpers of the classification files.
#pragma once

#include <json/json.h>

#include <string>

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Classification {

// Parses a whole document; false (and a null value) for text that is not JSON.
bool ParseJsonText(const std::string& text, Json::Value& out, std::string* error = nullptr);
// Compact UTF-8 serialisation (no indentation).
std::string WriteCompactJson(const Json::Value& value);

}  // namespace Classification
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
