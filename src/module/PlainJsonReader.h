// A fast reader for the plain JSON the edition's services and files carry.
//
// jsoncpp's reader decodes every non-integral number through a string stream and
// checks each token through several layers; replies and classification files hold
// thousands of numbers and codes, and reading them dominated downloads and start-up.
// This reader parses with simdjson (SIMD instructions chosen for the processor at
// run time) and builds the same Json::Value the library's reader builds, for the
// texts it fully understands: one value in standard JSON and valid UTF-8, no
// comments, no duplicate member names, no \u escapes, no control characters inside
// strings, integers within 64 bits, other numbers that convert without range errors
// (no overflow, underflow or subnormal result), at most 60 levels deep. For anything else
// Read returns false without a value and the caller reads the text with jsoncpp, so
// results and errors stay exactly the library's.
#pragma once

#include <json/json.h>

#include <initializer_list>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon {
namespace ORB {
namespace VERDAN {

// The members of interest of a document that is one object, read without building
// the whole value tree (a node's securities file {"names":[...],"symbols":[...]}, a
// download reply {"symbol":[...],"field":[...],"enddate":...}). Other members are
// read and dropped.
struct PlainObjectMembers {
  enum Kind {
    Strings,  // an array read as texts: `strings`
    Values,   // an array read element by element: `values`
    Whole,    // the member's value as it is: `value`
  };
  struct Member {
    std::string name;
    Kind kind = Strings;
    bool present = false;
    bool isArray = false;  // Strings and Values: the member is an array (else `value` holds it)
    // Strings: the text of each string element; a view with no data for an element
    // that is not a string.
    std::vector<std::string_view> strings;
    std::vector<Json::Value> values;
    Json::Value value;
  };
  PlainObjectMembers(std::initializer_list<std::pair<const char*, Kind>> wanted) {
    for (const auto& w : wanted) {
      members.emplace_back();
      members.back().name = w.first;
      members.back().kind = w.second;
    }
  }
  const Member& operator[](size_t i) const { return members[i]; }

  std::vector<Member> members;
  std::string decoded;  // the texts of the strings in `strings`, one after the other
};

class PlainJsonReader {
 public:
  // Reads a plain document (same rules as Read) whose root is an object into
  // `members`; string views point into members.decoded. False
  // when the text is outside the plain rules or its root is not an object: the
  // caller then reads it with the library and walks the value tree (what `members`
  // holds then is meaningless).
  static bool ReadObjectMembers(const std::string& text, PlainObjectMembers& members);

  // True and the value in `out` when the text is plain JSON as described above;
  // false (out untouched) when the caller must use the library's reader.
  static bool Read(const char* begin, const char* end, Json::Value& out);
  static bool Read(const std::string& text, Json::Value& out) {
    return Read(text.data(), text.data() + text.size(), out);
  }
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
