/*
 * Parses two keyboard text files. In the go-to text, each line names a category and a workspace,
 * and the workspace is assigned to every class key of that category. The index text has one entry
 * per line, split by semicolons into a key, a name and an integer kind. Key and name are stored in
 * fixed UTF-16 fields. Local helpers split lines and fields and convert between UTF-8 and UTF-16,
 * replacing malformed input with U+FFFD. KeyboardClassOf maps a security's kind and market to the
 * class keys that the category table lists.
 */
#include "frame/KeyboardFiles.h"

#include <cstdlib>
#include <cstring>

#include "host/Securities.h"
#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Splits at line ends (CR LF, CR or LF); empty lines are kept so that line
// numbers stay those of the file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one line end, so "a\r\nb" gives two lines while "a\r\rb" gives three, the
      // middle one empty.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A last line without a line end is kept, and a trailing line end adds no empty last line.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Splits at every separator and keeps empty fields: "a;;b" and "a;b;" each give three fields, so
// the three-field check in ParseKeyboardIndex counts trailing separators.
std::vector<std::string> Fields(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = line.find(sep, start);
    out.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return out;
}

// Next code point of UTF-8 text at i (advanced); U+FFFD for a malformed sequence.
char32_t NextCodePoint(const std::string& s, size_t& i) {
  unsigned char c = (unsigned char)s[i++];
  if (c < 0x80) return c;
  // The lead byte decides how many continuation bytes follow: 0xC0–0xDF one, 0xE0–0xEF two,
  // 0xF0–0xF7 three. A stray continuation byte 0x80–0xBF returns U+FFFD.
  int more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  // Keeps the lead byte's payload bits: 0x1F for a two-byte lead, 0x0F for three, 0x07 for four.
  char32_t cp = c & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    // A truncated or interrupted sequence returns U+FFFD without consuming the offending byte, so
    // the next call starts from that byte.
    if (i >= s.size() || ((unsigned char)s[i] & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | ((unsigned char)s[i++] & 0x3F);
  }
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

void CopyField(char16_t (&field)[16], const std::u16string& units) {
  std::memset(field, 0, sizeof field);
  // Copies at most kKeyboardFieldUnits units and zero-fills the rest. A full field therefore has
  // no terminator, and Key and Name pass the field length to ToUtf8.
  std::memcpy(field, units.data(), std::min(units.size(), kKeyboardFieldUnits) * sizeof(char16_t));
}

}  // namespace

std::u16string ToUtf16(const std::string& utf8, size_t maxUnits, bool* cut) {
  std::u16string out;
  if (cut) *cut = false;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = NextCodePoint(utf8, i);
    // Code points above U+FFFF need a surrogate pair. A pair that would not fit stops the
    // conversion instead of being split: with maxUnits 16 and 15 units used, a four-byte character
    // sets *cut.
    size_t need = cp >= 0x10000 ? 2 : 1;
    if (out.size() + need > maxUnits) {
      if (cut) *cut = true;
      break;
    }
    if (need == 2) {
      cp -= 0x10000;
      // Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and 0xDE00.
      out += (char16_t)(0xD800 + (cp >> 10));
      out += (char16_t)(0xDC00 + (cp & 0x3FF));
    } else {
      out += (char16_t)cp;
    }
  }
  return out;
}

