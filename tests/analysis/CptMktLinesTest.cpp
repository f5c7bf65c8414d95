// The capital-market lines module: quadrant ranges, the quadrant page from the
// "/ehr-interface/API/Route" points of the sample services and its picture, and
// the comparison page on the company analysis store.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CptMktLines.h"
#include "host/ChartRender.h"
#include "host/Module.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "support/ImagePixels.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace CML = Quillon::ORB::VERDAN::DataAnalysisCptMktLines;
using Quillon::Host::MessageLoop;
using Quillon::UI::ChartDataArray;

namespace {

// The remaining fields of each item are zero-initialised; only x and y are set.
void Points(ChartDataArray<CML::tagQuadrantItem>& t, const std::vector<std::pair<double, double>>& xy) {
  for (const auto& p : xy) {
    CML::tagQuadrantItem q{};
    q.x = p.first;
    q.y = p.second;
    t.Add(q);
  }
}

TEST(QuadrantRangeTest, RangesOverAllSeriesWithEightIntegerYSteps) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> a, b;
    double xMin, xMax, yMin, yMax, step;
  };
  // Per the cases, x bounds are floored and ceiled, and equal bounds are widened by one. The Y
  // step is the span over 8, rounded up to a whole number of at least 1. For "two series": y from
  // -1 to 40.1 gives 41.1/8 = 5.14, rounded up to 6, so yMax = -1 + 8*6 = 47. X from -4.2 to 10.5
  // gives -5 to 11.
  const Case cases[] = {
      {"one series", {{1, 0}, {5, 16}, {3, 8}}, {}, 1, 5, 0, 16, 2},
      {"two series widen each other", {{2.5, 3.2}}, {{-4.2, 40.1}, {10.5, -1}}, -5, 11, -1, 47, 6},
      {"step rounded up to whole numbers", {{0, 0}, {1, 9}}, {}, 0, 1, 0, 16, 2},
      {"flat Y gets steps of 1", {{7, 5}, {9, 5}}, {}, 7, 9, 5, 13, 1},
      {"single point", {{3, 3}}, {}, 3, 4, 3, 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartDataArray<CML::tagQuadrantItem> a, b;
    Points(a, c.a);
    Points(b, c.b);
    CML::QuadrantRange r;
    ASSERT_TRUE(CML::ComputeQuadrantRange({&a, &b}, r));
    EXPECT_DOUBLE_EQ(r.xMin, c.xMin);
    EXPECT_DOUBLE_EQ(r.xMax, c.xMax);
    EXPECT_DOUBLE_EQ(r.yMin, c.yMin);
    EXPECT_DOUBLE_EQ(r.yMax, c.yMax);
    // Nine lines: yMin plus 0 through 8 steps, ending at yMax.
    ASSERT_EQ(r.yLines.size(), 9u);
    for (size_t i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(r.yLines[i], c.yMin + c.step * (double)i);
  }
  // A table whose items carry more than a point (a series' own fields after it):
  // only the point layout at the start of each item is read.
  struct LongerItem {
    CML::tagQuadrantItem point;
    char own[512];
  };
  ChartDataArray<LongerItem> longer;
  for (const auto& p : std::vector<std::pair<double, double>>{{-2, 1}, {6.5, 12}}) {
    LongerItem item{};
    item.point.x = p.first;
    item.point.y = p.second;
    // The trailing bytes are set to non-zero values, so reading them as points would give a
    // different range.
    std::memset(item.own, 0x7f, sizeof item.own);
    longer.Add(item);
  }
  CML::QuadrantRange wide;
  // Expected values: x from -2 to 6.5 is ceiled to 7; y spans 11, 11/8 = 1.375 rounds up to 2, so
  // yMax = 1 + 16 = 17.
  ASSERT_TRUE(CML::ComputeQuadrantRange({&longer}, wide));
  EXPECT_DOUBLE_EQ(wide.xMin, -2);
  EXPECT_DOUBLE_EQ(wide.xMax, 7);
  EXPECT_DOUBLE_EQ(wide.yMin, 1);
  EXPECT_DOUBLE_EQ(wide.yMax, 17);

  ChartDataArray<CML::tagQuadrantItem> empty;
  ChartDataArray<double> small;  // items too small to be points
  small.SetCount(3);
  CML::QuadrantRange r;
  // With no points, no usable item size and a null table, no range can be formed.
  EXPECT_FALSE(CML::ComputeQuadrantRange({&empty, &small, nullptr}, r));
}

const std::vector<std::pair<const char*, const char*>> kCompanies = {
    {"600519.sh", "贵州茅台"}, {"000858.sz", "五粮液"},   {"601318.sh", "中国平安"}, {"600036.sh", "招商银行"},
    {"000333.sz", "美的集团"}, {"000651.sz", "格力电器"}, {"600030.sh", "中信证券"}, {"601166.sh", "兴业银行"},
    {"000001.sz", "平安银行"}, {"600000.sh", "浦发银行"}, {"600276.sh", "恒瑞医药"}, {"002415.sz", "海康威视"},
};

// Unlike the other fixtures, the services are held by value and started here. The module is sized
// 1600x900 both by MoveWindow and by a direct OnSize, so its layout has that size before any data
// arrives.
class CptMktLinesTest : public verdan_test::HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ASSERT_TRUE(services_.Start({}));
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, 1600, 900, FALSE);
    module_ = dynamic_cast<CML::ORBDataAnalysis*>(Quillon::Host::CreateModule("_@Tutu_VRN_CMLDataAnalysis_", parent_));
    ASSERT_NE(module_, nullptr);
    module_->GetData()->SetApiBase(services_.BaseUrl());
    MoveWindow(module_->GetSafeHwnd(), 0, 0, 1600, 900, TRUE);
    module_->OnSize(0, 1600, 900);
  }
  void TearDown() override {
    if (module_) Quillon::Host::DestroyModule(module_);
    DestroyWindow(parent_);
    HostFixture::TearDown();
  }
  // block_ keeps the list alive after its raw pointer is posted. RunUntilIdle lets the message be
  // handled first, so the download and splash have started before the condition is polled.
  bool LoadBlock() {
    block_ = std::make_shared<HQ::StockList>();
    block_->SetName("样本");
    for (const auto& c : kCompanies) block_->AddStock(c.first, c.second);
    PostMessage(module_->GetSafeHwnd(), V::DataAnalysis::kMsgSetStockList, reinterpret_cast<WPARAM>(block_.get()), 0);
    MessageLoop::Instance().RunUntilIdle();
    return MessageLoop::Instance().RunUntil(
        [this] { return !module_->GetData()->IsDownloading() && !module_->GetChart()->IsSplashEnabled(); },
        std::chrono::seconds(30));
  }

  Quillon::Services::SampleServices services_;
  HWND parent_ = nullptr;
  CML::ORBDataAnalysis* module_ = nullptr;
  std::shared_ptr<HQ::StockList> block_;
};

