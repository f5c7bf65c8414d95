/*
 * Filters the rows of a report list by user conditions and runs the two dialogs that build those
 * conditions. DlgDataSelect lists the table's columns and the conditions chosen so far. Add and
 * Edit open DlgDataFiltset for one condition, and OK passes all conditions to ApplyRowFilter.
 * ApplyRowFilter tests each row's displayed cell text with FilterPasses, which picks an integer,
 * floating-point or text comparison from the column's value type, then re-adds the surviving rows
 * to the emptied table. A static object registers the dialog as the panel's filter action during
 * static initialisation.
 */
#include "report/ReportFilter.h"

#include <cerrno>
#include <cstdlib>

#include "frame/MyMessageBox.h"
#include "host/Chart.h"
#include "host/Dialog.h"
#include "host/Log.h"
#include "host/SysKit.h"
#include "report/ORBReportData.h"
#include "report/VirtualListData.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace ReportView {

namespace {

struct OperatorText {
  const char* shortText;
  const char* longText;
  const char* word;
};

// Entries must follow the FilterOperator enum order, because the code indexes this table by
// operator value and the combo's selected index becomes the operator.
const OperatorText kOperators[kFilterOperatorCount] = {
    {"=", "等于 =", "="},
    {"!=", "不等于 !=", "!="},
    {"<", "小于 <", "<"},
    {"<=", "小于等于 <=", "<="},
    {">", "大于 >", ">"},
    {">=", "大于等于 >=", ">="},
    {"介于", "介于 BETWEEN", "between"},
    {"界外", "界外 NOT BETWEEN", "notbetween"},
    {"匹配", "匹配 LIKE", "like"},
    {"不匹配", "不匹配 NOT LIKE", "notlike"},
};

// Thousands separators are removed before parsing, so "1,234.5" reads as 1234.5.
utility::string_t WithoutCommas(const utility::string_t& s) { return Text::ReplaceAll(s, ",", ""); }

// A number at the start of the text (after blanks); false when there is none,
// as for "--" (no value) or an empty cell.
bool ReadInt64(const utility::string_t& text, int64_t& out) {
  // Parsing stops at the first non-digit, so " 12abc" reads as 12. Only text with no leading
  // number, or a value outside the long long range, is refused.
  const std::string s = Text::Trim(WithoutCommas(text));
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (end == s.c_str() || errno == ERANGE) return false;
  out = (int64_t)v;
  return true;
}

bool ReadDouble(const utility::string_t& text, double& out) {
  const std::string s = Text::Trim(WithoutCommas(text));
  if (s.empty()) return false;
  char* end = nullptr;
  // Unlike ReadInt64, overflow is not checked here; only text with no leading number is refused.
  double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return false;
  out = v;
  return true;
}

// Shared by numeric and text comparisons. b matters only for the range operators, which include
// both ends: with a=1 and b=5, the value 5 passes Between and fails NotBetween. Like operators
// reach the default and give false.
template <class T>
bool Compare(const T& v, const T& a, const T& b, int op) {
  switch (op) {
    case kFilterEqual:
      return v == a;
    case kFilterNotEqual:
      return v != a;
    case kFilterLess:
      return v < a;
    case kFilterLessEqual:
      return v <= a;
    case kFilterGreater:
      return v > a;
    case kFilterGreaterEqual:
      return v >= a;
    case kFilterBetween:
      return a <= v && v <= b;
    case kFilterNotBetween:
      return v < a || v > b;
    default:
      return false;
  }
}

template <class T, class Read>
bool CompareRead(const utility::string_t& text, const FilterCondition& c, Read read) {
  // A cell or bound that does not parse fails the condition whatever the operator, so an empty
  // cell or "--" fails even "!= 5". value2 is read only for range operators.
  T v{}, a{}, b{};
  if (!read(text, v) || !read(c.value1, a)) return false;
  const bool range = c.op == kFilterBetween || c.op == kFilterNotBetween;
  if (range && !read(c.value2, b)) return false;
  return Compare(v, a, b, c.op);
}

}  // namespace

