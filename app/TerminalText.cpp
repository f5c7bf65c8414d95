#include "app/TerminalText.h"

#include <cctype>

#include "host/SysKit.h"

namespace verdan_app {

namespace {

// A number as the report prints one: sign, digits with thousands separators, a
// decimal part, an optional percent sign.
bool IsNumber(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  bool digits = false;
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
  return digits && i == s.size();
}

}  // namespace

std::string CsvField(const std::string& text) {
  std::string s = text;
  if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@' || s[0] == '\t' || s[0] == '\r') &&
      !IsNumber(s))
    s = "'" + s;
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  return "\"" + Quillon::Text::ReplaceAll(s, "\"", "\"\"") + "\"";
}

}  // namespace verdan_app
