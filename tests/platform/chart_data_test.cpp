// Item tables and the virtual-list data source.
#include <gtest/gtest.h>

#include <cstring>

#include "host/Chart.h"
#include "host/ChartData.h"
#include "host/Window.h"

using namespace Quillon::UI;

namespace {
struct MenuEntry {  // 166-byte entry: text first, then the item id and the lock flag
  char text[128];
  int32_t id;
  int32_t locked;
  char pad[30];
};
static_assert(sizeof(MenuEntry) == 166 || sizeof(MenuEntry) == 168, "entry layout");
}  // namespace

TEST(ChartDataTest, SizingAndIndexing) {
  ChartData t;
  t.SetTypeSize(8);
  EXPECT_EQ(t.GetBuffer(), nullptr);
  EXPECT_EQ(t[0], nullptr);

  t.SetCount(3);
  ASSERT_EQ(t.GetCount(), 3);
  ASSERT_NE(t.GetBuffer(), nullptr);
  EXPECT_EQ(t[1], t.GetBuffer() + 8);
  EXPECT_EQ(t[3], nullptr);
  EXPECT_EQ(t[-1], nullptr);
  for (int i = 0; i < 3; ++i) {
    double v = 1.5 * i;
    ASSERT_TRUE(t.SetItem(i, &v));
  }
  // Growing keeps the items and zero-fills the new ones; shrinking keeps the first.
  t.SetCount(5);
  double v = -1;
  ASSERT_TRUE(t.GetItem(2, &v));
  EXPECT_DOUBLE_EQ(v, 3.0);
  ASSERT_TRUE(t.GetItem(4, &v));
  EXPECT_DOUBLE_EQ(v, 0.0);
  t.SetCount(2);
  EXPECT_FALSE(t.GetItem(2, &v));
  EXPECT_EQ(t.GetItemIndex(t[1]), 1);
  EXPECT_EQ(t.GetItemIndex(t.GetBuffer() + 3), -1);  // inside an item, not at its start
  t.Empty();
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_EQ(t.GetTypeSize(), 8u);
}

TEST(ChartDataTest, TypedViewRefusesItemsSmallerThanTheStruct) {
  ChartData small(24);
  small.SetCount(2);
  EXPECT_EQ(small.Item<MenuEntry>(0), nullptr);
  EXPECT_NE(small.Item<double>(1), nullptr);
  EXPECT_EQ(small.Item<double>(2), nullptr);

  ChartDataArray<MenuEntry> menu;
  EXPECT_EQ(menu.GetTypeSize(), sizeof(MenuEntry));
  MenuEntry e{};
  std::strcpy(e.text, "首页");
  e.id = 7;
  EXPECT_EQ(menu.Add(e), 0);
  e.id = 9;
  std::strcpy(e.text, "报表");
  EXPECT_EQ(menu.Add(e), 1);
  EXPECT_EQ(menu[1].id, 9);
  EXPECT_EQ(menu.GetBuffer()[0].id, 7);
  EXPECT_EQ(menu.GetItemText(1), "报表");
  ASSERT_NE(menu.Item<MenuEntry>(0), nullptr);
}

TEST(ChartDataTest, ItemTextIsCutWithoutSplittingCharacters) {
  ChartData t(16);
  t.SetCount(1);
  // "行业市值倍数" is 6 characters of 3 bytes; 16 bytes hold 5 characters and the NUL.
  ASSERT_TRUE(t.SetItemText(0, "行业市值倍数"));
  EXPECT_EQ(t.GetItemText(0), "行业市值倍");
  ASSERT_TRUE(t.SetItemText(0, "ab行业", 5));
  EXPECT_EQ(t.GetItemText(0), "ab");
  // A text filling the item exactly is still NUL-terminated when read.
  unsigned char* item = t[0];
  std::memset(item, 'x', 16);
  EXPECT_EQ(t.GetItemText(0), std::string(16, 'x'));
  EXPECT_FALSE(t.SetItemText(1, "out of range"));
}

