// Value texts, axis splits, tooltips and series styles of the analysis charts, on a
// real chart container.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "analysis/AnalysisFormat.h"
#include "analysis/FrameSplit.h"
#include "analysis/SeriesStyle.h"
#include "analysis/TooltipFormat.h"
#include "analysis/VirtualData.h"
#include "host/Chart.h"
#include "support/TestHome.h"

using namespace Quillon::ORB::VERDAN::DataAnalysis;
using Quillon::UI::IFramePainting;

namespace {

// The formatter keeps two decimals from 10000 up and picks its unit before rounding: 99999999 /
// 1e4 = 9999.9999 rounds to "10000.00万" and does not move up to 亿. Values as small as 1e-12 and
// -9e-12 print as a bare "0", and below 10000 a value keeps two decimals with no unit. 亿 holds up
// to -5000.00亿 and 1.5e12 becomes "1.50万亿".
TEST(AnalysisFormat, NumberFormatterTable) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1e-12, "0"},
      {-9e-12, "0"},
      {123.456, "123.46"},
      {-9999.99, "-9999.99"},
      {10000, "1.00万"},
      {-25000, "-2.50万"},
      {123456789, "1.23亿"},
      {99999999, "10000.00万"},
      {-5e11, "-5000.00亿"},
      {1.5e12, "1.50万亿"},
  };
  // Streaming the input value into the failure message shows which row of the table failed.
  for (const Case& c : cases) EXPECT_EQ(FormatAnalysisNumber(c.v), c.text) << c.v;
}

// The indicator name picks the form. These names get "%" appended to two decimals, while 流动比率 and
// 存货周转率 stay plain numbers although they also end in 率. 市值 gets 亿 without 元, and 金额 appends 元 to
// the scaled text, down to a bare "999元" below 10000.
TEST(AnalysisFormat, IndexValueForms) {
  struct Case {
    const char* name;
    double v;
    const char* text;
  } cases[] = {
      {"溢价率", 12.345, "12.35%"},
      {"净利润增长率", -3, "-3.00%"},
      {"资产负债率", 45.5, "45.50%"},
      {"分红超募资比例", 50, "50.00%"},
      {"流动比率", 1.8, "1.80"},
      {"存货周转率", 6.25, "6.25"},
      {"市值", 123456789012.0, "1234.57亿"},
      {"金额", 250000000, "2.50亿元"},
      {"金额", 25000, "2.50万元"},
      {"金额", 999, "999元"},
      {"营业收入", 250000, "25.00万"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatIndexValue(c.name, c.v), c.text) << c.name;
  // FormatRouteValue scales like the analysis numbers but, below 10000, rounds to a whole number:
  // 42.4 gives "42".
  EXPECT_EQ(FormatRouteValue(3e8), "3.00亿");
  EXPECT_EQ(FormatRouteValue(12345), "1.23万");
  EXPECT_EQ(FormatRouteValue(42.4), "42");
}

// List cells under a caption that names its unit show the number in that unit and
// no second unit ("1209.17万" under "（万元）" read as 万 twice).
TEST(AnalysisFormat, ListValuesInTheCaptionsUnit) {
  // When the caption names 万元 the value is divided by 1e4 (12091700000 / 1e4 = 1209170.00), and 亿元
  // divides by 1e8 (529348559783 / 1e8 = 5293.4856, shown as 5293.49). The result never changes
  // unit again, even at 21000.00. A "（%）" caption only rounds, and a caption with no unit falls
  // back to the 万 and 亿 form (123456 gives "12.35万").
  struct Case {
    const char* caption;
    double v;
    const char* text;
  } cases[] = {
      {"累计总募资（万元）", 12091700000.0, "1209170.00"},
      {"累计总分红（万元）", 4.2e10, "4200000.00"},
      {"累计总分红（万元）", 0, "0.00"},
      {"市值（亿元）", 529348559783.0, "5293.49"},
      {"市值（亿元）", 2.1e12, "21000.00"},
      {"毛利率（%）", 12.345, "12.35"},
      {"市盈率", 123456.0, "12.35万"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatListValue(c.caption, c.v), c.text) << c.caption << " " << c.v;
}

// The fixture holds an 800 x 600 container with a main frame and a sub-frame on it. The tests hand
// the sub-frame to the splitter as its second axis, or hide it.
class FrameSplitTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    chart_ = std::make_unique<Quillon::UI::ChartContainer>();
    RECT rc;
    rc.right = 800;
    rc.bottom = 600;
    ASSERT_TRUE(chart_->Create(nullptr, rc));
    frame_ = chart_->CreateChartFramePaint(3, "CHART_FRAME_AVERAGE_WIDTH_BAR");
    ASSERT_NE(frame_, nullptr);
    second_ = frame_->CreateSubFramePaint(3, "CHART_FRAME_AVERAGE_WIDTH_BAR");
    ASSERT_NE(second_, nullptr);
  }
  // Lays the container out so that the main frame is `height` pixels high.
  void LayOut(int height) {
    // The bottom border takes whatever the main frame should not have: a height of 240 leaves a
    // border of 360. The assertion checks that the layout really gave the main frame that height.
    chart_->SetBorder(0, 0, 0, 600 - height);
    chart_->RecalcLayout();
    ASSERT_EQ(frame_->GetFrameHeight(), height);
  }
  std::unique_ptr<Quillon::UI::ChartContainer> chart_;
  IFramePainting* frame_ = nullptr;
  IFramePainting* second_ = nullptr;
};