const char* FilterOperatorShortText(int op) {
  return op >= 0 && op < kFilterOperatorCount ? kOperators[op].shortText : "";
}
const char* FilterOperatorLongText(int op) {
  return op >= 0 && op < kFilterOperatorCount ? kOperators[op].longText : "";
}

int FilterOperatorFromText(const utility::string_t& text) {
  // The trimmed text is checked against each operator's short text, long text, then its ASCII word
  // ignoring case, so " BETWEEN " gives 6. "<>" is an extra spelling of not-equal.
  const std::string t = Text::Trim(text);
  for (int op = 0; op < kFilterOperatorCount; ++op)
    if (t == kOperators[op].shortText || t == kOperators[op].longText || Text::EqualsNoCase(t, kOperators[op].word))
      return op;
  if (t == "<>") return kFilterNotEqual;
  return -1;
}

bool FilterPasses(const utility::string_t& text, int valuetype, const FilterCondition& c) {
  // Like and NotLike are case-sensitive substring tests for every value type. An empty value1 is
  // found in any text, so Like then keeps every row and NotLike keeps none.
  if (c.op == kFilterLike) return text.find(c.value1) != utility::string_t::npos;
  if (c.op == kFilterNotLike) return text.find(c.value1) == utility::string_t::npos;
  if (c.op < 0 || c.op >= kFilterOperatorCount) return false;
  // Int64 columns compare as integers and string columns by text. Every other type code, including
  // int32, decimal and date, is parsed as double.
  if (valuetype == kValueInt64) return CompareRead<int64_t>(text, c, ReadInt64);
  if (valuetype == kValueString) {
    // Ordinal comparison of the texts themselves.
    return Compare<utility::string_t>(text, c.value1, c.value2, c.op);
  }
  return CompareRead<double>(text, c, ReadDouble);
}

int ApplyRowFilter(VirtualListData& table, const std::vector<FilterCondition>& conditions) {
  // Display row of each data row, to read the cells as the list shows them.
  const std::vector<int>& order = table.GetRowOrder();
  // Inverts the row order: order[d] is the data row shown at display row d, and displayOf maps
  // that data row back to d.
  std::vector<int> displayOf(order.size(), -1);
  for (size_t d = 0; d < order.size(); ++d)
    if (order[d] >= 0 && order[d] < (int)displayOf.size()) displayOf[(size_t)order[d]] = (int)d;

  struct Check {
    int display;  // display column
    int valuetype;
    const FilterCondition* condition;
  };
  // One check per matching column for each condition. A condition whose columnid no column has
  // adds no check and so filters nothing. The item column read is the column position plus 2.
  std::vector<Check> checks;
  for (const FilterCondition& c : conditions)
    for (int p = 0; p < table.GetColumnCount(); ++p)
      if (table.GetColumn(p)->columnid == c.columnid) checks.push_back({p + 2, table.GetColumn(p)->valuetype, &c});

  std::vector<ReportRowDataPtr> kept;
  // Conditions are joined by AND, so the first failing check ends the row's tests. A cell without
  // items is tested as empty text.
  for (int i = 0; i < table.GetRowCount(); ++i) {
    bool pass = true;
    for (const Check& ck : checks) {
      utility::string_t text;
      Quillon::UI::VirtualListItemBuffer* items = table.GetItem(displayOf[(size_t)i], ck.display);
      if (items && items->GetCount() > 0) text = (*items)[0].text;
      if (!FilterPasses(text, ck.valuetype, *ck.condition)) {
        pass = false;
        break;
      }
    }
    if (pass) kept.push_back(table.GetRow(i));
  }
  // Rebuild the rows from the kept ones; Clear also drops the sort indicator.
  table.Clear();
  for (const ReportRowDataPtr& row : kept) {
    table.AddSecurity(row->code, row->name);
    if (ReportRowDataPtr added = table.FindRow(row->code)) added->cells = row->cells;
  }
  return table.GetRowCount();
}

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

