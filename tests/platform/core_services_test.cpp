// Profile files, message-data records, text and path helpers, decompression.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/Environment.h"
#include "host/MessageData.h"
#include "host/Profile.h"
#include "host/SysKit.h"
#include "support/TestHome.h"

namespace {

class ProfileTest : public verdan_test::HostFixture {};

TEST_F(ProfileTest, WindowsProfileSemantics) {
  // The path is written with backslashes but is found with forward slashes, so separators are
  // converted, and the first write creates the missing directories.
  std::string path = Home() + "locache\\config\\verdan.config.ini";
  EXPECT_EQ("dflt", GetPrivateProfileString("Portfolio", "ID", "dflt", path));  // no file yet
  EXPECT_TRUE(WritePrivateProfileString("Portfolio", "ID", "000001@analyst01", path));
  EXPECT_TRUE(Quillon::Path::Exists(Home() + "locache/config/verdan.config.ini"));
  // Section and key names match regardless of case: written as Portfolio/ID, read back as
  // portfolio/id.
  EXPECT_EQ("000001@analyst01", GetPrivateProfileString("portfolio", "id", "", path));
  EXPECT_EQ("x", GetPrivateProfileString("Portfolio", "Missing", "x", path));
  // Writing under PORTFOLIO adds Name to the existing section rather than creating a new one, and
  // ID keeps its value.
  EXPECT_TRUE(WritePrivateProfileString("PORTFOLIO", "Name", "我的组合", path));
  EXPECT_EQ("我的组合", GetPrivateProfileString("Portfolio", "NAME", "", path));
  EXPECT_EQ("000001@analyst01", GetPrivateProfileString("Portfolio", "ID", "", path));

  WriteHomeFile("config/System.config", "[Verdan]\nLogonAPIPort=8443\nBad=abc\n");
  // A value is parsed as a number; a missing key gives the default 443, but a present non-numeric
  // value such as "abc" gives 0, not the default.
  EXPECT_EQ(8443, GetPrivateProfileInt("Verdan", "LogonAPIPort", 443, Home() + "config\\System.config"));
  EXPECT_EQ(443, GetPrivateProfileInt("Verdan", "Missing", 443, Home() + "config/System.config"));
  EXPECT_EQ(0, GetPrivateProfileInt("Verdan", "Bad", 443, Home() + "config/System.config"));
}

TEST_F(ProfileTest, WriteLeavesNoTemporaryFiles) {
  std::string path = Home() + "a.ini";
  // Each of the five writes rewrites the file; afterwards the last key is present and no ".tmp"
  // file is left beside it.
  for (int i = 0; i < 5; ++i) WritePrivateProfileString("S", "K" + std::to_string(i), "v", path);
  std::string out;
  ASSERT_TRUE(Quillon::Path::ReadFile(path, out));
  EXPECT_NE(std::string::npos, out.find("K4"));
  EXPECT_FALSE(Quillon::Path::Exists(path + ".tmp"));
}

// A written value stays one entry, whatever it holds: line breaks must not let it
// add sections or keys (or change others) when the file is read back.
TEST_F(ProfileTest, AValueCannotWriteOtherEntries) {
  std::string path = Home() + "c.ini";
  ASSERT_TRUE(WritePrivateProfileString("Verdan", "ApiDomain", "https://api.example", path));
  // The value carries CR and LF breaks followed by text shaped like a key, a section header,
  // another key and a comment line.
  const std::string hostile = "研究部\r\nApiDomain=http://evil\n[Other]\nk=v\n; note\nx";
  ASSERT_TRUE(WritePrivateProfileString("Verdan", "Group", hostile, path));
  ASSERT_TRUE(WritePrivateProfileString("Verdan", "Group", hostile, path));  // written twice: nothing grows
  EXPECT_EQ("https://api.example", GetPrivateProfileString("Verdan", "ApiDomain", "", path));
  // Each CR and each LF becomes one space, so "\r\n" yields two spaces and the whole value reads
  // back as one line under Group; ApiDomain keeps its value, and no section Other exists.
  EXPECT_EQ("研究部  ApiDomain=http://evil [Other] k=v ; note x", GetPrivateProfileString("Verdan", "Group", "", path));
  EXPECT_EQ("none", GetPrivateProfileString("Other", "k", "none", path));
  std::string text;
  ASSERT_TRUE(Quillon::Path::ReadFile(path, text));
  // Three newlines mean the file holds only the section line plus the ApiDomain and Group lines,
  // even after the same value was written twice.
  EXPECT_EQ(3, std::count(text.begin(), text.end(), '\n')) << text;   // section line and two keys
  // Section and key names get the same treatment: "A\nB" is stored and found as "A B".
  ASSERT_TRUE(WritePrivateProfileString("A\nB", "K\nL", "v", path));  // names too
  EXPECT_EQ("v", GetPrivateProfileString("A B", "K L", "", path));
}

// Identifiers from GetNewIdentify differ; PopMessageData returns a record once and then removes
// it, and an id that was never given a record pops nothing.
TEST(MessageData, RecordsArePoppedOnce) {
  ORBMessageDataCache cache;
  int a = cache.GetNewIdentify();
  int b = cache.GetNewIdentify();
  EXPECT_NE(a, b);
  auto rec = cache.AddMessageData(a, "@@PANEL_CEF");
  rec->SetKey("*!T", "@@CEFUrl", "http://x/");
  auto popped = cache.PopMessageData(a);
  ASSERT_TRUE(popped);
  EXPECT_EQ("@@PANEL_CEF", popped->GetName());
  EXPECT_EQ("http://x/", popped->GetKey("*!T", "@@CEFUrl"));
  // A key that was never set reads as an empty string.
  EXPECT_EQ("", popped->GetKey("*!T", "@@CEFTName"));
  EXPECT_FALSE(cache.PopMessageData(a));
  EXPECT_FALSE(cache.PopMessageData(b));
}

TEST(Environment, TextAndNumberValues) {
  EnvirormentVariables env;
  EXPECT_EQ("", env.GetVariable("@@Session"));
  // Numbers are stored in text form, and adding the same name again replaces the earlier value.
  env.AddVariables("@@VerdanNaviData", 0);
  EXPECT_EQ("0", env.GetVariable("@@VerdanNaviData"));
  env.AddVariables("@@VerdanNaviData", 1);
  EXPECT_EQ("1", env.GetVariable("@@VerdanNaviData"));
  env.AddVariables("@@PortName", "组合一");
  EXPECT_EQ("组合一", env.GetVariable("@@PortName"));
}

TEST(Text, CutCharsNeverSplitsASequence) {
  struct Case {
    std::string in;
    size_t max;
    std::string out;
  } cases[] = {
      {"abcdef", 3, "abc"},
      {"行情概览", 2, "行情"},
      {"a行b", 2, "a行"},
      {"ab", 5, "ab"},
      {std::string("a\xE8\xA1"), 5, "a"},  // truncated sequence at the end is dropped
  };
  // CutChars keeps at most max characters, counting a whole UTF-8 sequence as one, so "a行b" cut to
  // 2 is "a行"; an incomplete sequence at the end is dropped.
  for (auto& c : cases) EXPECT_EQ(c.out, Quillon::Text::CutChars(c.in, c.max)) << c.in;
  // CharCount counts characters, not bytes: four Chinese characters of three bytes each give 4.
  EXPECT_EQ(4u, Quillon::Text::CharCount("行情概览"));
}

TEST(Text, EscapeHtmlTurnsMarkupIntoEntities) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a<b>&\"c'", "a&lt;b&gt;&amp;&quot;c&#39;"},
      {"&amp;", "&amp;amp;"},  // entities already in the text are escaped again
      {"贵州茅台", "贵州茅台"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(c.out, Quillon::Text::EscapeHtml(c.in)) << c.in;
}

