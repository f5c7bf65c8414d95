#include "host/TerminalText.h"

namespace Quillon {
namespace Text {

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

std::string ForTerminalLines(const std::string& text) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    out += ForTerminal(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    // A carriage return before the break belongs to the break, not to the line.
    if (!out.empty() && out.back() == ' ' && end > 0 && text[end - 1] == '\r') out.pop_back();
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace Text
}  // namespace Quillon
