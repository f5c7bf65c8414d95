// The quadrant extend paint (kind 10200) drawn by the renderer: points of the
// capital-market lines table at their X/Y place in the item colour, the quadrant
// lines through the middle of the ranges and the Y values on the left.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis/CptMktLines.h"
#include "analysis/SeriesStyle.h"
#include "host/Chart.h"
#include "host/ChartRender.h"
#include "host/Window.h"
#include "platform/RenderPixels.h"

using namespace Quillon::UI;
using Quillon::ORB::VERDAN::DataAnalysisCptMktLines::tagQuadrantItem;
using render_test::CountNear;
using render_test::Ink;
using render_test::Near;

namespace {

constexpr uint32_t kDot = 0xCC2020;
constexpr uint32_t kQuadrantLine = 0x999999;

tagQuadrantItem Item(const char* name, double x, double y) {
  tagQuadrantItem q;
  std::memset(&q, 0, sizeof q);
  std::strncpy(q.name, name, sizeof q.name - 1);
  std::strncpy(q.text, name, sizeof q.text - 1);
  q.x = x;
  q.y = y;
  return q;
}

// A 400 x 300 container whose quadrant fills it: the plotting area is
// (72, 48)-(376, 268), 304 x 220 pixels.
class QuadrantRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ChartRenderAvailable()) GTEST_SKIP() << "built without cairo";
    RECT rc;
    rc.right = 400;
    rc.bottom = 300;
    ASSERT_TRUE(chart.Create(nullptr, rc));
    quadrant = chart.CreateChartExtendPaint(10200, "CHART_EXTEND_QUADRANT", &items);
    ASSERT_NE(quadrant, nullptr);
    quadrant->SetAttribute("Chart_Extend_Left", 0);
    quadrant->SetAttribute("Chart_Extend_Top", 0);
    quadrant->SetAttribute("Chart_Extend_Right", -1);
    quadrant->SetAttribute("Chart_Extend_bottom", -1);
    Quillon::ORB::VERDAN::DataAnalysis::ApplyQuadrantStyle(quadrant, &items);
    UIPlusBrush* red = UIPlusBrush::Create(0xFF000000 | 0xCC2020);
    quadrant->SetAttribute("Chart_Extend_Brush_Item", red);
    red->Release();
  }
  void TearDown() override { Quillon::Host::MessageLoop::Instance().Reset(); }

  RenderedImage Render() {
    RenderedImage img;
    EXPECT_TRUE(RenderChartContainer(&chart, img));
    return img;
  }

  ChartContainer chart;
  ChartDataArray<tagQuadrantItem> items;
  IExtendPainting* quadrant = nullptr;
};

}  // namespace

TEST_F(QuadrantRenderTest, PointsSitAtTheirPlaceInTheRangesOfThePaint) {
  struct Case {
    const char* what;
    bool ranges;  // CE_D_BUBBLE_* set to X 0..8, Y 0..80
    int x1, y1;   // pixel of the point (2, 20)
    int x2, y2;   // pixel of the point (6, 60)
  };
  const Case cases[] = {
      // x = 72 + (x / 8) * 304, y = 268 - (y / 80) * 220
      {"set ranges", true, 148, 213, 300, 103},
      // Without ranges the points span the plot: (2, 20) bottom left, (6, 60) top right.
      {"own ranges", false, 73, 266, 374, 50},
  };
  items.Add(Item("招商银行", 2, 20));
  items.Add(Item("平安银行", 6, 60));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* n : {"CE_D_BUBBLE_X_MAX", "CE_D_BUBBLE_X_MIN", "CE_D_BUBBLE_Y_MAX", "CE_D_BUBBLE_Y_MIN"})
      quadrant->RemoveAttribute(n);
    if (c.ranges) {
      quadrant->SetAttribute("CE_D_BUBBLE_X_MAX", 8.0);
      quadrant->SetAttribute("CE_D_BUBBLE_X_MIN", 0.0);
      quadrant->SetAttribute("CE_D_BUBBLE_Y_MAX", 80.0);
      quadrant->SetAttribute("CE_D_BUBBLE_Y_MIN", 0.0);
    }
    RenderedImage img = Render();
    ASSERT_EQ(img.width, 400);
    EXPECT_TRUE(Near(img.At(c.x1, c.y1), kDot)) << std::hex << img.At(c.x1, c.y1);
    EXPECT_TRUE(Near(img.At(c.x2, c.y2), kDot)) << std::hex << img.At(c.x2, c.y2);
    // The dots are small: the colour covers about pi * 4.5^2 pixels per point.
    int red = CountNear(img, 0, 0, 400, 300, kDot, 40);
    EXPECT_GT(red, 2 * 40);
    EXPECT_LT(red, 2 * 120);
  }
  // With set ranges the name is written beside the first point (to its right).
  quadrant->SetAttribute("CE_D_BUBBLE_X_MAX", 8.0);
  quadrant->SetAttribute("CE_D_BUBBLE_X_MIN", 0.0);
  quadrant->SetAttribute("CE_D_BUBBLE_Y_MAX", 80.0);
  quadrant->SetAttribute("CE_D_BUBBLE_Y_MIN", 0.0);
  RenderedImage img = Render();
  EXPECT_GT(Ink(img, 156, 205, 215, 222, 0xFFFFFF), 30);
}

TEST_F(QuadrantRenderTest, QuadrantLinesCrossTheMiddleAndYValuesAreLabelled) {
  items.Add(Item("甲", 1, 10));
  quadrant->SetAttribute("CE_D_BUBBLE_X_MAX", 8.0);
  quadrant->SetAttribute("CE_D_BUBBLE_X_MIN", 0.0);
  quadrant->SetAttribute("CE_D_BUBBLE_Y_MAX", 80.0);
  quadrant->SetAttribute("CE_D_BUBBLE_Y_MIN", 0.0);
  RenderedImage img = Render();
  // Vertical quadrant line in column 224 (the middle of 72..376), dashed.
  int vertical = CountNear(img, 224, 48, 225, 268, kQuadrantLine);
  EXPECT_GT(vertical, 220 / 2);
  EXPECT_LT(vertical, 220);
  // Horizontal quadrant line in row 158 (the middle of 48..268).
  EXPECT_GT(CountNear(img, 72, 158, 376, 159, kQuadrantLine), 304 / 2);
  // Away from the middle no such line.
  EXPECT_LT(CountNear(img, 200, 48, 201, 268, kQuadrantLine), 20);
  EXPECT_LT(CountNear(img, 72, 130, 376, 131, kQuadrantLine), 20);
  // Y values left of the plot: the top one ("80") and the bottom one ("0").
  EXPECT_GT(Ink(img, 0, 39, 66, 57, 0xFFFFFF), 10);
  EXPECT_GT(Ink(img, 0, 259, 66, 277, 0xFFFFFF), 5);
}

TEST_F(QuadrantRenderTest, ItemsTooSmallForAPointDrawNoPoint) {
  ChartData small(100);
  small.SetCount(2);
  quadrant->SetChartData(&small);
  RenderedImage img = Render();
  EXPECT_EQ(CountNear(img, 0, 0, 400, 300, kDot, 40), 0);
}
