// What a reader sees on the analysis pages, checked on the rendered pictures of
// each page family against the sample services: labels in their series' colours,
// a missing value leaving its bar out, two axes on one zero row, captions clear
// of the labels at 1000 px, no placeholder colour, pie slices with their texts,
// X points named by company or period. Also the paint resource's attributes, the
// pie click and the competition request body.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AnalysisFormat.h"
#include "host/SysKit.h"
#include "analysis/CompetitionDataAnalysis.h"
#include "analysis/IPODataAnalysis.h"
#include "analysis/ORBDataAnalysis.h"
#include "analysis/ORBDataAnalysisResource.h"
#include "host/ChartRender.h"
#include "host/Controls.h"
#include "host/Module.h"
#include "host/Window.h"
#include "services/SampleServices.h"
#include "analysis/AnalysisPageWait.h"
#include "support/ImagePixels.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
namespace DA = Quillon::ORB::VERDAN::DataAnalysis;
using Quillon::Host::MessageLoop;
using Quillon::UI::RenderedImage;

namespace {

// Twelve codes, and Load takes the first n of them, never more than twelve.
const char* const kCodes[] = {"600519.sh", "000858.sz", "601318.sh", "600036.sh", "000333.sz", "000651.sz",
                              "600030.sh", "601166.sh", "000001.sz", "600000.sh", "600276.sh", "002415.sz"};

// A COLORREF keeps red in its low byte, so the red and blue bytes are swapped into opaque ARGB:
// RGB(0x12, 0x34, 0x56) becomes 0xFF123456.
uint32_t Argb(COLORREF c) { return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// c drawn with alpha a over white.
uint32_t OverWhite(COLORREF c, int a) {
  // This is alpha blending over white with rounding. Red 0x12 at alpha 200 gives (3600 + 14025 +
  // 127) / 255 = 69.
  auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
  return 0xFF000000u | (uint32_t)mix(c & 0xFF) << 16 | (uint32_t)mix((c >> 8) & 0xFF) << 8 |
         (uint32_t)mix(c >> 16 & 0xFF);
}
// Alpha is ignored, and each channel may differ by at most 3 to allow for antialiasing and
// blending round-off.
auto Near(uint32_t want) {
  return [want](uint32_t px) {
    return std::abs(verdan_test::Red(px) - verdan_test::Red(want)) <= 3 &&
           std::abs(verdan_test::Green(px) - verdan_test::Green(want)) <= 3 &&
           std::abs(verdan_test::Blue(px) - verdan_test::Blue(want)) <= 3;
  };
}
bool Overlap(const RECT& a, const RECT& b) {
  // The comparison is strict, so boxes that only touch at an edge do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class AnalysisPictureTest : public verdan_test::ServicesFixture {
 protected:
  void TearDown() override {
    // The module is destroyed before its parent window.
    if (module_) Quillon::Host::DestroyModule(module_);
    if (parent_) DestroyWindow(parent_);
    HostFixture::TearDown();
  }
  // The parent is a host window whose procedure ignores every message. The module is created by
  // its type name and pointed at the sample services. OnSize is called directly before idle
  // messages are pumped. It returns null when the created module is not an analysis page.
  DA::ORBDataAnalysis* Open(const char* type, int w, int h) {
    parent_ = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    MoveWindow(parent_, 0, 0, w, h, FALSE);
    module_ = dynamic_cast<DA::ORBDataAnalysis*>(Quillon::Host::CreateModule(type, parent_));
    if (!module_) return nullptr;
    module_->GetData()->SetApiBase(services_->BaseUrl());
    MoveWindow(module_->GetSafeHwnd(), 0, 0, w, h, TRUE);
    module_->OnSize(0, w, h);
    MessageLoop::Instance().RunUntilIdle();
    return module_;
  }
  bool Load(size_t n) {
    // A fresh block named "样本" replaces any earlier one, and the call returns once the download is
    // done and the splash is off.
    block_ = std::make_shared<HQ::StockList>();
    block_->SetName("样本");
    for (size_t i = 0; i < n && i < sizeof kCodes / sizeof kCodes[0]; ++i) block_->AddStock(kCodes[i], "");
    return verdan_test::PostBlockAndWait(module_, block_);
  }
  void Menu(const char* label) {
    // Every menu item with a matching label is selected. The page must then settle and report that
    // label as its current menu.
    for (int i = 0; i < module_->GetMenuCount(); ++i)
      if (module_->GetMenuLabel(i) == label) module_->OnMenuItemSelected(i);
    ASSERT_TRUE(verdan_test::WaitPageCompleted(module_));
    ASSERT_EQ(module_->GetCurrentMenu(), label);
  }
  RenderedImage Render() {
    // Layout is recalculated first so that the picture reflects the current size and data.
    module_->GetChart()->RecalcLayout();
    RenderedImage image;
    EXPECT_TRUE(Quillon::UI::RenderChartContainer(module_->GetChart(), image));
    return image;
  }
  // The series of the indicator named name.
  DA::ChartItemPtr Series(const char* name) {
    for (const auto& item : module_->GetCharts())
      if (item->index->name == name) return item;
    return nullptr;
  }

  HWND parent_ = nullptr;
  DA::ORBDataAnalysis* module_ = nullptr;
  std::shared_ptr<HQ::StockList> block_;
};

#define NEED_RENDERER() \
  if (!Quillon::UI::ChartRenderAvailable()) GTEST_SKIP() << "renderer not built"

TEST_F(AnalysisPictureTest, LabelsWearTheirSeriesColoursAndAMissingValueLeavesItsBarOut) {
  NEED_RENDERER();
  // At 1600 x 900 with nine companies every company gets its own X slot.
  ASSERT_NE(Open("_@Tutu_VRN_DataAnalysis_", 1600, 900), nullptr);
  ASSERT_TRUE(Load(9));
  DA::ChartItemPtr market = Series("市值");
  ASSERT_NE(market, nullptr);
  const COLORREF colour = market->index->colour;
  RenderedImage image = Render();

  // The selected label "市值（亿元）" is filled with the series colour...
  RECT labels = module_->GetExtend("INDEX_LABEL_LIST")->GetRect();
  EXPECT_GT(verdan_test::CountPixels(image, labels.left, labels.top, labels.right, labels.bottom, Near(Argb(colour))),
            300);
  // ...which its bars wear (alpha 200 over the white frame), in every slot.
  Quillon::UI::IFramePainting* frame = module_->GetMainFrame();
  RECT plot = frame->GetRect();
  // The plot is split into nine equal slots, and each bar is searched for in its slot's width
  // centred on the slot's X position.
  const double slot = (double)(plot.right - plot.left) / 9;
  auto barPixels = [&](const RenderedImage& im, int k) {
    int x = (int)(frame->XPosition(k) - slot / 2);
    return verdan_test::CountPixels(im, x, plot.top, (int)(x + slot), plot.bottom, Near(OverWhite(colour, 200)));
  };
  for (int k = 0; k < 9; ++k) EXPECT_GT(barPixels(image, k), 100) << k;

  // The third company's market value goes missing: its bar is not drawn (not a
  // bar of height 0 standing for a value 0), the others stay.
  auto cell = module_->GetData()->GetCell(2, market->index->column);
  ASSERT_NE(cell, nullptr);
  // Marking the cell invalid and redrawing stands in for a value missing from the reply.
  cell->invalid = 1;
  module_->UpdateChart(false);
  image = Render();
  EXPECT_EQ(barPixels(image, 2), 0);
  EXPECT_GT(barPixels(image, 1), 100);
  EXPECT_GT(barPixels(image, 3), 100);
  // Its list cell is empty, the others are in 亿元.
  EXPECT_EQ(module_->GetListData().GetItem(0, 3)->GetCount(), 1);
  EXPECT_TRUE((*module_->GetListData().GetItem(0, 3))[0].text.empty());
  std::string shown = (*module_->GetListData().GetItem(0, 1))[0].text;
  // The 亿元 caption divides by 1e8 and keeps two decimals, as FormatListValue does.
  EXPECT_EQ(shown, Quillon::Text::Format("%.02f", module_->GetData()->GetCellValue(0, market->index->column) / 1e8));
}

TEST_F(AnalysisPictureTest, PremiumPageDrawsBothZeroLinesOnOnePixelRow) {
  NEED_RENDERER();
  ASSERT_NE(Open("_@Tutu_VRN_DataAnalysis_", 1000, 700), nullptr);
  // Twelve companies bring in the second frame and more companies than points.
  ASSERT_TRUE(Load(12));
  ASSERT_TRUE(module_->GetSecondFrame()->IsVisible());
  RenderedImage image = Render();
  const double main0 = module_->GetMainFrame()->YPosition(0), second0 = module_->GetSecondFrame()->YPosition(0);
  // The two frames' zero positions must round to the same pixel row.
  EXPECT_EQ(std::lround(main0), std::lround(second0));
  // The line with "0" on the left carries "0%" on the right.
  Quillon::UI::IFramePainting* frame = module_->GetMainFrame();
  bool zero = false;
  for (int i = 0; i < frame->GetHorizontalInfoCount(); ++i)
    if (frame->GetHorizontalInfo(i)->text == "0") zero = frame->GetHorizontalInfo(i)->rightText == "0%";
  EXPECT_TRUE(zero);
  // The X points are the companies shown, by name.
  ASSERT_EQ(module_->GetXLabels().size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(module_->GetXLabels()[(size_t)k], module_->GetData()->GetRowName(k));
  EXPECT_EQ(frame->GetVerticalInfoCount(), 5);
  // The scroll bar is shown (12 companies, 5 points) and no placeholder colour is.
  EXPECT_TRUE(module_->GetExtend("SCROLLBAR_HORIZONTAL_OFFSET_STOCK")->IsVisible());
  // No pixel may show 0xFF00FFFF, the colour the paint resource gives the background brush of
  // extend kind 10198.
  EXPECT_EQ(verdan_test::CountPixels(image, 0, 0, image.width, image.height, Near(0xFF00FFFF)), 0);
}

TEST_F(AnalysisPictureTest, AbilityPageAt1000PixelsKeepsCaptionsOffTheLabelsAndShowsEveryLabel) {
  NEED_RENDERER();
  // The page is switched to 能力效率指标 before loading, so the load fetches that menu's data.
  ASSERT_NE(Open("_@Tutu_VRN_OperDataAnalysis_", 1000, 700), nullptr);
  Menu("能力效率指标");
  ASSERT_TRUE(Load(5));
  RenderedImage image = Render();
  std::vector<RECT> boxes;
  for (const char* name : {"PROFIT_LABEL_LIST", "GROWTH_LABEL_LIST", "PAY_LABEL_LIST", "OPERATION_LABEL_LIST"}) {
    SCOPED_TRACE(name);
    Quillon::UI::IExtendPainting* list = module_->GetExtend(name);
    ASSERT_TRUE(list->IsVisible());
    RECT r = list->GetRect();
    EXPECT_LE(r.right, 1000);
    boxes.push_back(r);
    // Every label of the list is drawn: its colour (fill or square) is inside.
    auto* table = static_cast<Quillon::UI::ChartDataArray<DA::tagAnalysisLabel>*>(list->GetChartData());
    // At least 30 pixels in each label's colour must lie inside its list's box.
    for (int k = 0; k < table->GetCount(); ++k)
      EXPECT_GE(verdan_test::CountPixels(image, r.left, r.top, r.right, r.bottom, Near(Argb((*table)[k].colour))), 30)
          << (*table)[k].caption;
  }
  // Visible static controls that have text (the captions) join the four list boxes, and no two
  // boxes may overlap.
  for (Quillon::UI::Control::SingleControl* c :
       Quillon::UI::Control::GetChildControls(module_->GetChart()->GetSafeHwnd()))
    if (c->IsWindowVisible() && c->GetKind() == Quillon::UI::Control::ControlKind::Static &&
        !c->GetWindowTextW().empty())
      boxes.push_back(c->GetRect());
  for (size_t a = 0; a < boxes.size(); ++a)
    for (size_t b = a + 1; b < boxes.size(); ++b)
      EXPECT_FALSE(Overlap(boxes[a], boxes[b]))
          << a << " overlaps " << b << ": " << boxes[a].left << "," << boxes[a].top << "," << boxes[a].right << ","
          << boxes[a].bottom << " / " << boxes[b].left << "," << boxes[b].top << "," << boxes[b].right << ","
          << boxes[b].bottom;
}

TEST_F(AnalysisPictureTest, SharePieCarriesItsSliceTextsAndAClickOpensTheSlicesCompany) {
  NEED_RENDERER();
  ASSERT_NE(Open("_@Tutu_VRN_OperDataAnalysis_", 1600, 900), nullptr);
  ASSERT_TRUE(Load(6));
  // With no menu selected the share page opens on 规模份额指标.
  ASSERT_EQ(module_->GetCurrentMenu(), "规模份额指标");
  DA::ChartItemPtr pie = Series("营业收入");
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(pie->paint->GetInt("PieDrawInfo", 0), 1);
  RenderedImage image = Render();
  // Slice texts: dark text pixels left and right of the pie, outside its circle.
  RECT r = module_->GetMainFrame()->GetRect();
  const int cx = (r.left + r.right) / 2;
  // A dark pixel has red below 120 and is not coloured, which picks text and leaves the coloured
  // slices out.
  auto dark = [](uint32_t px) { return verdan_test::Red(px) < 120 && !verdan_test::Coloured(px); };
  // The radius is taken as 0.4 of the frame's shorter side, so the searched strips lie outside the
  // circle.
  const int radius = (int)(std::min(r.right - r.left, r.bottom - r.top) * 0.4);
  EXPECT_GT(verdan_test::CountPixels(image, r.left, r.top, cx - radius, r.bottom, dark), 200);
  EXPECT_GT(verdan_test::CountPixels(image, cx + radius, r.top, r.right, r.bottom, dark), 200);

  // A click on slice 2 opens the background page of that slice's company.
  const std::string code = module_->GetData()->GetRowCode(2);
  module_->OnChartExtendClick(pie->paint, 2);
  EXPECT_TRUE(HasLineContaining("[ORBDataAnalysis::OpenCompanyPage]"));
  // %3D is the URL-encoded "=", so the logged page address carries symbol=<code> for slice 2's
  // company.
  EXPECT_TRUE(HasLineContaining("symbol%3D" + code)) << code;
}

TEST_F(AnalysisPictureTest, IPOPageNamesItsPointsByPeriod) {
  NEED_RENDERER();
  ASSERT_NE(Open("_@Tutu_VRN_IPODataAnalysis_", 1000, 700), nullptr);
  ASSERT_TRUE(Load(3));
  auto* ipo = dynamic_cast<V::IPODataAnalysis::ORBDataAnalysis*>(module_);
  ASSERT_NE(ipo, nullptr);
  const auto& periods = ipo->GetPeriods();
  ASSERT_FALSE(periods.empty());
  // At most five periods are shown as points, in the order GetPeriods gives them.
  const size_t shown = std::min<size_t>(periods.size(), 5);
  ASSERT_EQ(module_->GetXLabels().size(), shown);
  for (size_t k = 0; k < shown; ++k) EXPECT_EQ(module_->GetXLabels()[k], periods[k]);
  RenderedImage image = Render();
  EXPECT_EQ(verdan_test::CountPixels(image, 0, 0, image.width, image.height, Near(0xFF00FFFF)), 0);
}

// ---- the paint resource ----

TEST_F(AnalysisPictureTest, PaintResourceFillsEachPaintKind) {
  auto* resource = DA::ORBDataAnalysisResource::GetInstance();
  Quillon::UI::ChartContainer chart;
  HWND w = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  RECT rc{};
  rc.right = 400;
  rc.bottom = 300;
  ASSERT_TRUE(chart.Create(w, rc));
  chart.SetPaintingResource(resource);
  // A missing attribute would come back as 0x123456, which none of the expected values equal.
  auto color = [](Quillon::UI::IPainting* p, const char* name) { return p->GetColor(name, 0x123456); };

  Quillon::UI::ISplashPainting* splash = chart.GetSplashPaint();
  // Only a splash of type 2 is checked for colours.
  if (splash->GetType() == 2) {
    EXPECT_EQ(color(splash, "Chart_Splash_BG_Color1"), 0xFFFFFFu);
    EXPECT_EQ(color(splash, "Chart_Splash_Info_Color"), 0x333333u);
  }
  Quillon::UI::IFramePainting* frame = chart.CreateChartFramePaint(3, "CHART_FRAME_AVERAGE_WIDTH_BAR");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->GetPen("Frame_Border_Pen"), nullptr);
  EXPECT_EQ(frame->GetPen("Frame_Border_Pen")->GetARGB(), 0xFFECECECu);
  EXPECT_EQ(frame->GetDouble("CF_D_SplitInterval", 0), -1.0);
  Quillon::UI::ChartDataArray<double> values;
  Quillon::UI::IChartPainting* line = frame->CreateChartPaint(5, "line", &values);
  EXPECT_EQ(line->GetInt("LineEPointWidth", 0), 3);
  EXPECT_EQ(line->GetInt("PointRadius", 0), 6);
  EXPECT_EQ(frame->CreateChartPaint(120, "bars", &values)->GetInt("EanbleMouvemove", 0), 1);

  struct ExtendCase {
    int type;
    const char* imageList;  // the image list the kind takes
    int pictures;           // pictures it holds, all loaded from the installation
  } cases[] = {
      {10082, "Chart_Extend_Ref_Ptr_ImageList", 18}, {10082, "CE_L_ScrollbarH_ImageList", 9},
      {10082, "CE_L_ScrollbarV_ImageList", 9},       {10198, "Chart_Extend_Ptr_ImageList", 9},
      {10200, "Chart_Extend_Ptr_ImageList", 2},      {10205, "Chart_Extend_Ptr_ImageList", 2},
  };
  for (const ExtendCase& c : cases) {
    SCOPED_TRACE(c.type);
    Quillon::UI::IExtendPainting* e = chart.CreateChartExtendPaint(c.type, "extend", nullptr);
    ASSERT_NE(e, nullptr);
    Quillon::UI::ImageFileList* list = e->GetImageList(c.imageList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), c.pictures);
    for (int i = 0; i < c.pictures; ++i) EXPECT_TRUE(list->IsLoaded(i)) << list->GetPath(i);
    if (c.type == 10082) {
      EXPECT_EQ(color(e, "Chart_Extend_Title_Color"), 0x666666u);
      EXPECT_EQ(e->GetInt("CE_L_Row_Interval", 0), 10);
      EXPECT_NE(e->GetFont("Chart_Extend_HFONT_Text"), nullptr);
    }
    if (c.type == 10198) {
      ASSERT_NE(e->GetBrush("Chart_Extend_Brush_BG"), nullptr);
      EXPECT_EQ(e->GetBrush("Chart_Extend_Brush_BG")->GetARGB(), 0xFF00FFFFu);
    }
    if (c.type == 10200) {
      EXPECT_NE(e->GetFont("Chart_Extend_Title_Font3"), nullptr);
    }
  }
  Quillon::UI::IExtendPainting* split = chart.CreateChartExtendPaint(10037, "split", nullptr);
  ASSERT_NE(split->GetPen("Chart_Extend_Pen_Border"), nullptr);
  EXPECT_EQ(split->GetPen("Chart_Extend_Pen_Border")->GetARGB(), 0xFFECECECu);
  // A missing paint is refused with the library's error line.
  EXPECT_EQ(resource->LoadExtendPaint(nullptr), 0);
  EXPECT_TRUE(HasLine("pExtendPaint==NULL"));
  DestroyWindow(w);
}

// ---- the competition request ----

TEST_F(AnalysisPictureTest, CompetitionRequestCarriesTheCodesAndTheTypeNumber) {
  auto store = std::make_shared<V::CompetitionDataAnalysis::CompetitionData>();
  store->AddRow("600519.sh", "贵州茅台");
  // A code without a market suffix is still sent as it stands.
  store->AddRow("870123", "路演样本");
  for (const auto& t : V::CompetitionDataAnalysis::CompetitionTypes())
    store->AddIndex(std::make_shared<DA::VirtaulIndexData>(t.caption, t.selected,
                                                           V::CompetitionDataAnalysis::kCompetitionPath, t.colour, 120,
                                                           t.position, t.caption, t.caption, t.type));
  DA::ReqeustDataQueue queue;
  store->CreateRequests(queue);
  // Only one competition type is selected, so exactly one request is built.
  ASSERT_EQ(queue.size(), 1u);  // the one selected type
  EXPECT_EQ(queue[0]->path, "/ehr-interface/companalysis/info");
  Json::Value body;
  ASSERT_TRUE(Json::Reader().parse(queue[0]->BodyText(), body));
  Json::Value want;
  // The body lists the stock ids in row order and the selected type's number, 1.
  ASSERT_TRUE(Json::Reader().parse(R"({"stockids":["600519.sh","870123"],"type":1})", want));
  EXPECT_EQ(body, want);
}

}  // namespace
