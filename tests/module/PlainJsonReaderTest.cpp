// The fast reader must build exactly what jsoncpp builds for the texts it takes,
// and hand everything else back to the library.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <sstream>
#include <string>

#include "module/PlainJsonReader.h"

using Quillon::ORB::VERDAN::PlainJsonReader;

namespace {

// This is the reference parse. failIfExtra rejects text after the document, and rejectDupKeys
// rejects repeated object keys.
bool LibraryRead(const std::string& text, Json::Value& out) {
  Json::CharReaderBuilder b;
  b["failIfExtra"] = true;
  b["rejectDupKeys"] = true;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  std::string errors;
  return r->parse(text.data(), text.data() + text.size(), &out, &errors);
}

// Types kept apart (1, 1.0, "1", 1 as UInt64), doubles with all their digits.
std::string Exact(const Json::Value& v) {
  // The prefixes i, u and r keep int, uint and real apart, so a reader choosing a different
  // numeric type yields a different string even for equal numbers.
  std::string out;
  switch (v.type()) {
    case Json::intValue:
      return "i" + std::to_string(v.asInt64());
    case Json::uintValue:
      return "u" + std::to_string(v.asUInt64());
    case Json::realValue: {
      std::ostringstream s;
      // Seventeen significant digits print any double exactly enough that values differing in the
      // last bit give different strings.
      s.precision(17);
      s << v.asDouble();
      return "r" + s.str();
    }
    case Json::arrayValue:
      for (const auto& e : v) out += Exact(e) + ",";
      return "[" + out + "]";
    case Json::objectValue:
      for (auto it = v.begin(); it != v.end(); ++it) out += it.name() + "=" + Exact(*it) + ",";
      return "{" + out + "}";
    case Json::stringValue:
      return "s" + v.asString();
    case Json::booleanValue:
      return v.asBool() ? "true" : "false";
    default:
      return "null";
  }
}

// Each text must be accepted by both readers and give the same Exact string. The cases straddle
// the Int64 and UInt64 limits, so the fast reader must pick int, uint or real exactly as the
// library does.
TEST(PlainJsonReader, BuildsWhatTheLibraryBuilds) {
  const char* const cases[] = {
      "0",
      "-0",
      "7",
      "-7",
      "1.5",
      "-0.0",
      "0.1",
      "1e3",
      "1E-3",
      "2.5e+10",
      "1e308",
      "2.2250738585072014e-308",
      "9223372036854775807",   // Int64 max: an integer
      "9223372036854775808",   // above: UInt64
      "18446744073709551615",  // UInt64 max
      "-9223372036854775808",  // Int64 min
      "29.686499999999999",
      "-7.2194000000000003",
      "\"\"",
      "\"600000.sh\"",
      "\"浦发银行\"",
      "\"q\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
      "true",
      "false",
      "null",
      "[]",
      "{}",
      " [ ] ",
      "\t{\r\n}\n",
      "[1,2.5,\"x\",null,true,[],{}]",
      "[0.0,-0.0,0e5,0.000]",  // zeros written as zeros
      "\"a\\\\u0041\"",        // an escaped backslash before "u" is no \u escape
      "{\"enddate\":\"2025-06-30\",\"field\":[11.4422,null,\"-3.0455\",454531214024],\"symbol\":[\"600000.sh\"]}",
      "{\"b\":1,\"a\":{\"c\":[[[\"deep\"]]]},\"esc\\\"aped\":2}",
      "{ \"a\" : 1 , \"b\" : [ 1 , 2 ] }",
  };
  for (const char* text : cases) {
    Json::Value fast, slow;
    ASSERT_TRUE(PlainJsonReader::Read(text, fast)) << text;
    ASSERT_TRUE(LibraryRead(text, slow)) << text;
    EXPECT_EQ(Exact(fast), Exact(slow)) << text;
  }
}

// Integers beyond 64 bits: the library reads them as doubles.
TEST(PlainJsonReader, LeavesIntegersBeyond64BitsToTheLibrary) {
  // Each text lies above UInt64 max or below Int64 min. The fast reader refuses it and leaves the
  // output at 42, while the library still accepts it.
  for (const char* text : {"18446744073709551616", "-9223372036854775809", "123456789012345678901234567890",
                           "{\"a\":[1,18446744073709551616]}"}) {
    Json::Value fast(42), slow;
    EXPECT_FALSE(PlainJsonReader::Read(text, fast)) << text;
    EXPECT_EQ(fast, Json::Value(42)) << text;
    ASSERT_TRUE(LibraryRead(text, slow)) << text;
  }
}

// A document larger than what a thread's reader keeps is read the same way.
TEST(PlainJsonReader, ReadsLargeDocuments) {
  // Twenty thousand symbols and twenty thousand numbers make a text over 256 KiB, as the assert
  // below checks.
  std::string text = "{\"symbols\":[";
  for (int i = 0; i < 20000; ++i) text += (i ? ",\"" : "\"") + std::to_string(600000 + i) + ".SH\"";
  text += "],\"values\":[";
  for (int i = 0; i < 20000; ++i) text += (i ? "," : "") + std::to_string(i * 0.25);
  text += "]}";
  ASSERT_GT(text.size(), 256u << 10);
  Json::Value fast, slow;
  ASSERT_TRUE(PlainJsonReader::Read(text, fast));
  ASSERT_TRUE(LibraryRead(text, slow));
  EXPECT_EQ(Exact(fast), Exact(slow));
  // ReadObjectMembers collects only the named member, as strings. The last of 20000 symbols is
  // 600000 + 19999, giving "619999.SH".
  Quillon::ORB::VERDAN::PlainObjectMembers members({{"symbols", Quillon::ORB::VERDAN::PlainObjectMembers::Strings}});
  ASSERT_TRUE(PlainJsonReader::ReadObjectMembers(text, members));
  ASSERT_EQ(members[0].strings.size(), 20000u);
  EXPECT_EQ(members[0].strings[19999], "619999.SH");
}

TEST(PlainJsonReader, LeavesEverythingElseToTheLibrary) {
  const char* const cases[] = {
      "",
      "   ",
      "01",
      "-",
      "+1",
      "1.",
      ".5",
      "1e",
      "1e+",
      "-a",
      "1.5.3",
      "NaN",
      "Infinity",
      "-Infinity",
      "1e400",
      "-1e400",
      "1e-400",
      "4.9e-324",  // out of range, underflow, subnormal
      "[0.0,1e-400]",
      "\"\xff\"",  // not UTF-8
      "tru",
      "nul",
      "truex",
      "[1,]",
      "[1 2]",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{a:1}",
      "{'a':1}",
      "[",
      "{\"a\":",
      "\"open",
      "\"tab\there\"",
      "\"\\u0041\"",
      "\"\\x\"",
      "{\"a\":1,\"a\":2}",
      "[1] [2]",
      "1 // comment",
      "/* c */ 1",
      "\xEF\xBB\xBF{}",
  };
  for (const char* text : cases) {
    Json::Value v(42);
    EXPECT_FALSE(PlainJsonReader::Read(text, v)) << text;
    EXPECT_EQ(v, Json::Value(42)) << text;  // untouched
  }
  // A zero written with a non-zero digit underflowed, also without an exponent.
  Json::Value tiny(42);
  // Four hundred zeros after the point push the 1 below the double range, so it underflows to zero
  // and is refused.
  EXPECT_FALSE(PlainJsonReader::Read("[1,0." + std::string(400, '0') + "1]", tiny));
  // Seventy levels of brackets are refused while fifty are read, so the nesting limit lies between
  // the two.
  std::string deep(70, '[');
  deep += std::string(70, ']');
  Json::Value v;
  EXPECT_FALSE(PlainJsonReader::Read(deep, v));
  std::string nested(50, '[');
  nested += std::string(50, ']');
  EXPECT_TRUE(PlainJsonReader::Read(nested, v));
}

}  // namespace
