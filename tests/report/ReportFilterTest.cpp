// The report row filter: the operator table, conditions by value type, the table
// after filtering (kept rows, order, sort indicator) and the condition dialogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialog/DialogDrivers.h"
#include "frame/MyMessageBox.h"
#include "report/ReportFilter.h"
#include "report/VirtualListData.h"
#include "support/TestHome.h"

using namespace Quillon::ORB::VERDAN;
using namespace Quillon::ORB::VERDAN::ReportView;
using Quillon::Host::ScriptedAnswer;
using Quillon::Host::ScriptedDialogDriver;

namespace {

// Each operator number from 0 up to kFilterOperatorCount has a short and a long text, and
// FilterOperatorFromText must turn either text back into the same number; both arrays hold ten
// entries in operator order, so the loop expects that count to be ten.
TEST(ReportFilterTest, OperatorTexts) {
  const char* shortTexts[] = {"=", "!=", "<", "<=", ">", ">=", "介于", "界外", "匹配", "不匹配"};
  const char* longTexts[] = {"等于 =",      "不等于 !=",    "小于 <",           "小于等于 <=", "大于 >",
                             "大于等于 >=", "介于 BETWEEN", "界外 NOT BETWEEN", "匹配 LIKE",   "不匹配 NOT LIKE"};
  for (int op = 0; op < kFilterOperatorCount; ++op) {
    SCOPED_TRACE(op);
    EXPECT_STREQ(FilterOperatorShortText(op), shortTexts[op]);
    EXPECT_STREQ(FilterOperatorLongText(op), longTexts[op]);
    EXPECT_EQ(FilterOperatorFromText(shortTexts[op]), op);
    EXPECT_EQ(FilterOperatorFromText(longTexts[op]), op);
  }
  // Number 10, one past the last operator, gives an empty short text; lower-case "between" still
  // maps to kFilterBetween; a text naming no operator gives -1.
  EXPECT_STREQ(FilterOperatorShortText(10), "");
  EXPECT_EQ(FilterOperatorFromText("between"), kFilterBetween);
  EXPECT_EQ(FilterOperatorFromText("~"), -1);
}

// FilterPasses gets the cell text as the list shows it (grouped digits, "--" for no value), and
// the value type chooses how it compares: by number, by full 64-bit integer or as a string.
TEST(ReportFilterTest, ConditionsByValueType) {
  struct Case {
    const char* text;
    int valuetype;
    int op;
    const char* v1;
    const char* v2;
    bool pass;
  };
  // 9,007,199,254,740,993 is 2^53 + 1, which a double cannot hold, so the Greater and Equal cases
  // pass only if the digits are compared as integers; "B" < "a" because byte 0x42 sorts before
  // 0x61; a reversed Between range (10, 5) is not swapped, so 7 fails it.
  const Case cases[] = {
      // decimals: grouped numbers compare by value
      {"1,234.5", kValueDecimal, kFilterEqual, "1234.5", "", true},
      {"1,234.5", kValueDecimal, kFilterNotEqual, "1234.5", "", false},
      {"1,234.5", kValueDecimal, kFilterLess, "1234.6", "", true},
      {"1,234.5", kValueDecimal, kFilterLessEqual, "1234.5", "", true},
      {"1,234.5", kValueDecimal, kFilterGreater, "1,000", "", true},
      {"-3.5", kValueDecimal, kFilterGreaterEqual, "-3", "", false},
      {"5", kValueDecimal, kFilterBetween, "5", "10", true},
      {"10", kValueDecimal, kFilterBetween, "5", "10", true},
      {"11", kValueDecimal, kFilterBetween, "5", "10", false},
      {"7", kValueDecimal, kFilterBetween, "10", "5", false},  // value one above value two
      {"4", kValueDecimal, kFilterNotBetween, "5", "10", true},
      {"11", kValueDecimal, kFilterNotBetween, "5", "10", true},
      {"7", kValueDecimal, kFilterNotBetween, "5", "10", false},
      // a cell without a value never meets a comparison
      {"--", kValueDecimal, kFilterLess, "100", "", false},
      {"--", kValueDecimal, kFilterNotEqual, "0", "", false},
      {"", kValueInt32, kFilterGreaterEqual, "-5", "", false},
      // 64-bit integers keep every digit
      {"9,007,199,254,740,993", kValueInt64, kFilterGreater, "9007199254740992", "", true},
      {"9,007,199,254,740,993", kValueInt64, kFilterEqual, "9007199254740993", "", true},
      // strings compare ordinally
      {"abc", kValueString, kFilterLess, "abd", "", true},
      {"B", kValueString, kFilterLess, "a", "", true},
      {"2019-12-31", kValueString, kFilterBetween, "2019-01-01", "2019-12-31", true},
      {"浦发银行", kValueString, kFilterEqual, "浦发银行", "", true},
      // substrings, case-sensitive, whatever the type
      {"浦发银行", kValueString, kFilterLike, "发银", "", true},
      {"Bank", kValueString, kFilterLike, "bank", "", false},
      {"1,234.5", kValueDecimal, kFilterLike, "1,2", "", true},
      {"anything", kValueString, kFilterLike, "", "", true},
      {"浦发银行", kValueString, kFilterNotLike, "银行", "", false},
      {"Bank", kValueString, kFilterNotLike, "bank", "", true},
  };
  for (const Case& c : cases) {
    // The trace names the case by its cell text, operator and values, so a failure shows which row
    // of the table broke.
    SCOPED_TRACE(std::string(c.text) + " " + FilterOperatorShortText(c.op) + " " + c.v1 + " " + c.v2);
    FilterCondition cond;
    cond.op = c.op;
    cond.value1 = c.v1;
    cond.value2 = c.v2;
    EXPECT_EQ(FilterPasses(c.text, c.valuetype, cond), c.pass);
  }
}

// Four securities and one decimal column; one reply fills three rows, so each test starts with
// values for 600000.sh, 000001.sz and 600036.sh and "--" for 000002.sz.
class ReportFilterTableTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    table_ = std::make_shared<VirtualListData>();
    const char* codes[] = {"600000.sh", "000001.sz", "600036.sh", "000002.sz"};
    const char* names[] = {"浦发银行", "平安银行", "招商银行", "万科A"};
    for (int i = 0; i < 4; ++i) table_->AddSecurity(codes[i], names[i]);
    profit_ = table_->AddColumn(std::make_shared<ReportIndexData>("净利润", "G1", kValueDecimal, "double"));
    table_->PrepareCells();
    DownloadTaskItem item;
    item.columnIds = {profit_};
    item.valuetypes = {kValueDecimal};
    Json::Value reply;
    reply["index"] = "G1";
    // Symbols and data are paired by position: 600000.sh 5000.5, 000001.sz 120.25, 600036.sh
    // 98000.
    for (auto code : {"600000.sh", "000001.sz", "600036.sh"}) reply["symbol"].append(code);
    reply["data"].append(5000.5);
    reply["data"].append(120.25);
    reply["data"].append(98000);
    table_->FillJsonData(reply, item);  // 000002.sz stays without a value ("--")
  }
  // Reads the codes in row-index order, so the result shows which rows are still in the table and
  // in what order.
  std::vector<std::string> Codes() const {
    std::vector<std::string> out;
    for (int r = 0; r < table_->GetRowCount(); ++r) out.push_back(table_->GetRow(r)->code);
    return out;
  }
  std::shared_ptr<VirtualListData> table_;
  int profit_ = 0;
};

