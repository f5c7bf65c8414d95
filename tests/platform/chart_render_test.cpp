// Drawing a chart container to PNG: real pixels at the expected places.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/Chart.h"
#include "host/ChartRender.h"
#include "host/Controls.h"
#include "host/Window.h"

using namespace Quillon::UI;

namespace {

bool Near(uint32_t argb, uint32_t want, int tol = 24) {
  for (int s = 0; s < 24; s += 8) {
    int a = (argb >> s) & 0xFF, b = (want >> s) & 0xFF;
    if (std::abs(a - b) > tol) return false;
  }
  return true;
}

// Pixels in the rectangle that differ clearly from the background.
int Ink(const RenderedImage& img, int l, int t, int r, int b, uint32_t background) {
  int n = 0;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x)
      if (!Near(img.At(x, y), background, 40)) ++n;
  return n;
}

std::string TempPng(const char* name) { return "/tmp/verdan_" + std::to_string(getpid()) + "_" + name + ".png"; }

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ChartRenderAvailable()) GTEST_SKIP() << "built without cairo";
    RECT rc;
    rc.right = 400;
    rc.bottom = 300;
    ASSERT_TRUE(chart.Create(nullptr, rc));
  }
  void TearDown() override {
    for (const std::string& f : files) std::remove(f.c_str());
    Quillon::Host::MessageLoop::Instance().Reset();
  }
  // Saves the container and reads the file back.
  RenderedImage SaveAndLoad(const char* name) {
    std::string path = TempPng(name);
    files.push_back(path);
    EXPECT_TRUE(chart.SaveToFile(path));
    RenderedImage img;
    EXPECT_TRUE(LoadPngImage(path, img));
    return img;
  }
  ChartContainer chart;
  std::vector<std::string> files;
};

}  // namespace

TEST_F(RenderTest, BarsAreDrawnInTheirColourAtTheirPointAndHeight) {
  // Plot (40, 20)-(360, 260); four points of 80 pixels; Y from 0 to 100 over 240 pixels.
  chart.SetBorder(40, 20, 40, 40);
  IFramePainting* f = chart.CreateChartFramePaint(3, "CHART_FRAME_AVERAGE_WIDTH_BAR");
  f->SetAttribute("Frame_XPoint_Count", 4);
  f->SetAttribute("Frame_Y_High_Data", 100.0);
  f->SetAttribute("Frame_Y_Low_Data", 0.0);
  ChartDataArray<double> values;
  for (double v : {25.0, 50.0, 75.0, 100.0}) values.Add(v);
  IChartPainting* bars = f->CreateChartPaint(120, "市值", &values);
  UIPlusBrush* red = UIPlusBrush::Create(0xFFE02020);
  bars->SetAttribute("BarBrush", red);
  red->Release();

  RenderedImage img = SaveAndLoad("bars");
  ASSERT_EQ(img.width, 400);
  ASSERT_EQ(img.height, 300);
  const uint32_t kRed = 0xE02020;
  // Point 1 (value 50): centre x 160, top at y 140, bottom at the zero line y 260.
  EXPECT_TRUE(Near(img.At(160, 200), kRed));
  EXPECT_TRUE(Near(img.At(160, 145), kRed));
  EXPECT_FALSE(Near(img.At(160, 130), kRed));
  // Point 3 (value 100) reaches the top; point 0 (25) stops at y 200.
  EXPECT_TRUE(Near(img.At(320, 30), kRed));
  EXPECT_TRUE(Near(img.At(80, 210), kRed));
  EXPECT_FALSE(Near(img.At(80, 190), kRed));
  // Between the bars and outside the plot nothing is red.
  EXPECT_FALSE(Near(img.At(120, 250), kRed));
  EXPECT_FALSE(Near(img.At(20, 250), kRed));
  EXPECT_FALSE(Near(img.At(160, 280), kRed));
}

