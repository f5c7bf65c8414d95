#include "app/TerminalText.h"

#include <cctype>

#include "host/SysKit.h"

namespace verdan_app {

std::string ForTerminal(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n' || c == '\t') {
      // A line break or tab becomes one space (a caption's second line follows the first).
      if (c == '\n' && !out.empty() && out.back() == ' ' && i > 0 && text[i - 1] == '\r') continue;
      out += ' ';
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    // C1 controls (U+0080..U+009F) as UTF-8: C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(text[i + 1]) >= 0x80) {
      ++i;
      continue;
    }
    // U+202A..U+202E and U+2066..U+2069 (direction embeddings, overrides, isolates).
    if (c == 0xE2 && i + 2 < text.size()) {
      const unsigned char b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
      if ((b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9)) {
        i += 2;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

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