// About one interval per 40 pixels: 80 px gives 2 intervals (3 lines) and 400 px gives 10 (11
// lines). 39 and 40 px both still get one interval (2 lines). The top line carries the frame's
// high value, and it has no right text because no second frame was set.
TEST_F(FrameSplitTest, LineCountFollowsHeight) {
  YFrameSplite split(frame_);
  frame_->SetYSplitOperator(&split);
  // Hidden, so only the main axis is split.
  second_->Show(FALSE);
  // The main data runs from 0 to 100 and the second range is empty.
  split.SetRange(100, 0, 0, 0);
  const struct { int height, lines; } cases[] = {{39, 2}, {40, 2}, {80, 3}, {400, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    LayOut(c.height);
    EXPECT_EQ(frame_->GetHorizontalInfoCount(), c.lines);
    const auto* top = frame_->GetHorizontalInfo(c.lines - 1);
    EXPECT_DOUBLE_EQ(top->value, frame_->GetDouble("Frame_Y_High_Data"));
    EXPECT_GE(top->value, 100);
    EXPECT_LE(frame_->GetDouble("Frame_Y_Low_Data"), 0);
    EXPECT_EQ(top->color, 0x666666u);
    EXPECT_TRUE(top->rightText.empty());
  }
}

TEST_F(FrameSplitTest, SecondAxisZeroOnTheMainZeroLine) {
  YFrameSplite split(frame_);
  split.SetSecondFrame(second_);
  frame_->SetYSplitOperator(&split);
  // Main data 0..100, second data -10..50.
  split.SetRange(100, 0, 50, -10);
  LayOut(240);  // 6 intervals
  double h1 = frame_->GetDouble("Frame_Y_High_Data"), l1 = frame_->GetDouble("Frame_Y_Low_Data");
  double h2 = second_->GetDouble("Frame_Y_High_Data"), l2 = second_->GetDouble("Frame_Y_Low_Data");
  ASSERT_GT(h1, l1);
  ASSERT_GT(h2, l2);
  EXPECT_GE(h1, 100);
  EXPECT_LE(l2, -10);
  EXPECT_GE(h2, 50);
  // Zero sits at the same height of both axes.
  EXPECT_NEAR(-l1 / (h1 - l1), -l2 / (h2 - l2), 1e-9);
  // The main axis reaches below zero although its own data stops at 0, because the second axis has
  // negative data and the zeros are aligned.
  EXPECT_LT(l1, 0);
  const auto* bottom = frame_->GetHorizontalInfo(0);
  // The bottom line shows the main low on the left and the second low with "%" on the right.
  EXPECT_EQ(bottom->rightText, FormatAnalysisNumber(l2) + "%");
  EXPECT_EQ(bottom->text, FormatAnalysisNumber(l1));
  // Some line is the zero line of both axes when the zero falls on a line.
  bool zeroLine = false;
  // The last line whose value is zero decides the result, and it must carry "0%" on the right.
  for (int i = 0; i < frame_->GetHorizontalInfoCount(); ++i) {
    const auto* info = frame_->GetHorizontalInfo(i);
    if (std::fabs(info->value) < 1e-9) zeroLine = info->rightText == "0%";
  }
  EXPECT_TRUE(zeroLine);
}

// True when v is 1, 2, 2.5 or 5 times a power of ten.
bool RoundStep(double v) {
  // Written as !(v > 0) so that NaN is refused too.
  if (!(v > 0)) return false;
  // m is the mantissa in [1, 10): 250 gives log10 = 2.398, floor 2, m = 2.5. The 1e-12 keeps an
  // exact power such as 1000 from flooring one decade low.
  double m = v / std::pow(10.0, std::floor(std::log10(v) + 1e-12));
  for (double r : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (std::fabs(m - r) < 1e-9) return true;
  return false;
}

// Six data shapes, each at 320 px (8 intervals), cover the second range above, below, mostly below
// and across zero.
TEST_F(FrameSplitTest, TwoAxesShareTheirZeroLineKeepTheirDataAndStepRoundly) {
  struct Case {
    const char* what;
    double h1, l1, h2, l2;
  } cases[] = {
      {"second wholly above zero", 8000, 0, 20000, 150}, {"second wholly below zero", 8000, 0, -20, -90},
      {"second mostly below zero", 8000, 0, 10, -1000},  {"both across zero", 100, -20, 50, -10},
      {"premium page", 7.2e11, 0, 78.6, -41.4},          {"main across, second above", 5e9, -1e9, 300, 20},
  };
  YFrameSplite split(frame_);
  split.SetSecondFrame(second_);
  frame_->SetYSplitOperator(&split);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    split.SetRange(c.h1, c.l1, c.h2, c.l2);
    LayOut(320);  // 8 intervals
    double h1 = frame_->GetDouble("Frame_Y_High_Data"), l1 = frame_->GetDouble("Frame_Y_Low_Data");
    double h2 = second_->GetDouble("Frame_Y_High_Data"), l2 = second_->GetDouble("Frame_Y_Low_Data");
    // Both ranges hold their data.
    EXPECT_GE(h1, c.h1);
    // Zero is always inside the main axis, so its low is compared with min(l1, 0).
    EXPECT_LE(l1, std::min(c.l1, 0.0));
    EXPECT_GE(h2, std::max(c.h2, 0.0));
    EXPECT_LE(l2, std::min(c.l2, 0.0));
    // One line is the zero line of both axes.
    int zeroLines = 0;
    for (int i = 0; i < frame_->GetHorizontalInfoCount(); ++i) {
      const auto* info = frame_->GetHorizontalInfo(i);
      // The tolerance scales with the main span, because spans such as 7.2e11 make rounding errors
      // far larger than 1e-9. A line counts only when its right text is also "0%".
      if (std::fabs(info->value) < 1e-9 * (h1 - l1)) zeroLines += info->rightText == "0%";
    }
    EXPECT_EQ(zeroLines, 1);
    // The right axis steps by a round number, and neither axis squashes its data
    // (bars and line use a third of the height or more).
    EXPECT_TRUE(RoundStep((h2 - l2) / 8)) << (h2 - l2) / 8;
    // The data span divided by the axis span must be at least 0.33. An axis three times as tall as
    // its data would pass, and one four times as tall would fail.
    EXPECT_GE((std::max(c.h1, 0.0) - std::min(c.l1, 0.0)) / (h1 - l1), 0.33);
    EXPECT_GE((std::max(c.h2, 0.0) - std::min(c.l2, 0.0)) / (h2 - l2), 0.33);
  }
}

TEST_F(FrameSplitTest, XSplitLabelsQuarters) {
  XFrameSplite split(frame_);
  // With no X point count set the splitter has nothing to split and reports false.
  EXPECT_FALSE(split.Split(frame_));  // no points
  frame_->SetAttribute("Frame_XPoint_Count", 3);
  ASSERT_TRUE(split.Split(frame_));
  ASSERT_EQ(frame_->GetVerticalInfoCount(), 3);
  EXPECT_EQ(frame_->GetVerticalInfo(0)->text, "Q1");
  EXPECT_EQ(frame_->GetVerticalInfo(2)->text, "Q3");
  // Each point sits at its own index and is named Q plus index + 1.
  EXPECT_EQ(frame_->GetVerticalInfo(2)->position, 2);
  YFrameSplite none;
  // A default-built splitter given no frame reports false.
  EXPECT_FALSE(none.Split(nullptr));
}

TEST_F(FrameSplitTest, TooltipsAndStylesOfSeries) {
  auto store = std::make_shared<VirtualData>();
  store->AddRow("600000.sh", "浦发银行");
  store->AddRow("000001.sz", "平安银行");
  VirtaulIndexData margin("毛利率（%）", 1, "/ehr-interface/API/Analysis", MakeRGB(0x12, 0x34, 0x56), kChartTypeBar, 0,
                          "毛利率", "毛利率", 0);
  // The reply lists symbols and field values in parallel arrays matched by index.
  Json::Value reply;
  reply["symbol"].append("600000.sh");
  reply["symbol"].append("000001.sz");
  reply["field"].append(31.5);
  reply["field"].append(1200000);
  ReqeustDataItem q;
  q.column = margin.column;
  ASSERT_TRUE(store->FillJsonData(reply, q));
  // The sort is descending by value. Afterwards 000001.sz (1200000) comes first and 600000.sh
  // (31.5) second, which is why the bar tooltip reads index 1 and the pie tooltip index 0.
  store->SortByColumn(margin.column);

  Quillon::UI::ChartData values(8), labels(192);
  double high = 0, low = 0;
  store->FillChartData(margin.column, &values, 0, 2, &labels, high, low);
  auto* bars = frame_->CreateChartPaint(kChartTypeBar, "毛利率", &values);
  TooltipStringFormat own(&values, &labels, "毛利率", kChartTypeBar);
  PieTooltipStringFormat pieFormat;
  ASSERT_TRUE(ApplySeriesStyle(bars, margin, &own, &pieFormat));
  // The tooltip reads "name(code)", a line break, then the indicator with its value in the percent
  // form of 毛利率.
  EXPECT_EQ(bars->GetTooltipText(1), "浦发银行(600000.sh)\r\n毛利率：31.50%");
  ASSERT_NE(bars->GetBrush("BarBrush"), nullptr);
  // The bar brush is the index colour 0x123456 at alpha 0xC8 (200).
  EXPECT_EQ(bars->GetBrush("BarBrush")->GetARGB(), 0xC8123456u);
  EXPECT_DOUBLE_EQ(bars->GetDouble("InvalidValue"), kSeriesInvalidValue);

  Quillon::UI::ChartData pie(304);
  store->FillPieData(margin.column, &pie, 0, 2, nullptr, high, low);
  auto* slices = frame_->CreateChartPaint(kChartTypePie, "毛利率", &pie);
  ASSERT_TRUE(ApplySeriesStyle(slices, margin, &own, &pieFormat));
  EXPECT_EQ(slices->GetStringFormat(), &pieFormat);
  // The share is 1200000 / (1200000 + 31.5) = 0.99997, which prints as 100.00%.
  EXPECT_EQ(slices->GetTooltipText(0), "平安银行(000001.sz)\r\n毛利率：1200000.00%\r\n占比：100.00%");
  // The pie gets eleven palette brushes, PieBG_0 to PieBG_10.
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(slices->GetBrush("PieBG_" + std::to_string(i))->GetARGB(), kPiePalette[i]) << i;
  EXPECT_EQ(slices->GetInt("PieDrawInfo"), 1);

  auto* line = frame_->CreateChartPaint(kChartTypeLine, "毛利率", &values);
  ASSERT_TRUE(ApplySeriesStyle(line, margin, &own, &pieFormat));
  EXPECT_EQ(line->GetPen("LinePen")->GetARGB(), 0xC8123456u);
  EXPECT_DOUBLE_EQ(line->GetPen("LineBGPen")->GetWidth(), 4.0);
  // The selected-point brush uses alpha 0x82 (130), lighter than the line's 200.
  EXPECT_EQ(line->GetBrush("PointSelBrush")->GetARGB(), 0x82123456u);

  // With an empty code the "(code)" part is left out of the first line, and the share 12.345
  // rounds to 12.35%.
  EXPECT_EQ(PieTooltipText("路演企业", "", "金额", "3.00亿元", 12.345), "路演企业\r\n金额：3.00亿元\r\n占比：12.35%");
}

}  // namespace