TEST_F(RenderTest, InvalidValuesAndHiddenSeriesAreNotDrawn) {
  chart.SetBorder(40, 20, 40, 40);
  IFramePainting* f = chart.CreateChartFramePaint(3, "F");
  f->SetAttribute("Frame_XPoint_Count", 2);
  f->SetAttribute("Frame_Y_High_Data", 10.0);
  f->SetAttribute("Frame_Y_Low_Data", 0.0);
  ChartDataArray<double> values;
  values.Add(-99999999.99999);
  values.Add(8.0);
  IChartPainting* bars = f->CreateChartPaint(120, "B", &values);
  bars->SetAttribute("InvalidValue", -99999999.99999);
  UIPlusBrush* blue = UIPlusBrush::Create(0xFF2040E0);
  bars->SetAttribute("BarBrush", blue);
  blue->Release();
  RenderedImage img = SaveAndLoad("invalid");
  EXPECT_FALSE(Near(img.At(120, 250), 0x2040E0));  // point 0: invalid
  EXPECT_TRUE(Near(img.At(280, 250), 0x2040E0));   // point 1
  bars->Show(FALSE);
  img = SaveAndLoad("hidden");
  EXPECT_FALSE(Near(img.At(280, 250), 0x2040E0));
}

TEST_F(RenderTest, SecondFrameLineUsesItsOwnRange) {
  chart.SetBorder(40, 20, 40, 40);
  IFramePainting* f = chart.CreateChartFramePaint(3, "F");
  f->SetAttribute("Frame_XPoint_Count", 4);
  f->SetAttribute("Frame_Y_High_Data", 1000.0);
  f->SetAttribute("Frame_Y_Low_Data", 0.0);
  IFramePainting* second = f->CreateSubFramePaint(3, "F");
  second->SetAttribute("Frame_Y_High_Data", 10.0);
  second->SetAttribute("Frame_Y_Low_Data", 0.0);
  ChartDataArray<double> ratio;
  for (int i = 0; i < 4; ++i) ratio.Add(5.0);  // the middle of the second axis: y 140
  IChartPainting* line = second->CreateChartPaint(5, "溢价率", &ratio);
  UIPlusPen* pen = UIPlusPen::Create(0xFF00A000, 3.0f);
  line->SetAttribute("LinePen", pen);
  pen->Release();
  RenderedImage img = SaveAndLoad("second");
  EXPECT_TRUE(Near(img.At(200, 140), 0x00A000, 40));
  EXPECT_FALSE(Near(img.At(200, 150), 0x00A000, 40));
  second->Show(FALSE);
  img = SaveAndLoad("second_hidden");
  EXPECT_FALSE(Near(img.At(200, 140), 0x00A000, 40));
}

// A line's value with no neighbour to join (a price chart over one report date, or a
// value between gaps) is drawn as a dot: it made no line and the chart looked empty.
TEST_F(RenderTest, LoneLineValueIsDrawnAsADot) {
  chart.SetBorder(40, 20, 40, 40);
  IFramePainting* f = chart.CreateChartFramePaint(3, "F");
  f->SetAttribute("Frame_XPoint_Count", 5);
  f->SetAttribute("Frame_Y_High_Data", 10.0);
  f->SetAttribute("Frame_Y_Low_Data", 0.0);
  ChartDataArray<double> values;
  for (double v : {-99999999.99999, 5.0, -99999999.99999, 2.0, 8.0}) values.Add(v);
  IChartPainting* line = f->CreateChartPaint(5, "营业收入", &values);
  line->SetAttribute("InvalidValue", -99999999.99999);
  UIPlusPen* pen = UIPlusPen::Create(0xFF00A000, 2.0f);
  line->SetAttribute("LinePen", pen);
  pen->Release();
  RenderedImage img = SaveAndLoad("lone");
  const int x = (int)f->XPosition(1), y = (int)f->YPosition(5.0);
  EXPECT_TRUE(Near(img.At(x, y), 0x00A000, 40)) << x << "," << y;
  EXPECT_TRUE(Near(img.At(x + 2, y), 0x00A000, 40));  // a dot, not a pixel
  EXPECT_TRUE(Near(img.At(x, y - 2), 0x00A000, 40));
  // The joined values keep their line and get no dots: beside the segment's end
  // point, off the line, nothing is drawn.
  const int x4 = (int)f->XPosition(4), y4 = (int)f->YPosition(8.0);
  EXPECT_TRUE(Near(img.At(x4 - 1, y4 + 1), 0x00A000, 60));
  EXPECT_FALSE(Near(img.At(x4 + 3, y4 + 4), 0x00A000, 60));
}

