/*
 * Measures how many terminal columns a text takes, and turns texts into CSV fields that a
 * spreadsheet will not read as formulas.
 */
#include "app/TerminalText.h"

#include <algorithm>
#include <cctype>

#include "host/SysKit.h"

namespace verdan_app {

size_t DisplayWidth(const std::string& s) {
  size_t ascii = (size_t)std::count_if(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
  size_t wide = Quillon::Text::CharCount(s) - ascii;
  size_t arrows = 0;
  for (const char* arrow : {"↓", "↑"})
    for (size_t p = s.find(arrow); p != std::string::npos; p = s.find(arrow, p + 1)) ++arrows;
  // Each arrow was counted as wide (two columns), so subtracting one per arrow leaves it one
  // column: "a↓" gives 1 + 2 − 1 = 2.
  return ascii + 2 * wide - arrows;
}

namespace {

// A number as the report prints one: sign, digits with thousands separators, a
// decimal part, an optional percent sign.
bool IsNumber(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = false;
  // A comma counts only after a digit, so ",5" is rejected.
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == ',' && digits))) {
    digits = digits || std::isdigit(static_cast<unsigned char>(s[i]));
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      digits = true;
      ++i;
    }
  }
  if (i < s.size() && s[i] == '%') ++i;
  // "-1,234.5%" passes, while a lone "-" fails because it has no digit.
  return digits && i == s.size();
}

}  // namespace

std::string CsvField(const std::string& text) {
  std::string s = text;
  // "-12.5%" is kept as it is, but "-x" becomes "'-x".
  if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@' || s[0] == '\t' || s[0] == '\r') &&
      !IsNumber(s))
    s = "'" + s;
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  return "\"" + Quillon::Text::ReplaceAll(s, "\"", "\"\"") + "\"";
}

}  // namespace verdan_app
