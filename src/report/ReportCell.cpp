/*
 * Stores typed report cells and formats their display text once, when a value arrives. Store
 * converts a JSON reply value, by the indicator's value type, into a stored type, a number and a
 * grouped text. It measures the text, then hands everything to Assign, which swaps it in under the
 * cell's spin lock. The readers take the same lock, so a reader sees the old or the new text, type
 * and value together.
 */
#include "report/ReportCell.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "host/SysKit.h"
#include "module/FixedDecimal.h"
#include "report/ReportIndexData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

namespace {

// A spin lock over the cell's atomic_flag: the constructor busy-waits until it sets the flag, and
// the destructor clears it. It is held only around copies of the cell's fields.
class CellLock {
 public:
  explicit CellLock(std::atomic_flag& f) : f_(f) {
    while (f_.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~CellLock() { f_.clear(std::memory_order_release); }

 private:
  std::atomic_flag& f_;
};

// Decimal integer at the start of text (leading blanks, optional sign, digits);
// false when there is no digit. Values beyond [lo, hi] are clamped.
bool ParseInteger(const std::string& text, int64_t lo, int64_t hi, int64_t& out) {
  const char* s = text.c_str();
  while (*s == ' ' || *s == '\t') ++s;
  const char* digits = s;
  if (*digits == '-' || *digits == '+') ++digits;
  // At least one digit must follow the optional sign, so "-x" and "" return false.
  if (*digits < '0' || *digits > '9') return false;
  errno = 0;
  // strtoll saturates at the long long limits and stops at the first non-digit, so "12abc" gives
  // 12. The clamp then narrows to [lo, hi]; "3000000000" with int32 bounds gives 2147483647.
  long long v = std::strtoll(s, nullptr, 10);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  out = v;
  return true;
}

bool ParseDouble(const std::string& text, double& out) {
  const char* s = text.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // If no characters were consumed there is no number; text after a number is ignored.
  if (end == s) return false;
  out = v;
  return true;
}

}  // namespace

namespace ReportCellText {

utility::string_t Group(const utility::string_t& number) {
  size_t dot = number.find('.');
  std::string head = dot == std::string::npos ? number : number.substr(0, dot);
  // An integer part of two characters or fewer never needs a separator.
  if (head.size() <= 2) return number;
  size_t start = head[0] == '-' ? 1 : 0;
  size_t n = head.size() - start;
  if (n == 0) return number;
  for (size_t i = start; i < head.size(); ++i)
    if (head[i] < '0' || head[i] > '9') return number;
  std::string out;
  out.reserve(number.size() + n / 3 + 1);
  out.append(head, 0, start);
  for (size_t i = 0; i < n; ++i) {
    // A comma goes before each digit whose count of remaining digits is a multiple of three. For n
    // = 7 ("1234567") that is before i = 1 and i = 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += head[start + i];
  }
  if (dot != std::string::npos) out.append(number, dot, std::string::npos);
  return out;
}

int TextWidth(const utility::string_t& text) {
  int w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Counts bytes as UTF-8: bytes below 0x80 are ASCII, and continuation bytes (10xxxxxx) add
    // nothing.
    unsigned char c = (unsigned char)text[i];
    if (c < 0x80)
      w += 7;
    else if ((c & 0xC0) != 0x80)
      w += 13;  // lead byte of a multi-byte character
  }
  return w;
}

}  // namespace ReportCellText

void ReportItemData::Assign(utility::string_t& text, bool empty, int type, double d, int64_t l) {
  {
    CellLock lock(lock_);
    text_.swap(text);  // the old text is freed outside the lock
    empty_ = empty;
    type_ = type;
    // The union member is chosen by type; string cells store l, and readers ignore it for them.
    if (type == kItemDouble)
      value_.d = d;
    else if (type == kItemInt32)
      value_.i = (int32_t)l;
    else
      value_.l = l;
  }
}

void ReportItemData::SetEmpty() {
  CellLock lock(lock_);
  empty_ = true;
}

// A cell keeps the value in the unit the service sends it (an amount in 元 stays in
// 元, not 万 or 亿; a percentage stays a number of per cent) and shows it with
// thousands separators: decimal texts at two places, JSON numbers as "%f".
int ReportItemData::Store(const Json::Value& v, int valuetype) {
  // A null value empties the cell but keeps its old text and type.
  if (v.isNull()) {
    SetEmpty();
    return -1;
  }
  std::string text;
  int type = kItemString;
  double d = 0;
  int64_t l = 0;
  // If parsing by the value type fails, the text stays as given and the cell stays a string.
  if (v.isString()) {
    text = v.asString();
    switch (valuetype) {
      case kValueInt32:
        if (ParseInteger(text, INT32_MIN, INT32_MAX, l)) {
          type = kItemInt32;
          // Group receives the original text, so only a bare integer gets separators; "+1234" or "
          // 12" stay as sent.
          text = ReportCellText::Group(text);
        }
        break;
      case kValueInt64:
        if (ParseInteger(text, INT64_MIN, INT64_MAX, l)) {
          type = kItemInt64;
          text = ReportCellText::Group(text);
        }
        break;
      case kValueDecimal:
        if (ParseDouble(text, d)) {
          type = kItemDouble;
          char buf[400];
          // For example, "1234.5" is shown as "1,234.50".
          FixedDecimal::Format(buf, sizeof buf, d, 2);  // "%.02f"
          text = ReportCellText::Group(buf);
        }
        break;
      case kValueDate: {
        // Dates keep at most ten characters of text; the key drops the dashes, so "2023-06-30
        // 10:00" shows "2023-06-30" and gets key 20230630.
        text = Quillon::Text::CutChars(text, 10);
        std::string digits;
        for (char c : text)
          if (c != '-') digits += c;
        if (ParseInteger(digits, INT32_MIN, INT32_MAX, l)) type = kItemInt32;
        break;
      }
      default:
        break;
    }
  } else if (v.isBool()) {
    text = v.asBool() ? "true" : "false";
  } else if (v.isNumeric()) {
    char buf[400];
    // Only JSON integer types become integer cells: int32 if the value fits, else int64 if it
    // fits. Larger unsigned values and all reals become doubles.
    bool integral = v.type() == Json::intValue || v.type() == Json::uintValue;
    if (integral && v.isInt()) {
      type = kItemInt32;
      l = v.asInt();
      *std::to_chars(buf, buf + sizeof buf, (int)l).ptr = '\0';  // "%d"
    } else if (integral && v.isInt64()) {
      type = kItemInt64;
      l = v.asInt64();
      *std::to_chars(buf, buf + sizeof buf, (long long)l).ptr = '\0';  // "%lld"
    } else {
      type = kItemDouble;
      d = v.asDouble();
      FixedDecimal::Format(buf, sizeof buf, d, 6);  // "%f"
    }
    // Grouping keeps a leading minus, so -1234567 shows as "-1,234,567".
    text = ReportCellText::Group(buf);
  } else {
    SetEmpty();  // arrays and objects are no cell values
    return -1;
  }
  // The width is measured before Assign, because the swap leaves the old text in text.
  int width = ReportCellText::TextWidth(text);
  Assign(text, false, type, d, l);
  return width;
}

ReportItemSnapshot ReportItemData::Snapshot() const {
  ReportItemSnapshot s;
  CellLock lock(lock_);
  s.text = text_;
  s.empty = empty_;
  s.type = type_;
  // For string cells, d and l keep their default of 0.
  if (type_ == kItemDouble)
    s.d = value_.d;
  else if (type_ == kItemInt32)
    s.l = value_.i;
  else if (type_ == kItemInt64)
    s.l = value_.l;
  return s;
}

bool ReportItemData::IsEmpty() const {
  CellLock lock(lock_);
  return empty_;
}

bool ReportItemData::CopyText(utility::string_t& out) const {
  CellLock lock(lock_);
  if (empty_) return false;
  out = text_;
  return true;
}

bool ReportItemData::NumberKey(double& out) const {
  CellLock lock(lock_);
  if (empty_) return false;
  switch (type_) {
    case kItemDouble:
      out = value_.d;
      return true;
    case kItemInt32:
      out = value_.i;
      return true;
    case kItemInt64:
      out = (double)value_.l;
      return true;
    default:
      // String cells give no numeric key, so callers can tell them apart from numbers.
      return false;
  }
}

bool ReportItemData::IntegerKey(int64_t& out) const {
  CellLock lock(lock_);
  if (empty_) return false;
  switch (type_) {
    case kItemDouble:
      // A double key is truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
      out = (int64_t)value_.d;
      return true;
    case kItemInt32:
      out = value_.i;
      return true;
    case kItemInt64:
      out = value_.l;
      return true;
    default:
      return false;
  }
}

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
