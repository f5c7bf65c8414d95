// The one JSON text utility: compact text as the wire and the files carry it, in
// both character forms, and reading with the reader's message on failure.
#include <gtest/gtest.h>

#include <string>

#include "host/JsonText.h"

namespace {

// One value covers non-ASCII text, a null inside an array, a negative integer, quotes, a
// backslash, a newline and an empty object.
Json::Value Object() {
  Json::Value v(Json::objectValue);
  v["userid"] = "analyst01";
  v["name"] = "营业收入";
  v["data"].append(1.5);
  v["data"].append(Json::Value());
  v["data"].append(-7);
  v["flag"] = true;
  v["text"] = "a\"b\\c\n</script>";
  v["empty"] = Json::Value(Json::objectValue);
  return v;
}

TEST(JsonText, CompactText) {
  struct Case {
    Json::Value value;
    const char* utf8;
    const char* ascii;
  } cases[] = {
      {Object(),
       R"({"data":[1.5,null,-7],"empty":{},"flag":true,"name":"营业收入","text":"a\"b\\c\n</script>","userid":"analyst01"})",
       R"({"data":[1.5,null,-7],"empty":{},"flag":true,"name":"\u8425\u4e1a\u6536\u5165","text":"a\"b\\c\n</script>","userid":"analyst01"})"},
      {Json::Value("沪深300"), R"("沪深300")", R"("\u6caa\u6df1300")"},
      {Json::Value(Json::arrayValue), "[]", "[]"},
      {Json::Value(), "null", "null"},
      {Json::Value(0.1), "0.10000000000000001", "0.10000000000000001"},
      {Json::Value("\x01"), R"("\u0001")", R"("\u0001")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quillon::JsonText::Compact(c.value), c.utf8);
    EXPECT_EQ(Quillon::JsonText::CompactAscii(c.value), c.ascii);
  }
}

TEST(JsonText, ParseReadsBackWhatCompactWrote) {
  for (const std::string& text : {Quillon::JsonText::Compact(Object()), Quillon::JsonText::CompactAscii(Object())}) {
    Json::Value back;
    // The error is preset so the test can show that a successful parse leaves the message alone.
    std::string error = "untouched";
    ASSERT_TRUE(Quillon::JsonText::Parse(text, back, &error)) << text;
    EXPECT_EQ(back, Object());
    EXPECT_EQ(error, "untouched");
  }
}

TEST(JsonText, ParseRefusesWhatIsNoJson) {
  for (const char* text : {"", "{", "{\"a\":}", "this is not json{", "[1,2"}) {
    Json::Value out(42);
    std::string error;
    EXPECT_FALSE(Quillon::JsonText::Parse(text, out, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    // Passing no error pointer still makes Parse return false.
    EXPECT_FALSE(Quillon::JsonText::Parse(text, out)) << text;  // no message asked
  }
}

}  // namespace