namespace {
class QuarterSplit : public IFrameSplitOperator {
 public:
  bool Split(IFramePainting* frame) override {
    for (int i = 0; i < frame->GetXPointCount(); ++i) {
      tagFrameSplitInfo info;
      info.position = i;
      info.color = 0x000000;
      info.text = "Q" + std::to_string(i + 1);
      frame->SetVerticalInfo(i, info);
    }
    frame->SetVerticalInfoCount(frame->GetXPointCount());
    return true;
  }
};
}  // namespace

TEST_F(RenderTest, AxisLabelsComeFromTheSplitOperator) {
  chart.SetBorder(40, 20, 40, 40);
  IFramePainting* f = chart.CreateChartFramePaint(3, "F");
  f->SetAttribute("Frame_XPoint_Count", 4);
  QuarterSplit split;
  f->SetXSplitOperator(&split);
  RenderStats stats;
  RenderedImage img;
  ASSERT_TRUE(RenderChartContainer(&chart, img, &stats));
  // Each label sits under its point: centres 80, 160, 240, 320, below y 260.
  for (int x : {80, 160, 240, 320}) EXPECT_GT(Ink(img, x - 15, 262, x + 15, 284, 0xFFFFFF), 10) << x;
  EXPECT_EQ(Ink(img, 100, 262, 140, 284, 0xFFFFFF), 0);
  EXPECT_EQ(stats.unknownGlyphs, 0);
}

TEST_F(RenderTest, ChineseTextIsDrawnWithRealGlyphs) {
  HWND h = chart.GetSafeHwnd();
  Control::ControlCreator creator(h);
  UIFont* font = UIFont::Create("微软雅黑", -18, 700);
  Control::SingleControl* title = creator.CreateStatic("CHART_EXTEND_STATIC", "行业市值倍数分析", 20, 20, 300, 30,
                                                       Control::CA_LEFT, font, 0x000000);
  font->Release();
  ASSERT_NE(title, nullptr);
  RenderStats stats;
  RenderedImage img;
  ASSERT_TRUE(RenderChartContainer(&chart, img, &stats));
  EXPECT_GT(Ink(img, 20, 20, 320, 50, 0xFFFFFF), 200);
  EXPECT_EQ(Ink(img, 20, 60, 320, 90, 0xFFFFFF), 0);
  EXPECT_GE(stats.textRuns, 1);
  EXPECT_EQ(stats.unknownGlyphs, 0) << "no installed font covers the Chinese text";

  // Another text of the same length draws other pixels (not placeholder boxes).
  RenderedImage other;
  title->SetWindowTextW("偿债能力盈利能力");
  ASSERT_TRUE(RenderChartContainer(&chart, other));
  int differ = 0;
  for (int y = 20; y < 50; ++y)
    for (int x = 20; x < 320; ++x) differ += img.At(x, y) != other.At(x, y);
  EXPECT_GT(differ, 100);
}

namespace {
class StockRows : public ChartData {
 public:
  int asked = 0;
  VirtualListItemBuffer* GetItem(int row, int col) override {
    ++asked;
    buffer.Empty();
    tagVirtualListItem item;
    item.text = col == 0 ? "60000" + std::to_string(row) + ".sh" : "浦发银行";
    if (col == 1) {
      item.flag = VLIF_TEXTCOLOR;
      item.textColor = 0xE08B23;  // blue-ish: red 35, green 139, blue 224
    }
    if (row == selectedRow) {  // as a navigation list marks its chosen row: white text, selection flag
      item.flag = VLIF_TEXTCOLOR | VLIF_SELECTED;
      item.textColor = 0xFFFFFF;
    }
    buffer.Add(item);
    return &buffer;
  }
  using ChartData::GetItem;
  VirtualListItemBuffer buffer;
  int selectedRow = -1;
};
}  // namespace

