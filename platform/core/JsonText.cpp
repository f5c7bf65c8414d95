/*
 * Thin wrappers over JsonCpp: Compact and CompactAscii write a value on one line with no
 * indentation, the first emitting non-ASCII characters as raw UTF-8 and the second leaving
 * emitUTF8 off so the writer escapes them; Parse reads text with the default CharReaderBuilder
 * settings. Both writer builders and the reader builder are function-local statics, built once on
 * first use and afterwards only read, so every call shares them.
 */
#include "host/JsonText.h"

#include <memory>

namespace Quillon {
namespace JsonText {

namespace {

// Builders are only read after set-up (newStreamWriter and newCharReader are
// const), so one of each serves every thread.
const Json::StreamWriterBuilder& Writer(bool utf8) {
  static const Json::StreamWriterBuilder builders[2] = {[] {
                                                          Json::StreamWriterBuilder b;
                                                          b["indentation"] = "";
                                                          return b;
                                                        }(),
                                                        [] {
                                                          Json::StreamWriterBuilder b;
                                                          b["indentation"] = "";
                                                          b["emitUTF8"] = true;
                                                          return b;
                                                        }()};
  // Index 1 is the builder with emitUTF8 set, index 0 the one without.
  return builders[utf8 ? 1 : 0];
}

}  // namespace

std::string Compact(const Json::Value& value) { return Json::writeString(Writer(true), value); }

std::string CompactAscii(const Json::Value& value) { return Json::writeString(Writer(false), value); }

bool Parse(const std::string& text, Json::Value& out, std::string* error) {
  static const Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  // out is reset before parsing so that nothing from an earlier value in it carries into this
  // call.
  out = Json::Value();
  bool ok = reader->parse(text.data(), text.data() + text.size(), &out, &errors);
  // error is written only on failure; on success the caller's string is left untouched.
  if (!ok && error) *error = errors;
  return ok;
}

}  // namespace JsonText
}  // namespace Quillon