// Column 2 is the profit column (0 and 1 are code and name). Filtering > 1,000 keeps 5000.5 and
// 98000, drops 120.25, and drops "--" because an empty cell meets no comparison. The return value
// is the number of kept rows. The kept rows come back in insertion order, not sorted order, and
// the sort state is cleared.
TEST_F(ReportFilterTableTest, FailingRowsAreRemovedAndTheOrderReset) {
  table_->Sort(2);  // descending by profit
  ASSERT_NE(table_->GetSortState(), 0);
  FilterCondition c;
  c.columnid = profit_;
  c.op = kFilterGreater;
  c.value1 = "1,000";
  EXPECT_EQ(ApplyRowFilter(*table_, {c}), 2);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600000.sh", "600036.sh"}));
  EXPECT_EQ(table_->GetRowOrder(), (std::vector<int>{0, 1}));
  EXPECT_EQ(table_->GetSortState(), 0);
  // The kept rows keep their cells and their names.
  table_->GetItem(1, 2);
  // The kept row still holds its downloaded value, shown with digit grouping.
  EXPECT_EQ(table_->GetCellText(), "98,000");
  EXPECT_EQ(table_->GetRow(1)->name, "招商银行");
}

// Between 100 and 10000 keeps 5000.5 and 120.25; 98000 and the empty cell fail. The condition on
// column 999 matches no column, so it removes nothing.
TEST_F(ReportFilterTableTest, ConditionsAreJoinedByAnd) {
  FilterCondition profit;
  profit.columnid = profit_;
  profit.op = kFilterBetween;
  profit.value1 = "100";
  profit.value2 = "10000";
  FilterCondition unknownColumn;  // ignored
  unknownColumn.columnid = 999;
  unknownColumn.op = kFilterEqual;
  unknownColumn.value1 = "x";
  EXPECT_EQ(ApplyRowFilter(*table_, {profit, unknownColumn}), 2);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600000.sh", "000001.sz"}));
  profit.op = kFilterLike;
  profit.value1 = "5,000";
  // This second filter runs on the two rows left by the first call and tests the displayed text
  // "5,000…" as a substring, so only 600000.sh remains.
  EXPECT_EQ(ApplyRowFilter(*table_, {profit}), 1);
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600000.sh"}));
}

