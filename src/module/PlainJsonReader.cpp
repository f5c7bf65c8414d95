#include "module/PlainJsonReader.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

constexpr int kMaxDepth = 60;  // the strictest library reader used here stops at 64
// Texts up to this size (replies, node files, classification trees) are parsed by
// the thread's own parser and padded copy, which keep their memory for the next text
// (a new parser costs about as much as reading a tree); larger ones by a parser that
// is freed afterwards: simdjson needs about 14 times the text size, and no thread
// should keep that for one large file.
constexpr size_t kKeptBytes = size_t{256} << 10;

// simdjson reads up to SIMDJSON_PADDING bytes past the text: it parses a padded copy.
class PaddedParse {
 public:
  PaddedParse(const char* begin, size_t size) {
    if (size <= kKeptBytes) {
      thread_local simdjson::dom::parser kept;
      thread_local std::vector<char> keptCopy;
      parser_ = &kept;
      copy_ = &keptCopy;
    } else {
      own_ = std::make_unique<simdjson::dom::parser>();
      ownCopy_ = std::make_unique<std::vector<char>>();
      parser_ = own_.get();
      copy_ = ownCopy_.get();
    }
    if (copy_->size() < size + simdjson::SIMDJSON_PADDING) copy_->resize(size + simdjson::SIMDJSON_PADDING);
    std::memcpy(copy_->data(), begin, size);
    std::memset(copy_->data() + size, 0, simdjson::SIMDJSON_PADDING);
    error_ = parser_->parse(copy_->data(), size, false).get(root_);
  }
  bool ok() const { return error_ == simdjson::SUCCESS; }
  simdjson::dom::element root() const { return root_; }

 private:
  std::unique_ptr<simdjson::dom::parser> own_;
  std::unique_ptr<std::vector<char>> ownCopy_;
  simdjson::dom::parser* parser_ = nullptr;
  std::vector<char>* copy_ = nullptr;
  simdjson::dom::element root_;
  simdjson::error_code error_ = simdjson::UNINITIALIZED;
};

// The plain rule simdjson does not see in a parsed value: no \u escapes (the
// library decodes surrogates and "\u0000" its own way). The escapes are walked in
// order, so an escaped backslash before a "u" is no \u escape.
bool PlainEscapes(const char* begin, const char* end) {
  for (const char* p = begin; p != end;) {
    p = static_cast<const char*>(std::memchr(p, '\\', (size_t)(end - p)));
    if (!p || p + 1 == end) return true;
    if (p[1] == 'u') return false;
    p += 2;
  }
  return true;
}

// A number token with a non-zero digit before its exponent that converts to zero
// underflowed; the library's stream conversion refuses it. Looked for only when a
// parsed double is zero, over every number token outside strings.
bool UnderflowIn(const char* p, const char* end) {
  while (p != end) {
    const char c = *p;
    if (c == '"') {
      for (++p; p != end && *p != '"'; ++p)
        if (*p == '\\' && p + 1 != end) ++p;
      if (p != end) ++p;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      ++p;
      continue;
    }
    const char* start = p;
    bool nonZero = false, exponent = false, fraction = false;
    for (; p != end && ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E');
         ++p) {
      if (*p == 'e' || *p == 'E') exponent = true;
      if (*p == '.') fraction = true;
      if (!exponent && *p >= '1' && *p <= '9') nonZero = true;
    }
    if (!nonZero || (!exponent && !fraction)) continue;
    double d = 0;
    const std::from_chars_result r = std::from_chars(start, p, d);
    if (r.ec != std::errc() || d == 0) return true;
  }
  return false;
}

// Builds the library's value from simdjson's, under the plain rules: no repeated
// member names, nesting up to kMaxDepth, doubles neither subnormal nor (when zero,
// see UnderflowIn) underflowed. Integers take the library's types: Int64 when they
// fit, UInt64 above that (simdjson refuses larger ones, which the library reads as
// doubles).
class Builder {
 public:
  bool sawZero = false;

  bool Value(simdjson::dom::element e, Json::Value& out, int depth) {
    switch (e.type()) {
      case simdjson::dom::element_type::ARRAY: {
        if (depth + 1 > kMaxDepth) return false;
        out = Json::Value(Json::arrayValue);
        for (simdjson::dom::element child : simdjson::dom::array(e))
          if (!Value(child, out.append(Json::Value()), depth + 1)) return false;
        return true;
      }
      case simdjson::dom::element_type::OBJECT: {
        if (depth + 1 > kMaxDepth) return false;
        out = Json::Value(Json::objectValue);
        for (simdjson::dom::key_value_pair field : simdjson::dom::object(e)) {
          const Json::ArrayIndex before = out.size();
          Json::Value* slot = out.demand(field.key.data(), field.key.data() + field.key.size());
          if (!slot || out.size() == before) return false;  // a repeated name: the library decides
          if (!Value(field.value, *slot, depth + 1)) return false;
        }
        return true;
      }
      case simdjson::dom::element_type::INT64:
        out = Json::Value((Json::Int64)int64_t(e));
        return true;
      case simdjson::dom::element_type::UINT64:
        out = Json::Value((Json::UInt64)uint64_t(e));
        return true;
      case simdjson::dom::element_type::DOUBLE: {
        const double d = double(e);
        if (!Admit(d)) return false;
        out = Json::Value(d);
        return true;
      }
      case simdjson::dom::element_type::STRING: {
        const std::string_view s = std::string_view(e);
        out = Json::Value(s.data(), s.data() + s.size());
        return true;
      }
      case simdjson::dom::element_type::BOOL:
        out = Json::Value(bool(e));
        return true;
      case simdjson::dom::element_type::NULL_VALUE:
        out = Json::Value();
        return true;
    }
    return false;
  }

