/*
 * Parses JSON text into a jsoncpp value and writes one back compactly. Parsing tries the
 * plain-form reader first and falls back to a jsoncpp reader.
 */
#include "navigation/NaviJson.h"

#include <memory>

#include "host/JsonText.h"
#include "module/PlainJsonReader.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Classification {

bool ParseJsonText(const std::string& text, Json::Value& out, std::string* error) {
  if (PlainJsonReader::Read(text, out)) return true;
  // Built once, on the first call, with comment collection off; each call still makes its own
  // reader from it.
  static const Json::CharReaderBuilder builder = [] {
    Json::CharReaderBuilder b;
    b["collectComments"] = false;
    return b;
  }();
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string err;
  out = Json::Value();
  if (!reader->parse(text.data(), text.data() + text.size(), &out, &err)) {
    // A failed parse leaves a null value, never a partial one.
    out = Json::Value();
    if (error) *error = err;
    return false;
  }
  return true;
}

std::string WriteCompactJson(const Json::Value& value) { return Quillon::JsonText::Compact(value); }

}  // namespace Classification
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