TEST_F(CptMktLinesTest, QuadrantPageFromTheRoutePointsAndItsPicture) {
  EXPECT_EQ(module_->GetName(), "资本市场路线");
  ASSERT_EQ(module_->GetMenuCount(), 2);
  EXPECT_EQ(module_->GetMenuLabel(0), "募资退出轨迹");
  EXPECT_EQ(module_->GetMenuLabel(1), "募资分红对比");
  ASSERT_TRUE(module_->IsQuadrantPage());
  EXPECT_EQ(module_->GetChartTitle(), "行业募资及大机构退出轨迹图(深沪)");
  const auto& indexes = module_->GetData()->GetIndexes();
  ASSERT_EQ(indexes.size(), 1u);
  EXPECT_EQ(indexes[0]->caption, "募资及大机构退出轨迹");
  EXPECT_EQ(indexes[0]->api, "/ehr-interface/API/Route");
  EXPECT_EQ(indexes[0]->colour, 0xD59B13u);
  EXPECT_EQ(indexes[0]->chartType, 10200);
  EXPECT_TRUE(module_->GetMainFrame()->GetChartPaints().empty()) << "the quadrant is an extend paint";

  ASSERT_TRUE(LoadBlock());
  auto* quadrant = module_->GetQuadrant();
  ASSERT_NE(quadrant, nullptr);
  EXPECT_TRUE(quadrant->IsVisible());
  EXPECT_FALSE(module_->GetExtend("CHART_EXTEND_MULTILINE_LIST")->IsVisible());
  EXPECT_FALSE(module_->GetExtend("SCROLLBAR_HORIZONTAL_OFFSET_STOCK")->IsVisible());
  // The frame below the quadrant is hidden: it drew its row of company labels across
  // the middle of the plot.
  EXPECT_FALSE(module_->GetMainFrame()->IsVisible());
  int l = 0, t = 0, r = 0, b = 0;
  quadrant->GetAttribute("Chart_Extend_Left", l);
  quadrant->GetAttribute("Chart_Extend_Top", t);
  quadrant->GetAttribute("Chart_Extend_Right", r);
  quadrant->GetAttribute("Chart_Extend_bottom", b);
  EXPECT_EQ(std::vector<int>({l, t, r, b}), std::vector<int>({24, 120, -40, -1}));

  const auto& points = module_->GetQuadrantData();
  EXPECT_EQ(points.GetTypeSize(), 396u);
  // Between 8 and all 12 companies are expected to get a point.
  ASSERT_GE(points.GetCount(), 8) << "companies with a point (the services leave some out)";
  EXPECT_LE(points.GetCount(), (int)kCompanies.size());
  const CML::QuadrantRange& range = module_->GetQuadrantRange();
  // The bubble axis attributes must equal the range the module computed from its points.
  double attr[4] = {0, 0, 0, 0};
  quadrant->GetAttribute("CE_D_BUBBLE_X_MAX", attr[0]);
  quadrant->GetAttribute("CE_D_BUBBLE_X_MIN", attr[1]);
  quadrant->GetAttribute("CE_D_BUBBLE_Y_MAX", attr[2]);
  quadrant->GetAttribute("CE_D_BUBBLE_Y_MIN", attr[3]);
  EXPECT_DOUBLE_EQ(attr[0], range.xMax);
  EXPECT_DOUBLE_EQ(attr[1], range.xMin);
  EXPECT_DOUBLE_EQ(attr[2], range.yMax);
  EXPECT_DOUBLE_EQ(attr[3], range.yMin);
  for (int i = 0; i < points.GetCount(); ++i) {
    CML::tagQuadrantItem q;
    ASSERT_TRUE(points.GetItem(i, &q));
    const double x = q.x, y = q.y;  // the expectations take references: not to packed members
    EXPECT_GE(x, range.xMin);
    EXPECT_LE(x, range.xMax);
    EXPECT_GE(y, range.yMin);
    EXPECT_LE(y, range.yMax);
    EXPECT_NE(std::string(q.code), "");
  }

  // The rest needs the picture renderer, and the test is skipped when it is not built.
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "renderer not built";
  const std::string path = Home() + "quadrant.png";
  std::string error;
  ASSERT_TRUE(module_->SavePicture(path, &error)) << error;
  Quillon::UI::RenderedImage image;
  ASSERT_TRUE(Quillon::UI::LoadPngImage(path, image));
  ASSERT_EQ(image.width, 1600);
  ASSERT_EQ(image.height, 900);
  // The area counted starts just inside the quadrant's left and top offsets (24 and 120).
  EXPECT_GT(verdan_test::CountPixels(image, 25, 121, 1560, 898, verdan_test::NotWhite), 2000);
}