Host::DialogResult DlgDataFiltset::DoModal() {
  // The combo lists operators in FilterOperator order, so the selected index is the operator code.
  // An out-of-range current operator shows as the first entry.
  Host::DialogModel m;
  m.templateId = IDD;
  m.title = "筛选条件";
  m.texts = {caption_};
  Host::DialogChoice choice;
  choice.id = 1;
  choice.label = "条件";
  for (int op = 0; op < kFilterOperatorCount; ++op) choice.options.push_back(kOperators[op].longText);
  choice.selected = condition_.op >= 0 && condition_.op < kFilterOperatorCount ? condition_.op : 0;
  m.choices = {choice};
  m.fields = {{2, "数值一", condition_.value1}, {3, "数值二", condition_.value2}};
  m.buttons = {{MyMessageBox::kIdOk, MyMessageBox::kTextOk}, {MyMessageBox::kIdCancel, MyMessageBox::kTextCancel}};
  m.defaultButton = MyMessageBox::kIdOk;
  m.cancelButton = MyMessageBox::kIdCancel;
  Host::DialogAnswer a = Host::RunModalDialog(m);
  // Closing the dialog any way other than the OK button leaves condition_ unchanged.
  if (a.how != Host::DialogAnswer::How::Button || a.button != MyMessageBox::kIdOk) return IDCANCEL;
  const int op = a.choices.at(0);
  // An unknown selection falls back to equality, and both values are cut to kFilterValueChars
  // before they are stored.
  condition_.op = op >= 0 && op < kFilterOperatorCount ? op : kFilterEqual;
  condition_.value1 = Text::CutChars(a.fields.at(0), kFilterValueChars);
  condition_.value2 = Text::CutChars(a.fields.at(1), kFilterValueChars);
  return IDOK;
}

// Adds one field-grid row per table column, in column order, and keeps the columnid as item data.
// Carriage returns in captions become spaces so each caption fits one cell.
DlgDataSelect::DlgDataSelect(VirtualListData& table) : table_(table) {
  fields_.InsertColumn(0, kFieldsTitle, 200);
  conditionGrid_.InsertColumn(0, kConditionsTitle, 200);
  conditionGrid_.InsertColumn(1, "类型", 60);
  conditionGrid_.InsertColumn(2, "数值一", 80);
  conditionGrid_.InsertColumn(3, "数值二", 80);
  for (int p = 0; p < table_.GetColumnCount(); ++p) {
    const ReportIndexDataPtr column = table_.GetColumn(p);
    int row = fields_.InsertItem(fields_.GetRowCount(), Text::ReplaceAll(ColumnCaption(*column), "\r", " "));
    fields_.SetItemData(row, (uintptr_t)column->columnid);
  }
}

// Looks the caption up again by columnid, so a column the table no longer holds gives an empty
// caption.
utility::string_t DlgDataSelect::CaptionOf(int columnid) const {
  for (int p = 0; p < table_.GetColumnCount(); ++p)
    if (table_.GetColumn(p)->columnid == columnid)
      return Text::ReplaceAll(ColumnCaption(*table_.GetColumn(p)), "\r", " ");
  return utility::string_t();
}

void DlgDataSelect::FillConditionRow(int row) {
  const FilterCondition& c = conditions_[(size_t)row];
  conditionGrid_.SetItemText(row, 0, CaptionOf(c.columnid));
  conditionGrid_.SetItemText(row, 1, FilterOperatorShortText(c.op));
  conditionGrid_.SetItemText(row, 2, c.value1);
  conditionGrid_.SetItemText(row, 3, c.value2);
}

// The new condition starts from the field row's columnid with equality and empty values, and is
// appended only on IDOK. conditions_ and the condition grid stay aligned row for row, and
// RemoveCondition deletes from both.
bool DlgDataSelect::AddCondition(int fieldRow) {
  if (fieldRow < 0 || fieldRow >= fields_.GetRowCount()) return false;
  FilterCondition c;
  c.columnid = (int)fields_.GetItemData(fieldRow);
  DlgDataFiltset dlg(fields_.GetItemText(fieldRow, 0), c);
  if (dlg.DoModal() != IDOK) return false;
  conditions_.push_back(dlg.GetCondition());
  const int row = conditionGrid_.InsertItem(conditionGrid_.GetRowCount(), "");
  FillConditionRow(row);
  conditionGrid_.SetSelectedRow(row);
  return true;
}

