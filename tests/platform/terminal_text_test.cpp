// Text on its way to a terminal: control characters go, what a reader reads stays.
#include <gtest/gtest.h>

#include <string>

#include "host/TerminalText.h"

namespace {

using Quillon::Text::ForTerminal;
using Quillon::Text::ForTerminalLines;

// Each case lists the input, the expected ForTerminal result, and the expected ForTerminalLines
// result.
TEST(TerminalTextTest, ControlCharactersGoAndTextStays) {
  struct Case {
    const char* name;
    std::string in, out, lines;  // ForTerminal, ForTerminalLines
  } cases[] = {
      {"plain Chinese and Latin", "岚川银行 Bank 600000.sh", "岚川银行 Bank 600000.sh", "岚川银行 Bank 600000.sh"},
      {"escape sequences lose their escape", "a\x1b[2Jb\x1b]0;t\x07", "a[2Jb]0;t", "a[2Jb]0;t"},
      {"backspace, DEL, SOH", std::string("a\bb\x7f\x01") + "c", "abc", "abc"},
      {"C1 controls (CSI U+009B, NEL U+0085)",
       "a\xc2\x9b"
       "31mb\xc2\x85",
       "a31mb", "a31mb"},
      {"direction overrides and isolates",
       "a\xe2\x80\xae"
       "b\xe2\x81\xa6"
       "c",
       "abc", "abc"},
      {"other characters of those blocks stay",
       "a\xe2\x80\x94"
       "b\xc2\xa0"
       "c",
       "a\xe2\x80\x94"
       "b\xc2\xa0"
       "c",
       "a\xe2\x80\x94"
       "b\xc2\xa0"
       "c"},
      {"a tab becomes a space", "a\tb", "a b", "a b"},
      {"line breaks", "one\r\ntwo\nthree\rfour", "one two three four", "one\ntwo\nthree four"},
      {"a text of lines keeps its last break", "first\nsecond\n", "first second ", "first\nsecond\n"},
      {"empty", "", "", ""},
  };
  // Both functions drop control characters and turn a tab into a space. They differ on line
  // breaks: ForTerminal makes "\r\n", "\n" and a lone "\r" each one space, while ForTerminalLines
  // keeps "\r\n" and "\n" as "\n" and makes a lone "\r" a space. So "three\rfour" becomes "three
  // four" in both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ForTerminal(c.in), c.out);
    EXPECT_EQ(ForTerminalLines(c.in), c.lines);
  }
}

}  // namespace
