#include "module/PlainJsonReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

constexpr int kMaxDepth = 60;  // the strictest library reader used here stops at 64

// The grammar shared by Read (Document) and ReadObjectMembers (MembersDocument).
class Reader {
 public:
  Reader(const char* begin, const char* end) : p_(begin), end_(end) {}

  bool Document(Json::Value& out) {
    SkipSpace();
    if (!ReadValue(out, 0)) return false;
    SkipSpace();
    return p_ == end_;
  }

  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
  }

  enum class Step { Next, Closed, Bad };
  // After an element of an array or object: a ',' (and the spaces after it) or the
  // closing character, consumed.
  Step AfterElement(char close) {
    SkipSpace();
    if (p_ == end_) return Step::Bad;
    if (*p_ == close) {
      ++p_;
      return Step::Closed;
    }
    if (*p_ != ',') return Step::Bad;
    ++p_;
    SkipSpace();
    return Step::Next;
  }

  bool Literal(const char* word, size_t n) {
    if ((size_t)(end_ - p_) < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (p_[i] != word[i]) return false;
    p_ += n;
    return true;
  }

  bool ReadValue(Json::Value& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return ReadObject(out, depth + 1);
      case '[':
        return ReadArray(out, depth + 1);
      case '"': {
        const char* b;
        const char* e;
        if (!ReadString(b, e)) return false;
        out = Json::Value(b, e);
        return true;
      }
      case 't':
        if (!Literal("true", 4)) return false;
        out = Json::Value(true);
        return true;
      case 'f':
        if (!Literal("false", 5)) return false;
        out = Json::Value(false);
        return true;
      case 'n':
        if (!Literal("null", 4)) return false;
        out = Json::Value();
        return true;
      default:
        return ReadNumber(out);
    }
  }

  // The text of a string at p_ (on its opening quote): [b, e) of the decoded
  // characters, pointing into the input when there is no escape, else into
  // scratch_. Refuses control characters and \u escapes.
  bool ReadString(const char*& b, const char*& e) {
    const char* start = ++p_;
    const char* s = start;
    while (s != end_ && *s != '"' && *s != '\\') {
      if ((unsigned char)*s < 0x20) return false;
      ++s;
    }
    if (s == end_) return false;
    if (*s == '"') {
      b = start;
      e = s;
      p_ = s + 1;
      return true;
    }
    scratch_.assign(start, s);
    while (s != end_ && *s != '"') {
      char c = *s++;
      if ((unsigned char)c < 0x20) return false;
      if (c != '\\') {
        scratch_ += c;
        continue;
      }
      if (s == end_) return false;
      switch (*s++) {
        case '"':
          scratch_ += '"';
          break;
        case '\\':
          scratch_ += '\\';
          break;
        case '/':
          scratch_ += '/';
          break;
        case 'b':
          scratch_ += '\b';
          break;
        case 'f':
          scratch_ += '\f';
          break;
        case 'n':
          scratch_ += '\n';
          break;
        case 'r':
          scratch_ += '\r';
          break;
        case 't':
          scratch_ += '\t';
          break;
        default:
          return false;  // \u and bad escapes: the library decides
      }
    }
    if (s == end_) return false;
    p_ = s + 1;
    b = scratch_.data();
    e = b + scratch_.size();
    return true;
  }

  // Standard JSON numbers only. Integers take the library's rules: Int64 when it
  // fits, UInt64 above that, a double beyond; other numbers are doubles, refused
  // when they overflow, underflow or come out subnormal (the library's stream
  // conversion treats those cases its own way).
  bool ReadNumber(Json::Value& out) {
    const char* start = p_;
    const char* s = p_;
    const bool negative = s != end_ && *s == '-';
    if (negative) ++s;
    if (s == end_ || *s < '0' || *s > '9') return false;
    const char* digits = s;
    if (*s == '0') {
      ++s;
      if (s != end_ && *s >= '0' && *s <= '9') return false;
    } else {
      while (s != end_ && *s >= '0' && *s <= '9') ++s;
    }
    const char* digitsEnd = s;
    bool integral = true;
    if (s != end_ && *s == '.') {
      integral = false;
      ++s;
      if (s == end_ || *s < '0' || *s > '9') return false;
      while (s != end_ && *s >= '0' && *s <= '9') ++s;
    }
    if (s != end_ && (*s == 'e' || *s == 'E')) {
      integral = false;
      ++s;
      if (s != end_ && (*s == '+' || *s == '-')) ++s;
      if (s == end_ || *s < '0' || *s > '9') return false;
      while (s != end_ && *s >= '0' && *s <= '9') ++s;
    }
    p_ = s;
    if (integral && IntegralValue(negative, digits, digitsEnd, out)) return true;
    return DoubleValue(start, s, out);
  }

  static bool IntegralValue(bool negative, const char* b, const char* e, Json::Value& out) {
    constexpr uint64_t kMaxU = UINT64_MAX;
    constexpr uint64_t kMinMagnitude = (uint64_t)INT64_MAX + 1;
    const uint64_t threshold = negative ? kMinMagnitude / 10 : kMaxU / 10;
    const uint64_t lastDigit = negative ? kMinMagnitude % 10 : kMaxU % 10;
    uint64_t value = 0;
    for (const char* c = b; c != e; ++c) {
      const uint64_t digit = (uint64_t)(*c - '0');
      if (value >= threshold && (value > threshold || c + 1 != e || digit > lastDigit)) return false;
      value = value * 10 + digit;
    }
    if (negative)
      out = Json::Value((Json::Int64)(-(Json::Int64)(value / 10) * 10 - (Json::Int64)(value % 10)));
    else if (value <= (uint64_t)INT64_MAX)
      out = Json::Value((Json::Int64)value);
    else
      out = Json::Value((Json::UInt64)value);
    return true;
  }

  static bool DoubleValue(const char* b, const char* e, Json::Value& out) {
    double d = 0;
    const std::from_chars_result r = std::from_chars(b, e, d);
    if (r.ec != std::errc() || r.ptr != e) return false;
    const int kind = std::fpclassify(d);
    if (kind == FP_INFINITE || kind == FP_NAN || kind == FP_SUBNORMAL) return false;
    if (kind == FP_ZERO) {
      // A zero that is not written as zero underflowed.
      for (const char* c = b; c != e && *c != 'e' && *c != 'E'; ++c)
        if (*c >= '1' && *c <= '9') return false;
    }
    out = Json::Value(d);
    return true;
  }

  bool ReadArray(Json::Value& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;
    out = Json::Value(Json::arrayValue);
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      Json::Value& slot = out.append(Json::Value());
      if (!ReadValue(slot, depth)) return false;
      const Step step = AfterElement(']');
      if (step != Step::Next) return step == Step::Closed;
    }
  }

  bool ReadObject(Json::Value& out, int depth) {
    if (depth > kMaxDepth) return false;
    ++p_;
    out = Json::Value(Json::objectValue);
    SkipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      const char* b;
      const char* e;
      if (!ReadString(b, e)) return false;
      const Json::ArrayIndex before = out.size();
      Json::Value* slot = out.demand(b, e);
      if (!slot || out.size() == before) return false;  // a repeated name: the library decides
      SkipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      SkipSpace();
      if (!ReadValue(*slot, depth)) return false;
      const Step step = AfterElement('}');
      if (step != Step::Next) return step == Step::Closed;
    }
  }

  bool MembersDocument(PlainObjectMembers& out) {
    SkipSpace();
    if (p_ == end_ || *p_ != '{') return false;
    ++p_;
    SkipSpace();
    std::vector<std::string> seen;
    if (p_ != end_ && *p_ == '}') {
      ++p_;
    } else {
      for (;;) {
        if (p_ == end_ || *p_ != '"') return false;
        const char* b;
        const char* e;
        if (!ReadString(b, e)) return false;
        std::string name(b, e);
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) return false;  // repeated: the library decides
        seen.push_back(name);
        SkipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        SkipSpace();
        auto m = std::find_if(out.members.begin(), out.members.end(),
                              [&](const PlainObjectMembers::Member& x) { return x.name == name; });
        if (m != out.members.end()) {
          m->present = true;
          if (!ReadWanted(*m, out)) return false;
        } else {
          Json::Value dropped;
          if (!ReadValue(dropped, 1)) return false;
        }
        const Step step = AfterElement('}');
        if (step == Step::Closed) break;
        if (step == Step::Bad) return false;
      }
    }
    SkipSpace();
    return p_ == end_;
  }

 private:
  bool ReadWanted(PlainObjectMembers::Member& m, PlainObjectMembers& out) {
    if (m.kind == PlainObjectMembers::Whole || p_ == end_ || *p_ != '[') return ReadValue(m.value, 1);
    m.isArray = true;
    ++p_;
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      if (p_ == end_) return false;
      if (m.kind == PlainObjectMembers::Values) {
        m.values.emplace_back();
        if (!ReadValue(m.values.back(), 2)) return false;
      } else if (*p_ == '"') {
        const char* b;
        const char* e;
        if (!ReadString(b, e)) return false;
        if (b == scratch_.data()) {
          out.decoded.emplace_back(b, e);
          m.strings.emplace_back(out.decoded.back());
        } else {
          m.strings.emplace_back(b, (size_t)(e - b));
        }
      } else {
        Json::Value other;
        if (!ReadValue(other, 2)) return false;
        m.strings.emplace_back();
      }
      const Step step = AfterElement(']');
      if (step != Step::Next) return step == Step::Closed;
    }
  }

  const char* p_;
  const char* end_;
  std::string scratch_;
};

}  // namespace

bool PlainJsonReader::Read(const char* begin, const char* end, Json::Value& out) {
  if (!begin || !end || end < begin) return false;
  Json::Value value;
  Reader reader(begin, end);
  if (!reader.Document(value)) return false;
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
  Reader reader(text.data(), text.data() + text.size());
  return reader.MembersDocument(members);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
