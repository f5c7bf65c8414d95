// TavGrid9: rows and columns by index.
#include <gtest/gtest.h>

#include "host/Grid.h"
#include "host/Window.h"

using Quillon::UI::TavGrid9;

namespace {
class GridTest : public ::testing::Test {
 protected:
  // Every test starts with a grid of three columns, indexes 0 to 2, and no rows.
  void SetUp() override {
    RECT rc;
    rc.right = 400;
    rc.bottom = 300;
    ASSERT_TRUE(grid.InitInstance(nullptr, rc));
    grid.InsertColumn(0, "类型");
    grid.InsertColumn(1, "数值一");
    grid.InsertColumn(2, "数值二");
  }
  // The message loop is a single shared instance, so it is reset after each test.
  void TearDown() override { Quillon::Host::MessageLoop::Instance().Reset(); }
  // Texts of a column, top to bottom.
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    for (int r = 0; r < grid.GetRowCount(); ++r) out.push_back(grid.GetItemText(r, col));
    return out;
  }
  TavGrid9 grid;
};
}  // namespace

TEST_F(GridTest, RowsAreInsertedEditedAndDeletedByIndex) {
  // InsertItem returns the index where the row landed. Index 5 on a one-row grid appends at 1. A
  // negative index adds nothing and returns -1, which is why only three rows remain.
  EXPECT_EQ(grid.InsertItem(0, ">"), 0);
  EXPECT_EQ(grid.InsertItem(5, "<"), 1);  // beyond the end appends
  EXPECT_EQ(grid.InsertItem(1, "介于"), 1);
  EXPECT_EQ(grid.InsertItem(-1, "x"), -1);
  EXPECT_EQ(Column(0), (std::vector<std::string>{">", "介于", "<"}));

  EXPECT_TRUE(grid.SetItemText(1, 1, "10"));
  EXPECT_TRUE(grid.SetItemText(1, 2, "20"));
  // With three rows and three columns, row 3 and column 3 are both one past the end. Writes there
  // fail, and reads there give an empty string.
  EXPECT_FALSE(grid.SetItemText(3, 0, "no row"));
  EXPECT_FALSE(grid.SetItemText(0, 3, "no column"));
  EXPECT_EQ(grid.GetItemText(1, 2), "20");
  EXPECT_EQ(grid.GetItemText(9, 0), "");

  EXPECT_TRUE(grid.SetItemData(2, 0xBEEF));
  EXPECT_FALSE(grid.SetItemData(3, 1));
  EXPECT_EQ(grid.GetItemData(2), 0xBEEFu);
  EXPECT_EQ(grid.GetItemData(3), 0u);

  // Deleting row 0 leaves two rows, so index 2 is now past the end. The former row 1 moves up to 0
  // with its texts and data.
  EXPECT_TRUE(grid.DeleteItem(0));
  EXPECT_FALSE(grid.DeleteItem(2));
  EXPECT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.GetItemText(0, 1), "10");
  EXPECT_EQ(grid.GetItemData(1), 0xBEEFu);  // the data moved with its row
  EXPECT_TRUE(grid.DeleteAllItems());
  EXPECT_EQ(grid.GetRowCount(), 0);
}

TEST_F(GridTest, ColumnChangesKeepCellsInTheirColumns) {
  grid.InsertItem(0, "=");
  grid.SetItemText(0, 1, "1");
  grid.SetItemText(0, 2, "2");
  // Inserting at column 1 shifts every later cell right by one: "1" moves to column 2 and "2" to
  // column 3. The new column starts empty.
  EXPECT_EQ(grid.InsertColumn(1, "新列", 80), 1);
  EXPECT_EQ(grid.GetColumnCount(), 4);
  EXPECT_EQ(grid.GetItemText(0, 1), "");
  EXPECT_EQ(grid.GetItemText(0, 2), "1");
  EXPECT_EQ(grid.GetItemText(0, 3), "2");

  EXPECT_TRUE(grid.SetColumn(1, "改名"));
  EXPECT_EQ(grid.GetColumnCaption(1), "改名");
  EXPECT_EQ(grid.GetColumnWidth(1), 80);  // width kept when not given
  EXPECT_FALSE(grid.SetColumn(4, "none"));

  EXPECT_TRUE(grid.DeleteColumn(1));
  EXPECT_EQ(grid.GetItemText(0, 1), "1");
  // Removing every column from 2 on, as the plan editor clears its indicators.
  while (grid.GetColumnCount() > 2) grid.DeleteColumn(2);
  EXPECT_EQ(grid.GetColumnCount(), 2);
  EXPECT_EQ(grid.GetItemText(0, 2), "");
  EXPECT_EQ(grid.GetItemText(0, 1), "1");
}

TEST_F(GridTest, SelectionFollowsItsRow) {
  for (const char* t : {"a", "b", "c"}) grid.InsertItem(grid.GetRowCount(), t);
  // The selection moves with its row. An insert above moves it from 1 to 2, and a delete above
  // moves it back to 1. Deleting the selected row clears it to -1, and selecting row 7 of three is
  // refused.
  grid.SetSelectedRow(1);
  grid.InsertItem(0, "z");
  EXPECT_EQ(grid.GetSelectedRow(), 2);
  EXPECT_EQ(grid.GetItemText(grid.GetSelectedRow(), 0), "b");
  grid.DeleteItem(0);
  EXPECT_EQ(grid.GetSelectedRow(), 1);
  grid.DeleteItem(1);
  EXPECT_EQ(grid.GetSelectedRow(), -1);
  grid.SetSelectedRow(7);
  EXPECT_EQ(grid.GetSelectedRow(), -1);
}

TEST_F(GridTest, MergedColumnSpansRunsOfEqualCells) {
  for (const char* t : {"沪深", "沪深", "港股", "沪深", "沪深", "沪深"}) grid.InsertItem(grid.GetRowCount(), t);
  EXPECT_EQ(grid.GetMergeSpan(0, 0), 1);  // not merged yet
  ASSERT_TRUE(grid.ColumnMerge(0));
  std::vector<int> spans;
  for (int r = 0; r < grid.GetRowCount(); ++r) spans.push_back(grid.GetMergeSpan(r, 0));
  // The first cell of a run of equal texts gets the run's length and the cells inside the run get
  // 0. Runs of 2, 1 and 3 rows give 2,0,1,3,0,0. The equal texts in rows 0 and 3 are not adjacent,
  // so they do not join.
  EXPECT_EQ(spans, (std::vector<int>{2, 0, 1, 3, 0, 0}));
  EXPECT_EQ(grid.GetMergeSpan(0, 1), 1);  // other columns stay plain
  EXPECT_FALSE(grid.ColumnMerge(3));
  grid.ColumnMerge(0, FALSE);
  EXPECT_EQ(grid.GetMergeSpan(1, 0), 1);
}

TEST_F(GridTest, InvalidateRepaintsTheGridWindow) {
  int before = GetWindowPaintCount(grid.GetSafeHwnd());
  grid.Invalidate();
  EXPECT_EQ(GetWindowPaintCount(grid.GetSafeHwnd()), before + 1);
}
