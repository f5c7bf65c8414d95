// Shared pieces of the fuzz targets: a scratch installation folder with the host
// globals pointing into it (made once per process), and JSON parsing of the input.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace verdan_fuzz {

// Makes "<tmp>/verdan-fuzz-XXXXXX/" the installation folder, quiets the log and
// returns the folder (ends in '/'). Idempotent.
const std::string& FuzzHome();

// The input as text.
inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Parses the input with jsoncpp as the module's readers do; false when it is not JSON.
bool ParseJson(const uint8_t* data, size_t size, Json::Value& out);

// Parses the input as the request layer parses a reply body it hands to an owner's
// JSON parser (Net::ParseJsonCpp); false when the layer would report the body as
// malformed instead.
bool ParseReply(const uint8_t* data, size_t size, Json::Value& out);

// Writes the bytes to "<home><relative>" (folders made); false when it cannot.
bool WriteHomeFile(const std::string& relative, const uint8_t* data, size_t size);

}  // namespace verdan_fuzz