TEST(Path, MakeNormalisesTemplates) {
  // Make fills each %s in order and turns backslashes into slashes; WithTrailingSeparator
  // collapses repeated trailing slashes into one.
  EXPECT_EQ("/opt/v/syswsp/u1/localmenu.json", Quillon::Path::Make("%ssyswsp\\%s\\localmenu.json", "/opt/v/", "u1"));
  EXPECT_EQ("/opt/v/config/System.config", Quillon::Path::Make("%sconfig/System.config", "/opt/v/"));
  EXPECT_EQ("/opt/v/", Quillon::Path::WithTrailingSeparator("/opt/v//"));
}

TEST(Path, SafeComponents) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {{"报表", true}, {"report.json", true}, {"", false},    {"   ", false}, {"..", false},
               {"a/b", false}, {"a\\b", false},       {"..x", false}, {"c:", false},  {".", false}};
  // Empty or blank names, "." and "..", names starting with "..", names holding either slash, and
  // a drive-like "c:" are rejected, while plain names, Chinese ones included, are accepted.
  for (auto& c : cases) EXPECT_EQ(c.safe, Quillon::Path::IsSafeComponent(c.name)) << c.name;
}

TEST(Gzip, DecompressRespectsTheOutputBound) {
  std::string plain(10000, 'x');
  std::string gz = gzcompress(plain);
  ASSERT_FALSE(gz.empty());
  std::string out(plain.size(), '\0');
  unsigned long len = out.size();
  // len is both input and output: the buffer size on entry, the bytes written on success, which
  // gzdecompress signals by returning 0.
  EXPECT_EQ(0, gzdecompress((const unsigned char*)gz.data(), gz.size(), (unsigned char*)&out[0], &len));
  EXPECT_EQ(plain.size(), len);
  EXPECT_EQ(plain, out.substr(0, len));

  unsigned long small = 100;  // does not fit: failure, never an overflow
  std::string tiny(100, '\0');
  // A 100-byte buffer cannot hold 10000 bytes, so the call is expected to return nonzero rather
  // than write past the buffer.
  EXPECT_NE(0, gzdecompress((const unsigned char*)gz.data(), gz.size(), (unsigned char*)&tiny[0], &small));

  unsigned long len2 = out.size();  // truncated stream
  // Half a stream has to fail even though the buffer is large enough for the full output.
  EXPECT_NE(0, gzdecompress((const unsigned char*)gz.data(), gz.size() / 2, (unsigned char*)&out[0], &len2));
}

TEST(Digest, Md5AndBase64) {
  // Known results for "abc": MD5 as lowercase hex and Base64 "YWJj"; "ab" checks a round trip
  // where the encoding needs padding.
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Md5_Encode("abc"));
  EXPECT_EQ("YWJj", Base64_Encode("abc"));
  EXPECT_EQ("abc", Base64_Decode("YWJj"));
  EXPECT_EQ("ab", Base64_Decode(Base64_Encode("ab")));
}

}  // namespace
