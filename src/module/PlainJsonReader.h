// A fast reader for the plain JSON the edition's services and files carry.
//
// jsoncpp's reader decodes every non-integral number through a string stream and
// checks each token through several layers; replies and classification files hold
// thousands of numbers and codes, and reading them dominated downloads and start-up.
// This reader builds the same Json::Value the library's reader builds, for the
// texts it fully understands: one value in standard JSON, no comments, no duplicate
// member names, no \u escapes, no control characters inside strings, numbers that
// convert without range errors, nesting below 64. For anything else Read returns
// false without a value and the caller reads the text with jsoncpp, so results and
// errors stay exactly the library's.
#pragma once

#include <json/json.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Quillon {
namespace ORB {
namespace VERDAN {

// The members of interest of a document that is one object holding arrays of
// strings (a node's securities file: {"names":[...],"symbols":[...]}), read without
// building the value tree. Other members are read and dropped.
struct PlainStringArrays {
  struct Member {
    std::string name;
    bool present = false;
    bool isArray = false;
    // Elements in order: the text of a string element; a view with no data for an
    // element that is not a string.
    std::vector<std::string_view> items;
  };
  explicit PlainStringArrays(std::initializer_list<const char*> names) {
    for (const char* n : names) members.push_back({n, false, false, {}});
  }
  const Member& operator[](size_t i) const { return members[i]; }

  std::vector<Member> members;
  std::deque<std::string> decoded;  // texts of strings written with escapes
};

class PlainJsonReader {
 public:
  // Reads a plain document (same rules as Read) whose root is an object into
  // `arrays`; the string views point into the text or into arrays.decoded. False
  // when the text is outside the plain rules or its root is not an object: the
  // caller then reads it with the library and walks the value tree (what `arrays`
  // holds then is meaningless).
  static bool ReadStringArrays(const std::string& text, PlainStringArrays& arrays);

  // True and the value in `out` when the text is plain JSON as described above;
  // false (out untouched) when the caller must use the library's reader.
  static bool Read(const char* begin, const char* end, Json::Value& out);
  static bool Read(const std::string& text, Json::Value& out) { return Read(text.data(), text.data() + text.size(), out); }
};

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