TEST_F(RenderTest, ListRowsComeFromTheDataSourceInTheirColours) {
  StockRows rows;
  IExtendPainting* list = chart.CreateChartExtendPaint(10082, "CHART_EXTEND_MULTILINE_LIST", &rows);
  list->SetAttribute("Chart_Extend_Top", 100);
  list->SetAttribute("CE_FL_Item_Height", 30);
  list->SetAttribute("V_List_Count", 3);
  list->SetColumn(0, "", 150);
  list->SetColumn(1, "", 200);
  RenderStats stats;
  RenderedImage img;
  ASSERT_TRUE(RenderChartContainer(&chart, img, &stats));
  EXPECT_EQ(stats.listCellsAsked, 6);
  EXPECT_EQ(rows.asked, 6);
  for (int r = 0; r < 3; ++r) {
    int top = 100 + r * 30;
    EXPECT_GT(Ink(img, 0, top + 4, 150, top + 26, 0xFFFFFF), 20) << r;
    // The name column is drawn in the item's colour.
    int blue = 0;
    for (int y = top + 4; y < top + 26; ++y)
      for (int x = 150; x < 350; ++x) blue += Near(img.At(x, y), 0x238BE0, 60);
    EXPECT_GT(blue, 10) << r;
  }
  EXPECT_EQ(Ink(img, 0, 195, 400, 300, 0xFFFFFF), 0);  // no fourth row

  // A row its data source marks selected is drawn on the selection colour, so its
  // white text can be read (it was white on white).
  rows.selectedRow = 1;
  ASSERT_TRUE(RenderChartContainer(&chart, img));
  const uint32_t selection = img.At(345, 135);
  EXPECT_FALSE(Near(selection, 0xFFFFFF, 60)) << std::hex << selection;
  EXPECT_GT(Ink(img, 0, 134, 350, 156, selection), 20);  // the white text on it
  int whiteInRow = 0;
  for (int y = 134; y < 156; ++y)
    for (int x = 0; x < 350; ++x) whiteInRow += Near(img.At(x, y), 0xFFFFFF, 40);
  EXPECT_GT(whiteInRow, 20);
  EXPECT_TRUE(Near(img.At(345, 105), 0xFFFFFF, 10));  // the other rows keep their background
}

TEST_F(RenderTest, SplashShowsTheTitleOverTheContainer) {
  chart.SetSplashTitle("下载数据 (50%)");
  RenderedImage off;
  ASSERT_TRUE(RenderChartContainer(&chart, off));
  EXPECT_EQ(Ink(off, 100, 120, 300, 180, 0xFFFFFF), 0);
  chart.EnableSplash(TRUE);
  RenderStats stats;
  RenderedImage on;
  ASSERT_TRUE(RenderChartContainer(&chart, on, &stats));
  EXPECT_GT(Ink(on, 100, 130, 300, 170, 0xFFFFFF), 50);
  EXPECT_EQ(stats.unknownGlyphs, 0);
}

