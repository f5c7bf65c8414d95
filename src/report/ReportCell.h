// Cells of the report list: the typed value, its display text (formatted once when
// stored) and the text helpers the storing needs.
#pragma once

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

// Stored type of a cell value.
enum ReportItemType : int { kItemDouble = 0, kItemInt32 = 1, kItemInt64 = 2, kItemString = 3 };

// A copy of a cell taken under its lock.
struct ReportItemSnapshot {
  utility::string_t text;
  bool empty = true;
  int type = kItemString;
  double d = 0;
  int64_t l = 0;  // 32-bit values are held sign-extended
};

// One cell. Download workers store replies into cells while the list reads them
// on the UI thread; a tiny lock per cell keeps a reader from seeing a text that is
// being replaced.
class ReportItemData {
 public:
  // Stores a reply value with the indicator's value type (formats the text once).
  // Returns the width of the new text in the list font, -1 when the cell is empty.
  int Store(const Json::Value& value, int valuetype);
  // Marks the cell empty (no value).
  void SetEmpty();

  ReportItemSnapshot Snapshot() const;
  bool IsEmpty() const;
  // Appends the display text to out when the cell holds a value; false when empty.
  bool CopyText(utility::string_t& out) const;
  // Numeric key of the cell: false when it is empty or holds a text.
  bool NumberKey(double& out) const;
  bool IntegerKey(int64_t& out) const;

 private:
  void Assign(utility::string_t& text, bool empty, int type, double d, int64_t l);

  utility::string_t text_;
  union {
    double d;
    int32_t i;
    int64_t l;
  } value_{0.0};
  int type_ = kItemString;
  bool empty_ = true;
  mutable std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
};

typedef std::shared_ptr<ReportItemData> ReportItemDataPtr;

// One row of the report list: a security and its cells by column id.
struct ReportRowData {
  utility::string_t code;
  utility::string_t name;
  std::map<int, ReportItemDataPtr> cells;

  ReportItemDataPtr Cell(int columnId) const {
    auto it = cells.find(columnId);
    return it == cells.end() ? ReportItemDataPtr() : it->second;
  }
};

typedef std::shared_ptr<ReportRowData> ReportRowDataPtr;

// Text forms of stored values.
namespace ReportCellText {
// "," between groups of three digits of the integer part; a leading "-" stays in
// front; what follows the first "." is kept as it is. "1234567.5" -> "1,234,567.5".
utility::string_t Group(const utility::string_t& number);
// Width of a text in the list font (pixels): 7 per ASCII character, 13 per other
// character (the list draws in a 12-pixel CJK font).
int TextWidth(const utility::string_t& text);
}  // namespace ReportCellText

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