// The driver answers dialogs in the order they are shown: the main dialog presses Add, the editor
// sets <= 6000, the main dialog presses Edit on condition 0, the editor sets > 100, and the main
// dialog presses OK. That makes the five shown dialogs checked below.
TEST_F(ReportFilterTableTest, DialogAddsEditsAndAppliesConditions) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  Quillon::Host::SetDialogDriver(driver);
  DlgDataSelect dlg(*table_);
  ASSERT_EQ(dlg.GetFieldGrid().GetRowCount(), 1);
  EXPECT_EQ(dlg.GetFieldGrid().GetColumnCaption(0), "待筛选字段");
  EXPECT_EQ(dlg.GetConditionGrid().GetColumnCaption(0), "筛选字段");
  // Add "<= 6000" on the profit column, then edit it to "> 100", then OK.
  driver->Push(ScriptedAnswer::Press(DlgDataSelect::kIdAdd).Choose(1, 0));
  driver->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk).Choose(1, kFilterLessEqual).Field(2, "6000"));
  driver->Push(ScriptedAnswer::Press(DlgDataSelect::kIdEdit).Choose(2, 0));
  driver->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk).Choose(1, kFilterGreater).Field(2, "100"));
  driver->Push(ScriptedAnswer::Press(DlgDataSelect::kIdOk));
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(driver->Errors().empty());
  const auto shown = driver->Shown();
  ASSERT_EQ(shown.size(), 5u);
  // shown[1] is the first condition editor; it offers all ten operators.
  EXPECT_EQ(shown[1].choices[0].options.size(), 10u);
  EXPECT_EQ(shown[3].choices[0].selected, kFilterLessEqual);  // the editor preselects the operator
  ASSERT_EQ(dlg.GetConditions().size(), 1u);
  // Editing replaces the condition, so only > 100 is applied on OK: it drops 000002.sz and keeps
  // the three rows with values.
  EXPECT_EQ(dlg.GetConditionGrid().GetItemText(0, 1), ">");
  EXPECT_EQ(dlg.GetConditionGrid().GetItemText(0, 2), "100");
  EXPECT_EQ(Codes(), (std::vector<std::string>{"600000.sh", "000001.sz", "600036.sh"}));
  Quillon::Host::SetDialogDriver(nullptr);
}

// After adding a < 0 condition, Escape on the main dialog returns IDCANCEL, and all four rows
// remain, because conditions are applied only when OK is pressed.
TEST_F(ReportFilterTableTest, CancelledDialogKeepsEveryRow) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  Quillon::Host::SetDialogDriver(driver);
  DlgDataSelect dlg(*table_);
  driver->Push(ScriptedAnswer::Press(DlgDataSelect::kIdAdd).Choose(1, 0));
  driver->Push(ScriptedAnswer::Press(MyMessageBox::kIdOk).Choose(1, kFilterLess).Field(2, "0"));
  driver->Push(ScriptedAnswer::Escape());
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(table_->GetRowCount(), 4);
  Quillon::Host::SetDialogDriver(nullptr);
}

}  // namespace