TEST_F(CptMktLinesTest, ComparisonPageUsesTheCompanyStore) {
  ASSERT_TRUE(LoadBlock());
  // Item 1 is the comparison page, which starts a new download, waited for below.
  module_->OnMenuItemSelected(1);
  ASSERT_TRUE(MessageLoop::Instance().RunUntil(
      [this] { return !module_->GetData()->IsDownloading() && !module_->GetChart()->IsSplashEnabled(); },
      std::chrono::seconds(30)));
  EXPECT_FALSE(module_->GetQuadrant()->IsVisible());
  // Leaving the quadrant page empties its point table.
  EXPECT_EQ(module_->GetQuadrantData().GetCount(), 0);
  const auto& indexes = module_->GetData()->GetIndexes();
  ASSERT_EQ(indexes.size(), 3u);
  EXPECT_EQ(indexes[0]->api, "/ehr-interface/API/MarketRoute");
  EXPECT_EQ(indexes[2]->name, "分红超募资比例");
  EXPECT_EQ(module_->GetMainFrame()->GetChartPaints().size(), 2u);
  // Every company got its cumulative funds raised, in 元 (the list shows 万元).
  auto data = module_->GetData();
  ASSERT_GT(data->GetRowCount(), 0);
  int valid = 0;
  for (int pos = 0; pos < data->GetRowCount(); ++pos) {
    auto cell = data->GetCell(pos, indexes[0]->column);
    // A row counts only if its cell exists, is valid and is positive.
    valid += cell && !cell->invalid && cell->value > 0;
  }
  EXPECT_EQ(valid, data->GetRowCount());
  EXPECT_TRUE(module_->GetMainFrame()->IsVisible());
}

TEST(MarketLinesStoreTest, ComparisonRepliesOfBothShapesGiveBarsInYuan) {
  struct Case {
    const char* what;
    const char* reply;
    const char* first;   // cell text of 600036.sh ("-": none)
    const char* second;  // cell text of 000001.sz
  } cases[] = {
      {"company analysis shape, 万元", R"({"symbol":["600036.sh","000001.sz"],"field":[12.5,null]})", "125000.00", "-"},
      {"route items by position", R"({"field":[{"x":2,"y":3,"amount":31000},{"x":1,"y":"7.5"}]})", "75000.00",
       "31000.00"},
      {"route items named by symbol", R"({"symbol":["000001.sz","600036.sh"],"field":[{"y":1},{"y":2}]})", "20000.00",
       "10000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto store = std::make_shared<CML::MarketLinesData>();
    store->AddRow("600036.sh", "招商银行");
    store->AddRow("000001.sz", "平安银行");
    auto raised = std::make_shared<V::DataAnalysis::VirtaulIndexData>(
        "累计总募资（万元）", 1, "/ehr-interface/API/MarketRoute", 0xBD814E, 120, 0, "累计总募资");
    store->AddIndex(raised);
    V::DataAnalysis::ReqeustDataQueue queue;
    // One index over two rows makes a single request.
    store->CreateRequests(queue);
    ASSERT_EQ(queue.size(), 1u);
    Json::Value reply;
    ASSERT_TRUE(Json::Reader().parse(c.reply, reply));
    ASSERT_TRUE(store->FillReply(reply, *queue[0]));
    // "-" stands for a missing cell, a null cell or an invalid one.
    auto text = [&](const char* code) {
      auto row = store->FindRow(code);
      auto it = row->cells.find(raised->column);
      return it == row->cells.end() || !it->second || it->second->invalid ? std::string("-") : it->second->text;
    };
    EXPECT_EQ(text("600036.sh"), c.first);
    EXPECT_EQ(text("000001.sz"), c.second);
  }
}

}  // namespace