std::string ToUtf8(const char16_t* units, size_t maxUnits) {
  std::string out;
  // Stops at the first zero unit or after maxUnits. A lone surrogate, or a high surrogate whose
  // low half would lie past maxUnits, becomes U+FFFD.
  for (size_t i = 0; i < maxUnits && units[i]; ++i) {
    char32_t cp = units[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < maxUnits && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

utility::string_t tagKeyboardIndex::Key() const { return ToUtf8(key, 16); }
utility::string_t tagKeyboardIndex::Name() const { return ToUtf8(name, 16); }

const std::vector<KeyboardCategory>& KeyboardCategories() {
  // Built once. The names must equal the text before the colon in the go-to file exactly, and the
  // keys are the KeyboardClassKey values that KeyboardClassOf produces.
  static const std::vector<KeyboardCategory> table = {
      {"沪深股票", {KeyboardClassKey(0, 1), KeyboardClassKey(1, 1)}},
      {"香港股票",
       {KeyboardClassKey(5, 10), KeyboardClassKey(5, 11), KeyboardClassKey(5, 12), KeyboardClassKey(5, 13),
        KeyboardClassKey(5, 14), KeyboardClassKey(5, 15)}},
      {"沪深指数", {KeyboardClassKey(0, 4), KeyboardClassKey(1, 4), KeyboardClassKey(13, 4)}},
      {"全球指数", {KeyboardClassKey(12, 4)}},
      {"沪深基金", {KeyboardClassKey(0, 2), KeyboardClassKey(1, 2)}},
      {"开放式基金", {KeyboardClassKey(3, 2)}},
      {"沪深债券", {KeyboardClassKey(1, 3), KeyboardClassKey(0, 3)}},
      {"外汇", {KeyboardClassKey(6, 9)}},
      {"期货",
       {KeyboardClassKey(8, 5), KeyboardClassKey(8, 8), KeyboardClassKey(9, 5), KeyboardClassKey(9, 8),
        KeyboardClassKey(10, 5), KeyboardClassKey(10, 8), KeyboardClassKey(11, 5), KeyboardClassKey(11, 8)}},
      {"组合", {kPortfolioClassKey}},
      {"其他", {kOtherClassKey}},
  };
  return table;
}

uint16_t KeyboardClassOf(const tagStockIndex* stock) {
  // A null or absent security gives 0. Kinds not listed use type 0 with the security's market, and
  // stocks of market 5 get type 10, matching the table's (5, 10) entry.
  if (!stock || !stock->IsPresent()) return 0;
  int type = 0;
  switch (stock->attrKind) {
    case Quillon::Host::kKindStock:
      type = stock->market == 5 ? 10 : 1;
      break;
    case Quillon::Host::kKindFund:
      type = 2;
      break;
    case Quillon::Host::kKindBond:
      type = 3;
      break;
    case Quillon::Host::kKindIndex:
      type = 4;
      break;
    case Quillon::Host::kKindFutures:
      type = 5;
      break;
    case Quillon::Host::kKindSpot:
      type = 8;
      break;
    case Quillon::Host::kKindForex:
      type = 9;
      break;
    default:
      type = 0;
      break;
  }
  return KeyboardClassKey(stock->market, type);
}

int ParseKeyboardGoTo(const std::string& text, KeyboardGoToMap& map) {
  int taken = 0;
  // The split is at the first colon, so a workspace may contain colons. A later line for the same
  // category overwrites the earlier workspace, and lines with no colon or an unknown category are
  // not counted.
  for (const std::string& line : Lines(text)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string category = line.substr(0, colon);
    const std::string workspace = line.substr(colon + 1);
    bool known = false;
    for (const KeyboardCategory& c : KeyboardCategories()) {
      if (category != c.name) continue;
      for (uint16_t key : c.keys) map[key] = workspace;
      known = true;
    }
    if (known) ++taken;
  }
  return taken;
}

std::vector<tagKeyboardIndex> ParseKeyboardIndex(const std::string& text, std::vector<int>* skipped,
                                                 std::vector<int>* cutNames) {
  std::vector<tagKeyboardIndex> out;
  int lineNo = 0;
  for (const std::string& raw : Lines(text)) {
    // Counted for every line, empty ones included and before trimming, so reported numbers are
    // 1-based file line numbers.
    ++lineNo;
    std::string line = Quillon::Text::Trim(raw, " \t\r\n");
    std::vector<std::string> f = Fields(line, ';');
    // Lines that do not have exactly three fields are dropped without being reported in `skipped`.
    if (f.size() != 3) continue;
    bool keyCut = false, nameCut = false;
    std::u16string key = ToUtf16(f[0], kKeyboardFieldUnits, &keyCut);
    std::u16string name = ToUtf16(f[1], kKeyboardFieldUnits, &nameCut);
    // A key that does not fit is dropped and reported in `skipped`; a name that does not fit is
    // kept truncated and reported in `cutNames`.
    if (keyCut) {
      if (skipped) skipped->push_back(lineNo);
      continue;
    }
    if (nameCut && cutNames) cutNames->push_back(lineNo);
    tagKeyboardIndex e{};
    CopyField(e.key, key);
    CopyField(e.name, name);
    // atoi gives 0 for a kind that is not a number.
    e.kind = (int32_t)std::atoi(f[2].c_str());
    out.push_back(e);
  }
  return out;
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
