// The keyboard wizard's data: its indicator entries (the index file shared by all
// users) and the per-user go-to map from security class to workspace name (the
// jump file), with the security-class table behind the go-to categories.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "host/Quotes.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// One wizard entry, handed to the host by address: 68 bytes of UTF-16 key and name
// (15 characters and a terminator each) and the indicator kind.
struct tagKeyboardIndex {
  char16_t key[16];
  char16_t name[16];
  int32_t kind;  // 1: main-chart indicator, anything else: sub-chart indicator

  utility::string_t Key() const;
  utility::string_t Name() const;
};
static_assert(sizeof(tagKeyboardIndex) == 68, "wizard entries are 68 bytes");
static_assert(std::is_trivially_copyable<tagKeyboardIndex>::value, "wizard entries are plain bytes");

constexpr size_t kKeyboardFieldUnits = 15;

// Security class key: type in the high byte, market in the low byte.
constexpr uint16_t KeyboardClassKey(int market, int type) { return (uint16_t)(((type & 0xFF) << 8) | (market & 0xFF)); }
constexpr uint16_t kPortfolioClassKey = KeyboardClassKey(255, 0);  // "组合"
constexpr uint16_t kOtherClassKey = KeyboardClassKey(0, 0);        // "其他"

struct KeyboardCategory {
  const char* name;
  std::vector<uint16_t> keys;
};
// The categories a go-to line may name, with the classes each stands for.
const std::vector<KeyboardCategory>& KeyboardCategories();

// The class key of a security of the quote tables: its market table and a type
// derived from the host's kind (stock 1, Hong Kong stock 10, fund 2, bond 3,
// index 4, futures 5, spot 8, forex 9). 0 for a missing or absent record.
uint16_t KeyboardClassOf(const tagStockIndex* stock);

using KeyboardGoToMap = std::map<uint16_t, utility::string_t>;

// Go-to file: lines "category:workspace" (the workspace keeps everything after the
// first ':'). Lines end at carriage returns or line feeds; lines of an unknown
// category, or without ':', are ignored; a later line overwrites an earlier one.
// Returns the number of lines taken.
int ParseKeyboardGoTo(const std::string& text, KeyboardGoToMap& map);

// Index file: lines "key;name;kind" (trimmed of blanks at both ends). Lines of
// other field counts are ignored. A key over 15 characters is not kept (the user
// could not type it as stored): the line is skipped and its number reported in
// `skipped`; a name over 15 characters is cut to 15. The kind is read like atoi
// (a non-number is 0).
std::vector<tagKeyboardIndex> ParseKeyboardIndex(const std::string& text, std::vector<int>* skipped = nullptr,
                                                 std::vector<int>* cutNames = nullptr);

// UTF-8 <-> UTF-16 for the fixed fields; ToUtf16 cuts at maxUnits without
// splitting a surrogate pair and reports whether it had to cut.
std::u16string ToUtf16(const std::string& utf8, size_t maxUnits, bool* cut = nullptr);
std::string ToUtf8(const char16_t* units, size_t maxUnits);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