bool DlgDataSelect::EditCondition(int conditionRow) {
  if (conditionRow < 0 || conditionRow >= (int)conditions_.size()) return false;
  DlgDataFiltset dlg(conditionGrid_.GetItemText(conditionRow, 0), conditions_[(size_t)conditionRow]);
  if (dlg.DoModal() != IDOK) return false;
  conditions_[(size_t)conditionRow] = dlg.GetCondition();
  FillConditionRow(conditionRow);
  return true;
}

bool DlgDataSelect::RemoveCondition(int conditionRow) {
  if (conditionRow < 0 || conditionRow >= (int)conditions_.size()) return false;
  conditions_.erase(conditions_.begin() + conditionRow);
  conditionGrid_.DeleteItem(conditionRow);
  return true;
}

Host::DialogResult DlgDataSelect::DoModal() {
  // The model is rebuilt on each pass because Add, Edit and Remove change the grids. Only OK,
  // Cancel or closing the dialog another way leaves the loop.
  for (;;) {
    Host::DialogModel m;
    m.templateId = IDD;
    m.title = "数据筛选";
    Host::DialogChoice fieldChoice{1, kFieldsTitle, {}, 0};
    for (int r = 0; r < fields_.GetRowCount(); ++r) fieldChoice.options.push_back(fields_.GetItemText(r, 0));
    if (fieldChoice.options.empty()) fieldChoice.selected = -1;
    // The selection is -1 when a list is empty, and the bounds checks in Add, Edit and Remove
    // reject it.
    Host::DialogChoice conditionChoice{2, kConditionsTitle, {}, conditions_.empty() ? -1 : 0};
    for (int r = 0; r < conditionGrid_.GetRowCount(); ++r)
      conditionChoice.options.push_back(conditionGrid_.GetItemText(r, 0) + " " + conditionGrid_.GetItemText(r, 1) +
                                        " " + conditionGrid_.GetItemText(r, 2) + " " +
                                        conditionGrid_.GetItemText(r, 3));
    m.choices = {fieldChoice, conditionChoice};
    m.buttons = {{kIdAdd, "添加"},
                 {kIdEdit, "修改"},
                 {kIdRemove, "删除"},
                 {kIdOk, MyMessageBox::kTextOk},
                 {kIdCancel, MyMessageBox::kTextCancel}};
    m.defaultButton = kIdOk;
    m.cancelButton = kIdCancel;
    Host::DialogAnswer a = Host::RunModalDialog(m);
    if (a.how != Host::DialogAnswer::How::Button || a.button == kIdCancel) return IDCANCEL;
    switch (a.button) {
      case kIdAdd:
        AddCondition(a.choices.at(0));
        break;
      case kIdEdit:
        EditCondition(a.choices.at(1));
        break;
      case kIdRemove:
        RemoveCondition(a.choices.at(1));
        break;
      // The row count is read before ApplyRowFilter because the filter shrinks the table in place.
      case kIdOk: {
        const int before = table_.GetRowCount();
        const int kept = ApplyRowFilter(table_, conditions_);
        TavChartLog::LogNormal("[DlgDataSelect::OnOK] %d of %d rows kept", kept, before);
        return IDOK;
      }
      default:
        return IDCANCEL;
    }
  }
}

namespace {
// The action builds the dialog over the panel's list data and refreshes the list only when the
// filter was applied.
struct InstallFilterAction {
  InstallFilterAction() {
    ORBReportData::SetFilterAction([](ORBReportData& panel) {
      DlgDataSelect dlg(*panel.GetListData());
      if (dlg.DoModal() == IDOK) panel.RefreshList();
    });
  }
} g_installFilterAction;
}  // namespace

}  // namespace ReportView
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