TEST(ChartDataTest, CopyToCarriesItemsNameAndType) {
  ChartDataArray<double> a;
  a.Add(1.0);
  a.Add(2.0);
  a.SetDataName("values");
  a.SetDataTypeID(120);
  int extend = 0;
  a.SetExtendData(&extend);
  ChartData b;
  a.CopyTo(&b);
  EXPECT_EQ(b.GetTypeSize(), sizeof(double));
  ASSERT_EQ(b.GetCount(), 2);
  EXPECT_DOUBLE_EQ(*b.Item<double>(1), 2.0);
  EXPECT_EQ(b.GetDataName(), "values");
  EXPECT_EQ(b.GetDataTypeID(), 120);
  EXPECT_EQ(a.GetExtendData(), &extend);
  EXPECT_EQ(b.GetExtendData(), nullptr);
}

namespace {
// A data source in the manner of the report table: one display item per cell,
// refilled on every query; it records what it was asked.
class RecordingSource : public ChartData {
 public:
  int rows = 0;
  std::vector<std::pair<int, int>> asked;
  std::vector<int> indexAsked;
  VirtualListItemBuffer* GetItem(int row, int col) override {
    asked.emplace_back(row, col);
    buffer.Empty();
    if (row < 0 || row >= rows || col < 0 || col > 2) return &buffer;
    tagVirtualListItem item;
    item.text = "r" + std::to_string(row) + "c" + std::to_string(col);
    if (col == 1) {
      item.flag = VLIF_TEXTCOLOR | VLIF_UNDERLINE;
      item.textColor = 0xE08B23;
    }
    buffer.Add(item);
    return &buffer;
  }
  int GetIndex(int row) override {
    indexAsked.push_back(row);
    return row + 1;
  }
  using ChartData::GetItem;

 private:
  VirtualListItemBuffer buffer;
};
}  // namespace

TEST(VirtualListTest, ListAsksItsSourceForTheVisibleRowsOnly) {
  ChartContainer chart;
  RECT rc;
  rc.right = 600;
  rc.bottom = 400;
  ASSERT_TRUE(chart.Create(nullptr, rc));
  RecordingSource source;
  source.rows = 100;
  IExtendPainting* list = chart.CreateChartExtendPaint(10082, "CHART_EXTEND_MULTILINE_LIST", &source);
  ASSERT_NE(list, nullptr);
  list->SetAttribute("Chart_Extend_Left", 0);
  list->SetAttribute("Chart_Extend_Top", 100);
  list->SetAttribute("Chart_Extend_Right", 0);
  list->SetAttribute("Chart_Extend_bottom", 0);  // 300 pixels
  list->SetAttribute("CE_FL_Item_Height", 30);
  list->SetAttribute("V_List_Count", 100);
  list->SetAttribute("CE_L_DataOffset", 40);
  list->SetColumn(0, "证券代码", 120);
  list->SetColumn(1, "证券简称", 120);
  list->SetColumn(2, "市值", 120);
  chart.RecalcLayout();

  int first = -1, count = -1;
  list->GetVisibleRows(first, count);
  EXPECT_EQ(first, 40);
  EXPECT_EQ(count, 9);  // 300 pixels less a 30-pixel header

  std::vector<tagVirtualListItem> cell;
  ASSERT_TRUE(list->GetListCell(41, 1, cell));
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0].text, "r41c1");
  EXPECT_EQ(cell[0].flag, VLIF_TEXTCOLOR | VLIF_UNDERLINE);
  EXPECT_EQ(cell[0].textColor, 0xE08B23u);
  EXPECT_FALSE(list->GetListCell(100, 0, cell));  // the source gives an empty buffer
  EXPECT_TRUE(cell.empty());
  EXPECT_EQ(list->GetListRowNumber(41), 42);

  // Near the end only the remaining rows are asked for.
  list->SetAttribute("CE_L_DataOffset", 95);
  list->GetVisibleRows(first, count);
  EXPECT_EQ(count, 5);
  // Fewer rows than the table holds (a filtered count) limit the list too.
  list->SetAttribute("V_List_Count", 0);
  list->GetVisibleRows(first, count);
  EXPECT_EQ(count, 0);
  Quillon::Host::MessageLoop::Instance().Reset();
}

TEST(VirtualListTest, PlainTableHasNoCells) {
  ChartData plain(8);
  plain.SetCount(3);
  EXPECT_EQ(plain.GetItem(0, 0), nullptr);
  EXPECT_EQ(plain.GetIndex(4), 5);
}
