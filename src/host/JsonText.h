// JSON text for the module, the host, the sample services and the tests: compact
// writing and reading through jsoncpp, one way everywhere.
//
// Compact text has no spaces or line breaks and keeps the members in the value's
// order (jsoncpp orders object members by name): {"code":0,"name":"营业收入"}.
#pragma once

#include <json/json.h>

#include <string>

namespace Quillon {
namespace JsonText {

// Compact text with the strings' UTF-8 as it stands.
std::string Compact(const Json::Value& value);

// Compact text with every character outside ASCII written as \uXXXX (jsoncpp's
// default), where the bytes are fixed elsewhere: digests over the text, texts that
// travel in pseudo-URLs and in the replies of the quote tables.
std::string CompactAscii(const Json::Value& value);

// Reads text as one JSON value with jsoncpp's default reader (comments allowed,
// text after the value not checked). False when the text is no JSON; *error, when
// given, then holds the reader's message.
bool Parse(const std::string& text, Json::Value& out, std::string* error = nullptr);

}  // namespace JsonText
}  // namespace Quillon
