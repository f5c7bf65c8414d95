// The row filter of a report list: conditions on indicator columns joined by AND;
// rows that fail are removed from the table. DlgDataSelect picks the columns and
// lists the conditions in two grids, DlgDataFiltset edits one condition; both run
// as models through the host's dialog driver.
#pragma once

#include <string>
#include <vector>

#include "host/Dialog.h"
#include "host/Grid.h"
#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

class ORBReportData;
class VirtualListData;

enum FilterOperator : int {
  kFilterEqual = 0,
  kFilterNotEqual = 1,
  kFilterLess = 2,
  kFilterLessEqual = 3,
  kFilterGreater = 4,
  kFilterGreaterEqual = 5,
  kFilterBetween = 6,
  kFilterNotBetween = 7,
  kFilterLike = 8,
  kFilterNotLike = 9,
  kFilterOperatorCount = 10,
};

// Text of an operator in the condition list ("=", "介于", ...) and in the editor's
// combo ("等于 =", ...); empty for other codes.
const char* FilterOperatorShortText(int op);
const char* FilterOperatorLongText(int op);
// The operator written as in the condition list or the combo, or as an ASCII word
// ("=", "!=", "<", "<=", ">", ">=", "between", "notbetween", "like", "notlike");
// -1 when unknown.
int FilterOperatorFromText(const utility::string_t& text);

constexpr size_t kFilterValueChars = 64;

struct FilterCondition {
  int columnid = 0;
  int op = kFilterEqual;
  utility::string_t value1;
  utility::string_t value2;
};

// Whether a cell text (as displayed) passes one condition on a column of `valuetype`.
bool FilterPasses(const utility::string_t& text, int valuetype, const FilterCondition& condition);

// Removes the rows of the table that fail any condition; the kept rows stay in
// their data order, which becomes the display order, and the sort indicator goes.
// Conditions on columns the table does not hold are ignored. Returns the number
// of kept rows.
int ApplyRowFilter(VirtualListData& table, const std::vector<FilterCondition>& conditions);

// One condition's editor: the operator combo and the two values.
class DlgDataFiltset {
 public:
  enum { IDD = 6521 };
  DlgDataFiltset(const utility::string_t& caption, const FilterCondition& condition)
      : caption_(caption), condition_(condition) {}
  Quillon::Host::DialogResult DoModal();  // IDOK when confirmed; the condition then holds the answer
  const FilterCondition& GetCondition() const { return condition_; }

 private:
  utility::string_t caption_;
  FilterCondition condition_;
};

// The filter dialog over a report list's indicator columns.
class DlgDataSelect {
 public:
  enum { IDD = 6520 };
  enum : int { kIdAdd = 1101, kIdEdit = 1102, kIdRemove = 1103, kIdOk = 1001, kIdCancel = 1002 };
  static constexpr const char* kFieldsTitle = "待筛选字段";
  static constexpr const char* kConditionsTitle = "筛选字段";

  explicit DlgDataSelect(VirtualListData& table);
  // Runs the dialog; on OK applies the filter (IDOK), else IDCANCEL.
  Quillon::Host::DialogResult DoModal();

  // What the grids' buttons do (also used by DoModal).
  bool AddCondition(int fieldRow);
  bool EditCondition(int conditionRow);
  bool RemoveCondition(int conditionRow);
  const std::vector<FilterCondition>& GetConditions() const { return conditions_; }
  Quillon::UI::TavGrid9& GetFieldGrid() { return fields_; }
  Quillon::UI::TavGrid9& GetConditionGrid() { return conditionGrid_; }

 private:
  void FillConditionRow(int row);
  utility::string_t CaptionOf(int columnid) const;

  VirtualListData& table_;
  Quillon::UI::TavGrid9 fields_;
  Quillon::UI::TavGrid9 conditionGrid_;
  std::vector<FilterCondition> conditions_;
};

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
