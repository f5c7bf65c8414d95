// The fast reader against jsoncpp: whenever the fast reader accepts a text, both
// library readers the module uses (the strict reply reader and the default file
// reader) must accept it too and build the identical value; members read one by one
// must be those of the whole tree.
#include <json/json.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "module/PlainJsonReader.h"

namespace {

std::unique_ptr<Json::CharReader> StrictReader() {
  Json::CharReaderBuilder b;
  b["collectComments"] = false;
  b["allowComments"] = false;
  b["allowTrailingCommas"] = false;
  b["failIfExtra"] = true;
  b["rejectDupKeys"] = true;
  b["stackLimit"] = 64;
  b["skipBom"] = false;
  return std::unique_ptr<Json::CharReader>(b.newCharReader());
}

std::unique_ptr<Json::CharReader> DefaultReader() {
  Json::CharReaderBuilder b;
  b["collectComments"] = false;
  return std::unique_ptr<Json::CharReader>(b.newCharReader());
}

// Exact text of a value: types kept apart (1 and 1.0 and "1" differ), doubles with
// all their digits, -0.0 kept.
std::string Exact(const Json::Value& v) {
  static const std::unique_ptr<Json::StreamWriter> writer = [] {
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    w["emitUTF8"] = true;
    w["precision"] = 17;
    return std::unique_ptr<Json::StreamWriter>(w.newStreamWriter());
  }();
  std::string out;
  switch (v.type()) {
    case Json::intValue:
      return "i" + std::to_string(v.asInt64());
    case Json::uintValue:
      return "u" + std::to_string(v.asUInt64());
    case Json::arrayValue:
      out = "[";
      for (const auto& e : v) out += Exact(e) + ",";
      return out + "]";
    case Json::objectValue:
      out = "{";
      for (auto it = v.begin(); it != v.end(); ++it) out += Exact(Json::Value(it.name())) + ":" + Exact(*it) + ",";
      return out + "}";
    default: {
      std::ostringstream s;
      writer->write(v, &s);
      return std::to_string((int)v.type()) + s.str();
    }
  }
}

}  // namespace

// Members read one by one must be the members of the whole tree.
void CheckMembers(const std::string& text) {
  using M = Quillon::ORB::VERDAN::PlainObjectMembers;
  M members({{"symbol", M::Strings}, {"data", M::Values}, {"index", M::Whole}});
  if (!Quillon::ORB::VERDAN::PlainJsonReader::ReadObjectMembers(text, members)) return;
  Json::Value whole;
  if (!Quillon::ORB::VERDAN::PlainJsonReader::Read(text, whole) || !whole.isObject()) std::abort();
  for (const auto& m : members.members) {
    if (m.present != whole.isMember(m.name)) std::abort();
    const Json::Value& v = static_cast<const Json::Value&>(whole)[m.name];
    if (m.kind == M::Whole || !v.isArray()) {
      if (m.isArray || Exact(m.value) != Exact(v)) std::abort();
      continue;
    }
    if (!m.isArray) std::abort();
    if (m.kind == M::Values) {
      if (m.values.size() != v.size()) std::abort();
      for (Json::ArrayIndex i = 0; i < v.size(); ++i)
        if (Exact(m.values[i]) != Exact(v[i])) std::abort();
      continue;
    }
    if (m.strings.size() != v.size()) std::abort();
    for (Json::ArrayIndex i = 0; i < v.size(); ++i) {
      if (v[i].isString() != (m.strings[i].data() != nullptr)) std::abort();
      if (v[i].isString() && v[i].asString() != std::string(m.strings[i])) std::abort();
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* b = reinterpret_cast<const char*>(data);
  CheckMembers(std::string(b, size));
  Json::Value fast;
  if (!Quillon::ORB::VERDAN::PlainJsonReader::Read(b, b + size, fast)) return 0;
  static const std::unique_ptr<Json::CharReader> strict = StrictReader();
  static const std::unique_ptr<Json::CharReader> lenient = DefaultReader();
  for (Json::CharReader* reader : {strict.get(), lenient.get()}) {
    Json::Value slow;
    std::string errors;
    if (!reader->parse(b, b + size, &slow, &errors)) std::abort();  // accepted here, refused there
    if (Exact(slow) != Exact(fast)) std::abort();
  }
  return 0;
}