  // The same rules for a value that is read and dropped.
  bool Check(simdjson::dom::element e, int depth) {
    switch (e.type()) {
      case simdjson::dom::element_type::ARRAY:
        if (depth + 1 > kMaxDepth) return false;
        for (simdjson::dom::element child : simdjson::dom::array(e))
          if (!Check(child, depth + 1)) return false;
        return true;
      case simdjson::dom::element_type::OBJECT: {
        if (depth + 1 > kMaxDepth) return false;
        simdjson::dom::object object(e);
        if (Repeated(object)) return false;
        for (simdjson::dom::key_value_pair field : object)
          if (!Check(field.value, depth + 1)) return false;
        return true;
      }
      case simdjson::dom::element_type::DOUBLE:
        return Admit(double(e));
      default:
        return true;
    }
  }

  // An object with a member name twice.
  static bool Repeated(simdjson::dom::object object) {
    names_.clear();
    for (simdjson::dom::key_value_pair field : object) names_.push_back(field.key);
    if (names_.size() < 2) return false;
    std::sort(names_.begin(), names_.end());
    return std::adjacent_find(names_.begin(), names_.end()) != names_.end();
  }

 private:
  bool Admit(double d) {
    const int kind = std::fpclassify(d);
    if (kind == FP_SUBNORMAL || kind == FP_INFINITE || kind == FP_NAN) return false;
    if (kind == FP_ZERO) sawZero = true;
    return true;
  }

  static thread_local std::vector<std::string_view> names_;
};

thread_local std::vector<std::string_view> Builder::names_;

}  // namespace

bool PlainJsonReader::Read(const char* begin, const char* end, Json::Value& out) {
  if (!begin || !end || end < begin || !PlainEscapes(begin, end)) return false;
  PaddedParse parsed(begin, (size_t)(end - begin));
  if (!parsed.ok()) return false;
  Json::Value value;
  Builder builder;
  if (!builder.Value(parsed.root(), value, 0)) return false;
  if (builder.sawZero && UnderflowIn(begin, end)) return false;
  out.swap(value);
  return true;
}

bool PlainJsonReader::ReadObjectMembers(const std::string& text, PlainObjectMembers& members) {
  for (auto& m : members.members) {
    m.present = m.isArray = false;
    m.strings.clear();
    m.values.clear();
    m.value = Json::Value();
  }
  members.decoded.clear();
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (!PlainEscapes(begin, end)) return false;
  PaddedParse parsed(begin, text.size());
  if (!parsed.ok() || parsed.root().type() != simdjson::dom::element_type::OBJECT) return false;
  simdjson::dom::object root(parsed.root());
  if (Builder::Repeated(root)) return false;  // the library decides
  // Every string kept stays in one buffer that never grows past its first size (the
  // texts of strings are never longer than the document), so views stay valid.
  members.decoded.reserve(text.size());
  Builder builder;
  for (simdjson::dom::key_value_pair field : root) {
    auto m = std::find_if(members.members.begin(), members.members.end(),
                          [&](const PlainObjectMembers::Member& x) { return x.name == field.key; });
    if (m == members.members.end()) {
      if (!builder.Check(field.value, 1)) return false;
      continue;
    }
    m->present = true;
    if (m->kind == PlainObjectMembers::Whole || field.value.type() != simdjson::dom::element_type::ARRAY) {
      if (!builder.Value(field.value, m->value, 1)) return false;
      continue;
    }
    m->isArray = true;
    for (simdjson::dom::element e : simdjson::dom::array(field.value)) {
      if (m->kind == PlainObjectMembers::Values) {
        m->values.emplace_back();
        if (!builder.Value(e, m->values.back(), 2)) return false;
      } else if (e.type() == simdjson::dom::element_type::STRING) {
        const std::string_view s = std::string_view(e);
        const size_t at = members.decoded.size();
        members.decoded.append(s);
        m->strings.emplace_back(members.decoded.data() + at, s.size());
      } else {
        if (!builder.Check(e, 2)) return false;
        m->strings.emplace_back();
      }
    }
  }
  return !builder.sawZero || !UnderflowIn(begin, end);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