TEST_F(RenderTest, PicturesComeFromImageFilesAndMissingFilesKeepTheirSlot) {
  // A picture made by the renderer itself: a 40 x 20 green block.
  ChartContainer source;
  RECT rc;
  rc.right = 40;
  rc.bottom = 20;
  ASSERT_TRUE(source.Create(nullptr, rc));
  source.SetBackgroundColor(0x00C000);
  std::string png = TempPng("green");
  files.push_back(png);
  ASSERT_TRUE(source.SaveToFile(png));

  ImageFileList* list = ImageFileList::Create();
  EXPECT_EQ(list->AddFile("/nonexistent/logonBG2.png"), 0);
  EXPECT_EQ(list->AddFile(png), 1);
  EXPECT_FALSE(list->IsLoaded(0));
  ASSERT_TRUE(list->IsLoaded(1));
  EXPECT_EQ(list->GetPicture(1)->width, 40);

  struct Placement {
    int32_t index, left, top, width, height, flag;
  };
  ChartDataArray<Placement> places;
  places.Add(Placement{0, 0, 0, 400, 300, 1});  // missing: draws nothing
  places.Add(Placement{1, 100, 50, 80, 40, 1});
  IExtendPainting* pics = chart.CreateChartExtendPaint(CHART_EXTEND_PICTURE_TYPE, "LOGON_IMAGE", &places);
  pics->SetAttribute("Chart_Extend_Ptr_ImageList", list);
  list->Release();
  RenderedImage img = SaveAndLoad("pictures");
  EXPECT_TRUE(Near(img.At(140, 70), 0x00C000));
  EXPECT_TRUE(Near(img.At(178, 88), 0x00C000));
  EXPECT_TRUE(Near(img.At(90, 70), 0xFFFFFF));
  EXPECT_TRUE(Near(img.At(190, 70), 0xFFFFFF));
}

TEST(ImageFileListTest, IconEntriesAreDecoded) {
  // A 2 x 2 icon with one 32-bit bitmap entry: red, green / blue, transparent.
  std::string ico;
  auto le16 = [&](int v) { ico += (char)(v & 0xFF), ico += (char)((v >> 8) & 0xFF); };
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) ico += (char)((v >> (8 * i)) & 0xFF);
  };
  le16(0);
  le16(1);
  le16(1);
  ico += (char)2, ico += (char)2, ico += (char)0, ico += (char)0;
  le16(1);
  le16(32);
  le32(40 + 16 + 8);
  le32(22);
  le32(40);  // BITMAPINFOHEADER
  le32(2);
  le32(4);
  le16(1);
  le16(32);
  for (int i = 0; i < 6; ++i) le32(0);
  // Bottom row first, BGRA.
  le32(0xFF0000FF);  // (0,1) blue
  le32(0x00000000);  // (1,1) transparent
  le32(0xFFFF0000);  // (0,0) red
  le32(0xFF00FF00);  // (1,0) green
  le32(0);           // AND mask rows
  le32(0);
  std::string path = TempPng("icon") + ".ico";
  std::ofstream(path, std::ios::binary) << ico;
  ImageFileList* list = ImageFileList::Create(16, 16, 33, 5, 10);
  ASSERT_EQ(list->AddFile(path), 0);
  ASSERT_TRUE(list->IsLoaded(0));
  const ImageFileList::Picture* p = list->GetPicture(0);
  ASSERT_EQ(p->width, 2);
  ASSERT_EQ(p->height, 2);
  EXPECT_EQ(p->pixels[0], 0xFFFF0000u);
  EXPECT_EQ(p->pixels[1], 0xFF00FF00u);
  EXPECT_EQ(p->pixels[2], 0xFF0000FFu);
  EXPECT_EQ(p->pixels[3], 0x00000000u);
  list->Release();
  std::remove(path.c_str());
}

TEST(ImageFileListTest, FilesMatchingAPatternAreAddedInNaturalOrder) {
  std::string dir = "/tmp/verdan_images_" + std::to_string(getpid());
  ASSERT_TRUE(std::filesystem::create_directories(dir));
  for (const char* n : {"TopM10.png", "TopM2.png", "TopM1.png", "STopM1.png", "TopM3.txt"})
    std::ofstream(dir + "/" + n) << "not a picture";
  ImageFileList* list = ImageFileList::Create();
  EXPECT_EQ(list->AddFiles(dir, "TopM*.png"), 3);
  EXPECT_EQ(list->GetPath(0), dir + "/TopM1.png");
  EXPECT_EQ(list->GetPath(1), dir + "/TopM2.png");
  EXPECT_EQ(list->GetPath(2), dir + "/TopM10.png");
  EXPECT_FALSE(list->IsLoaded(0));  // undecodable files keep an empty slot
  list->Release();
  std::filesystem::remove_all(dir);
}
