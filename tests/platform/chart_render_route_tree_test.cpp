// Route bars placed by their own X position, and tree controls and grids drawn
// inside the window of a rendered container.
#include <gtest/gtest.h>

#include "host/Chart.h"
#include "host/ChartRender.h"
#include "host/Grid.h"
#include "host/TreeCtrl.h"
#include "host/Window.h"
#include "platform/RenderPixels.h"

using namespace Quillon::UI;
using render_test::CountNear;
using render_test::Ink;
using render_test::Near;

namespace {

struct RouteItem {
  double value, position, spare;
};

class WidgetRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ChartRenderAvailable()) GTEST_SKIP() << "built without cairo";
    RECT rc;
    rc.right = 800;
    rc.bottom = 300;
    ASSERT_TRUE(chart.Create(nullptr, rc));
  }
  void TearDown() override { Quillon::Host::MessageLoop::Instance().Reset(); }
  RenderedImage Render() {
    RenderedImage img;
    EXPECT_TRUE(RenderChartContainer(&chart, img));
    return img;
  }
  void Brush(IPainting* p, const char* name, uint32_t argb) {
    UIPlusBrush* b = UIPlusBrush::Create(argb);
    p->SetAttribute(name, b);
    b->Release();
  }
  ChartContainer chart;
};

}  // namespace

TEST_F(WidgetRenderTest, RouteBarsStandAtTheirPositionSideBySide) {
  // Plot (0, 20)-(800, 260): 40 positions of 20 pixels, Y 0..100 over 240 pixels.
  chart.SetBorder(0, 20, 0, 40);
  IFramePainting* f = chart.CreateChartFramePaint(3, "ROUTE");
  f->SetAttribute("Frame_XPoint_Count", 40);
  f->SetAttribute("Frame_Y_High_Data", 100.0);
  f->SetAttribute("Frame_Y_Low_Data", 0.0);
  ChartDataArray<RouteItem> a, b;
  a.Add({50, 10, 0});       // position 10: centre x 190, series a left of it
  a.Add({0.11111, 20, 0});  // the route invalid value: not drawn
  b.Add({100, 10, 0});      // position 10 too, right of the centre
  IChartPainting* ca = f->CreateChartPaint(149, "幕资", &a);
  IChartPainting* cb = f->CreateChartPaint(149, "大机构退出", &b);
  Brush(ca, "BarBrush", 0xFFE02020);
  Brush(cb, "BarBrush", 0xFF2040E0);
  ca->SetAttribute("InvalidValue", 0.11111);
  cb->SetAttribute("InvalidValue", 0.11111);
  RenderedImage img = Render();
  const uint32_t red = 0xE02020, blue = 0x2040E0;
  // Series a at position 10 (x 182..190) up to 50 (y 140); series b beside it up to 100.
  EXPECT_TRUE(Near(img.At(185, 200), red));
  EXPECT_FALSE(Near(img.At(185, 130), red));
  EXPECT_TRUE(Near(img.At(194, 40), blue));
  // Not at their index (position 1, x 0..20), not at position 20 (the invalid item).
  EXPECT_EQ(CountNear(img, 0, 20, 40, 260, red), 0);
  EXPECT_EQ(CountNear(img, 0, 20, 40, 260, blue), 0);
  EXPECT_EQ(CountNear(img, 370, 20, 410, 260, red), 0);
}

TEST_F(WidgetRenderTest, TreeRowsAreIndentedTextWithTheSelectedRowMarked) {
  TavTreeCtrl tree;
  RECT rc;
  rc.left = 10;
  rc.top = 10;
  rc.right = 260;
  rc.bottom = 200;
  ASSERT_TRUE(tree.Create(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, rc, chart.GetSafeHwnd(), 7));
  HTREEITEM root = tree.InsertItem("岚峰行业分类");
  tree.InsertItem("银行", root);
  HTREEITEM insurance = tree.InsertItem("保险", root);
  tree.InsertItem("证券", root);
  tree.Expand(root, TVE_EXPAND);
  tree.SelectItem(insurance);
  RenderedImage img = Render();
  // Rows of 19 pixels from y 10: root, 银行, 保险 (selected), 证券; nothing below.
  EXPECT_GT(Ink(img, 29, 10, 200, 29, 0xFFFFFF), 40);  // root label from x 10 + 19
  EXPECT_GT(Ink(img, 10, 10, 29, 29, 0xFFFFFF), 10);   // its expand button
  EXPECT_GT(Ink(img, 48, 29, 120, 48, 0xFFFFFF), 20);  // child label from x 10 + 38
  EXPECT_EQ(Ink(img, 10, 29, 46, 48, 0xFFFFFF), 0);    // indentation of a leaf: empty
  EXPECT_TRUE(Near(img.At(200, 57), 0xCCE4F7, 8));     // the selected row
  EXPECT_EQ(Ink(img, 10, 90, 260, 200, 0xFFFFFF), 0);
  // Collapsed, only the root row is left.
  tree.Expand(root, TVE_COLLAPSE);
  img = Render();
  EXPECT_EQ(Ink(img, 10, 29, 260, 200, 0xFFFFFF), 0);
}

TEST_F(WidgetRenderTest, GridShowsHeaderCellsAndColumnLines) {
  TavGrid9 grid;
  RECT rc;
  rc.right = 300;
  rc.bottom = 200;
  ASSERT_TRUE(grid.InitInstance(chart.GetSafeHwnd(), rc, 3));
  grid.InsertColumn(0, "方案名称", 120);
  grid.InsertColumn(1, "创建时间", 150);
  grid.InsertItem(0, "银行估值");
  grid.SetItemText(0, 1, "2024-01-02");
  RenderedImage img = Render();
  EXPECT_GT(Ink(img, 0, 0, 120, 24, 0xF2F2F2), 30);               // header caption
  EXPECT_GT(Ink(img, 0, 24, 119, 48, 0xFFFFFF), 30);              // cell (0, 0)
  EXPECT_GT(Ink(img, 121, 24, 269, 48, 0xFFFFFF), 30);            // cell (0, 1)
  EXPECT_GT(CountNear(img, 119, 24, 120, 48, 0xDDDDDD, 12), 20);  // column line
  EXPECT_EQ(Ink(img, 2, 50, 290, 190, 0xFFFFFF), 0);              // no more rows
  // A window holding only the grid is drawn on its own too.
  RenderedImage own;
  EXPECT_TRUE(RenderHostWindow(chart.GetSafeHwnd(), own));
  EXPECT_GT(Ink(own, 0, 24, 119, 48, 0xFFFFFF), 30);
}
