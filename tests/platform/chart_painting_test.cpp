// Chart container, paints and their typed attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "host/Chart.h"
#include "host/Window.h"

using namespace Quillon::UI;

namespace {

// Fixture: an 800x600 chart container created with no parent window. TearDown resets the message
// loop so windows do not carry over between tests.
class ChartContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RECT rc;
    rc.right = 800;
    rc.bottom = 600;
    ASSERT_TRUE(chart.Create(nullptr, rc));
  }
  void TearDown() override { Quillon::Host::MessageLoop::Instance().Reset(); }
  ChartContainer chart;
};

// A pen that reports its deletion.
class TrackedPen : public UIPen {
 public:
  // A solid 1-pixel pen that sets the flag when it is destroyed, so a test can see when its last
  // reference is gone. The flag must outlive the pen.
  explicit TrackedPen(bool* deleted) : UIPen(UIPEN_SOLID, 1, 0xFF000000), deleted_(deleted) {}
  ~TrackedPen() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

}  // namespace

// Each kind of attribute value, picked by the SetAttribute overload, comes back unchanged through
// its typed getter. The casts to COLORREF and void* select the colour and pointer overloads.
TEST_F(ChartContainerTest, AttributesRoundTripByKind) {
  IExtendPainting* e = chart.CreateChartExtendPaint(10082, "CHART_EXTEND_MULTILINE_LIST", nullptr);
  ASSERT_NE(e, nullptr);
  UIFont* font = UIFont::Create("微软雅黑", -13);
  UIPen* pen = UIPlusPen::Create(0xFF238BE0, 1.0f);
  UIBrush* brush = UIPlusBrush::Create(0xFFF6F6F6);
  ImageFileList* images = ImageFileList::Create(16, 16);
  ChartData table(166);
  int opaque = 0;

  EXPECT_TRUE(e->SetAttribute("V_List_Count", 42));
  EXPECT_TRUE(e->SetAttribute("Chart_Extend_Title_Color", (COLORREF)0xE08B23));
  EXPECT_TRUE(e->SetAttribute("CE_D_BUBBLE_X_MAX", 12.5));
  EXPECT_TRUE(e->SetAttribute("Chart_Extend_Text", "用户"));
  EXPECT_TRUE(e->SetAttribute("Chart_Extend_HFONT_Text", font));
  EXPECT_TRUE(e->SetAttribute("Chart_Extend_Pen_Border", pen));
  EXPECT_TRUE(e->SetAttribute("Chart_Extend_Brush_BG", brush));
  EXPECT_TRUE(e->SetAttribute("Chart_Extend_Ptr_ImageList", images));
  EXPECT_TRUE(e->SetAttribute("CE_SystemMenu_Data", &table));
  EXPECT_TRUE(e->SetAttribute("Chart_Extend_Edit_Search_Operation", (void*)&opaque));

  EXPECT_EQ(e->GetInt("V_List_Count"), 42);
  EXPECT_EQ(e->GetColor("Chart_Extend_Title_Color"), 0xE08B23u);
  EXPECT_DOUBLE_EQ(e->GetDouble("CE_D_BUBBLE_X_MAX"), 12.5);
  EXPECT_EQ(e->GetText("Chart_Extend_Text"), "用户");
  EXPECT_EQ(e->GetFont("Chart_Extend_HFONT_Text"), font);
  EXPECT_EQ(e->GetPen("Chart_Extend_Pen_Border"), pen);
  EXPECT_EQ(e->GetBrush("Chart_Extend_Brush_BG"), brush);
  EXPECT_EQ(e->GetImageList("Chart_Extend_Ptr_ImageList"), images);
  EXPECT_EQ(e->GetData("CE_SystemMenu_Data"), &table);
  EXPECT_EQ(e->GetPointer("Chart_Extend_Edit_Search_Operation"), &opaque);

  // Overwriting keeps one value per name.
  EXPECT_TRUE(e->SetAttribute("V_List_Count", (size_t)7));
  EXPECT_EQ(e->GetInt("V_List_Count"), 7);

  // These Release calls drop only the references the test got from Create. As the reference-count
  // test shows, a paint holding an object keeps its own reference.
  for (RefCountBase* o : std::vector<RefCountBase*>{font, pen, brush, images}) o->Release();
}

// Names the library knows have a fixed kind. A value of another kind is refused and the stored
// value stays as it was.
TEST_F(ChartContainerTest, KnownNamesRefuseValuesOfAnotherKind) {
  IFramePainting* f = chart.CreateChartFramePaint(3, "CHART_FRAME_AVERAGE_WIDTH_BAR");
  ASSERT_NE(f, nullptr);
  UIBrush* white = UIBrush::CreateSolid(0xFFFFFF);
  UIPen* pen = UIPen::Create(UIPEN_SOLID, 1, 0xECECEC);
  ASSERT_TRUE(f->SetAttribute("Frame_BG_Brush", white));
  ASSERT_TRUE(f->SetAttribute("Frame_Y_High_Data", 100.0));

  struct Case {
    const char* what;
    bool ok;
  };
  // Each SetAttribute runs while the array is initialised, in order, and its result is checked
  // afterwards.
  const Case cases[] = {
      {"colour for a brush", f->SetAttribute("Frame_BG_Brush", 0xFFFFFF)},
      {"pen for a brush", f->SetAttribute("Frame_BG_Brush", pen)},
      {"text for a double", f->SetAttribute("Frame_Y_High_Data", "100")},
      {"brush for a pen", f->SetAttribute("Frame_Border_Pen", white)},
      {"double for an int", f->SetAttribute("Frame_XPoint_Count", 3.5)},
      {"none for a double", f->SetAttribute("Frame_Y_High_Data", nullptr)},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.ok) << c.what;
  // Refused values leave the old ones in place.
  EXPECT_EQ(f->GetBrush("Frame_BG_Brush"), white);
  EXPECT_DOUBLE_EQ(f->GetDouble("Frame_Y_High_Data"), 100.0);
  EXPECT_FALSE(f->HasAttribute("Frame_Border_Pen"));
  EXPECT_FALSE(f->HasAttribute("Frame_XPoint_Count"));

  // An integer for a double attribute is a value, not a mistake.
  EXPECT_TRUE(f->SetAttribute("Frame_Y_Low_Data", -20));
  EXPECT_EQ(f->GetAttributeKind("Frame_Y_Low_Data"), AttributeKind::Double);
  EXPECT_DOUBLE_EQ(f->GetDouble("Frame_Y_Low_Data"), -20.0);
  // "none" for a pen is stored as a pen without object.
  EXPECT_TRUE(f->SetAttribute("Frame_Border_Pen", nullptr));
  EXPECT_EQ(f->GetAttributeKind("Frame_Border_Pen"), AttributeKind::Pen);
  EXPECT_EQ(f->GetPen("Frame_Border_Pen"), nullptr);
  white->Release();
  pen->Release();
}

TEST_F(ChartContainerTest, ReadsOfAnotherKindFail) {
  IExtendPainting* e = chart.CreateChartExtendPaint(10199, "INDEX_LABEL_LIST", nullptr);
  ASSERT_NE(e, nullptr);
  // Colour and int are both 32-bit integers and read as each other.
  ASSERT_TRUE(e->SetAttribute("Chart_Extend_Title_Color", 0x666666));
  unsigned color = 0;
  // Colour and int read as each other, so both the unsigned and the int read succeed.
  EXPECT_TRUE(e->GetAttribute("Chart_Extend_Title_Color", color));
  EXPECT_EQ(color, 0x666666u);
  int asInt = 0;
  EXPECT_TRUE(e->GetAttribute("Chart_Extend_Title_Color", asInt));

  // A name the library does not know takes any kind; reading it as another fails.
  ASSERT_TRUE(e->SetAttribute("MyOwnSetting", 2.5));
  int i = -1;
  std::string s = "unchanged";
  UIFont* font = nullptr;
  EXPECT_FALSE(e->GetAttribute("MyOwnSetting", i));
  EXPECT_FALSE(e->GetAttribute("MyOwnSetting", s));
  EXPECT_FALSE(e->GetAttribute("MyOwnSetting", font));
  EXPECT_EQ(i, -1);
  EXPECT_EQ(s, "unchanged");
  EXPECT_EQ(e->GetInt("MyOwnSetting", 9), 9);
  EXPECT_DOUBLE_EQ(e->GetNumber("MyOwnSetting"), 2.5);
  EXPECT_FALSE(e->GetAttribute("Missing", i));
}

// Reference trace for the pen: 1 after new; each paint adds one, giving 3; the test's Release
// leaves 2. Setting the same pen again on a keeps 2. Replacing it on a with another pen leaves 1,
// held by b. Removing b drops that last reference, and the destructor sets the flag.
TEST_F(ChartContainerTest, StoredDrawingObjectsAreReferencedUntilReplacedOrPaintGone) {
  bool deleted = false;
  UIPen* pen = new TrackedPen(&deleted);
  IExtendPainting* a = chart.CreateChartExtendPaint(10037, "CHART_EXTEND_SPLIT_LINE", nullptr);
  IExtendPainting* b = chart.CreateChartExtendPaint(10037, "CHART_EXTEND_SPLIT_LINE2", nullptr);
  ASSERT_TRUE(a->SetAttribute("Chart_Extend_Pen_Border", pen));
  ASSERT_TRUE(b->SetAttribute("Chart_Extend_Pen_Border", pen));
  EXPECT_EQ(pen->GetRefCount(), 3);
  pen->Release();  // the creator's reference
  EXPECT_FALSE(deleted);

  // Setting the same object again does not drop it.
  ASSERT_TRUE(a->SetAttribute("Chart_Extend_Pen_Border", pen));
  EXPECT_EQ(pen->GetRefCount(), 2);

  UIPen* other = UIPen::Create(UIPEN_SOLID, 1, 0);
  ASSERT_TRUE(a->SetAttribute("Chart_Extend_Pen_Border", other));
  other->Release();
  EXPECT_EQ(pen->GetRefCount(), 1);
  EXPECT_FALSE(deleted);

  ASSERT_TRUE(chart.RemovePaint(b));
  EXPECT_TRUE(deleted);
}

// Four threads each make 20000 AddRef/Release pairs. The count must end at 1 with the pen alive,
// and the final Release returns 0 and deletes it.
TEST(RefCountTest, ConcurrentAddRefReleaseKeepsCount) {
  bool deleted = false;
  UIPen* pen = new TrackedPen(&deleted);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([pen] {
      for (int i = 0; i < 20000; ++i) {
        pen->AddRef();
        pen->Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(pen->GetRefCount(), 1);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(pen->Release(), 0);
  EXPECT_TRUE(deleted);
}

// A container that was never created refuses paints, and so does a created one given kind 0 or -1.
// No paint is recorded for the refused calls.
TEST(ChartContainerCreateTest, PaintsNeedAWindowAndAPositiveKind) {
  ChartContainer unattached;
  EXPECT_EQ(unattached.CreateChartFramePaint(3, "F"), nullptr);
  EXPECT_EQ(unattached.CreateChartExtendPaint(10082, "L", nullptr), nullptr);

  ChartContainer chart;
  RECT rc;
  rc.right = 100;
  rc.bottom = 100;
  ASSERT_TRUE(chart.Create(nullptr, rc));
  EXPECT_EQ(chart.CreateChartFramePaint(0, "F"), nullptr);
  EXPECT_EQ(chart.CreateChartExtendPaint(-1, "L", nullptr), nullptr);
  EXPECT_TRUE(chart.GetPaints().empty());
  Quillon::Host::MessageLoop::Instance().Reset();
}

// A frame takes one sub frame: a second CreateSubFramePaint on main returns nullptr.
TEST_F(ChartContainerTest, PaintsAreEnumeratedAndFoundByName) {
  IFramePainting* main = chart.CreateChartFramePaint(3, "CHART_FRAME_AVERAGE_WIDTH_BAR");
  IFramePainting* second = main->CreateSubFramePaint(3, "CHART_FRAME_AVERAGE_WIDTH_BAR");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(main->CreateSubFramePaint(3, "again"), nullptr);
  ChartDataArray<double> values;
  IChartPainting* bars = main->CreateChartPaint(120, "市值", &values);
  IChartPainting* line = second->CreateChartPaint(5, "溢价率", &values);
  IExtendPainting* menu = chart.CreateChartExtendPaint(10201, "MENU_LIST", nullptr);

  std::vector<IPainting*> expect = {main, bars, second, line, menu};
  // In the enumeration order each frame is followed by its chart paints, then come extend paints.
  // bars is listed before second although it was created after it. FindPaint returns main for the
  // name it shares with second.
  EXPECT_EQ(chart.GetPaints(), expect);
  EXPECT_EQ(chart.FindPaint("MENU_LIST"), menu);
  EXPECT_EQ(chart.FindPaint("溢价率"), line);
  EXPECT_EQ(chart.FindPaint("CHART_FRAME_AVERAGE_WIDTH_BAR"), main);
  EXPECT_EQ(chart.FindPaint("nothing"), nullptr);

  EXPECT_TRUE(chart.RemovePaint(line));
  EXPECT_TRUE(chart.RemovePaint(menu));
  EXPECT_FALSE(chart.RemovePaint(menu));
  expect = {main, bars, second};
  EXPECT_EQ(chart.GetPaints(), expect);
}

namespace {
// Records which load step ran for which paint.
class RecordingResource : public IPaintingResource {
 public:
  std::vector<std::pair<char, IPainting*>> calls;
  int LoadSplashPaint(ISplashPainting* p) override { return Note('S', p); }
  int LoadChartPaint(IChartPainting* p) override { return Note('C', p); }
  int LoadExtendPaint(IExtendPainting* p) override { return Note('E', p); }
  // Clearing the frame's brush here lets the test show that the resource runs before the creator
  // receives the paint.
  int LoadFramePaint(IFramePainting* p) override {
    p->SetAttribute("Frame_BG_Brush", nullptr);
    return Note('F', p);
  }

 private:
  int Note(char k, IPainting* p) {
    calls.emplace_back(k, p);
    return 1;
  }
};
}  // namespace

// Setting the resource first loads the container's splash paint, whose type is 2. Every paint
// created afterwards, including sub frames, is loaded as it is created, in creation order.
TEST_F(ChartContainerTest, ResourceLoadsEveryPaintAsItIsCreated) {
  RecordingResource res;
  chart.SetPaintingResource(&res);
  IFramePainting* f = chart.CreateChartFramePaint(3, "F");
  IFramePainting* sub = f->CreateSubFramePaint(3, "F");
  IChartPainting* c = f->CreateChartPaint(120, "bars", nullptr);
  IExtendPainting* e = chart.CreateChartExtendPaint(10198, "SCROLLBAR_HORIZONTAL_OFFSET_STOCK", nullptr);
  std::vector<std::pair<char, IPainting*>> expect = {
      {'S', chart.GetSplashPaint()}, {'F', f}, {'F', sub}, {'C', c}, {'E', e}};
  EXPECT_EQ(res.calls, expect);
  EXPECT_EQ(chart.GetSplashPaint()->GetType(), 2);
  // What the resource set is on the paint when the creator gets it.
  EXPECT_EQ(f->GetAttributeKind("Frame_BG_Brush"), AttributeKind::Brush);
}

TEST_F(ChartContainerTest, ExtendPaintPositionsCountNegativeEdgesFromTheOppositeSide) {
  struct Case {
    int l, t, r, b;
    long left, top, right, bottom;
  };
  // Worked cases for the 800x600 client. A positive right or bottom is a width or height: 65+32
  // gives bottom 97. A negative one counts from the far edge, with -1 as the edge itself: -20
  // gives right 800-20+1=781, and bottom -10 gives 600-10+1=591. Zero for right and bottom means
  // the edge. In the last case right is 800-200+1=601, which is before left 700, so right is held
  // at 700 and the rectangle is empty.
  const Case cases[] = {
      {90, 65, -1, 32, 90, 65, 800, 97},   // width to the right edge, height 32
      {20, 14, -20, 38, 20, 14, 781, 52},  // right edge 20 pixels in (-1 is the edge)
      {0, 0, 0, 0, 0, 0, 800, 600},        // margins 0: the whole client
      {20, 379, -74, -10, 20, 379, 727, 591}, {192, 300, -74, 59, 192, 300, 727, 359},
      {700, 10, -200, 20, 700, 10, 700, 30},  // right before left: empty
  };
  IExtendPainting* e = chart.CreateChartExtendPaint(10199, "L", nullptr);
  for (const Case& c : cases) {
    e->SetAttribute("Chart_Extend_Left", c.l);
    e->SetAttribute("Chart_Extend_Top", c.t);
    e->SetAttribute("Chart_Extend_Right", c.r);
    e->SetAttribute("Chart_Extend_bottom", c.b);
    chart.RecalcLayout();
    RECT r = e->GetRect();
    EXPECT_EQ(r.left, c.left) << c.l << "," << c.t << "," << c.r << "," << c.b;
    EXPECT_EQ(r.top, c.top) << c.l << "," << c.t << "," << c.r << "," << c.b;
    EXPECT_EQ(r.right, c.right) << c.l << "," << c.t << "," << c.r << "," << c.b;
    EXPECT_EQ(r.bottom, c.bottom) << c.l << "," << c.t << "," << c.r << "," << c.b;
  }
}

TEST_F(ChartContainerTest, FramesFollowBorderAndWindowSize) {
  // SetBorder gives margins as left, top, right, bottom. main spans 192..726 by 200..541, and the
  // sub frame shares main's rectangle.
  chart.SetBorder(192, 200, 74, 59);
  IFramePainting* main = chart.CreateChartFramePaint(3, "main");
  IFramePainting* sub = main->CreateSubFramePaint(3, "second");
  chart.RecalcLayout();
  RECT r = main->GetRect();
  EXPECT_EQ(r.left, 192);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right, 800 - 74);
  EXPECT_EQ(r.bottom, 600 - 59);
  EXPECT_EQ(sub->GetRect().right, r.right);  // the second axis overlays the main frame

  // Moving the window sends WM_SIZE, which relays out the frames without a RecalcLayout call.
  MoveWindow(chart.GetSafeHwnd(), 0, 0, 1000, 700, TRUE);  // WM_SIZE reaches the container
  EXPECT_EQ(chart.GetWidth(), 1000);
  EXPECT_EQ(main->GetRect().right, 1000 - 74);
  EXPECT_EQ(main->GetRect().bottom, 700 - 59);

  // Two visible frames share the height; a hidden one takes no room.
  IFramePainting* lower = chart.CreateChartFramePaint(3, "lower");
  chart.RecalcLayout();
  EXPECT_EQ(main->GetRect().bottom, lower->GetRect().top);
  lower->Show(FALSE);
  chart.RecalcLayout();
  EXPECT_EQ(main->GetRect().bottom, 700 - 59);
}

namespace {
// Labels like the analysis pages: n = height / 40 intervals over the rounded range.
class CountingSplit : public IFrameSplitOperator {
 public:
  int calls = 0;
  int heightSeen = 0;
  // Records the height it was given, rounds the frame's range into n = height/40 intervals (at
  // least 1), writes the rounded range back, then sets n+1 labels from low to high.
  bool Split(IFramePainting* frame) override {
    ++calls;
    heightSeen = frame->GetFrameHeight();
    int n = std::max(heightSeen / 40, 1);
    double high = frame->GetDouble("Frame_Y_High_Data"), low = frame->GetDouble("Frame_Y_Low_Data");
    FrameSplitInteger(high, low, n);
    frame->SetAttribute("Frame_Y_High_Data", high);
    frame->SetAttribute("Frame_Y_Low_Data", low);
    for (int i = 0; i <= n; ++i) {
      tagFrameSplitInfo info;
      info.value = low + i * (high - low) / n;
      info.text = std::to_string((int)info.value);
      frame->SetHorizontalInfo(i, info);
    }
    frame->SetHorizontalInfoCount(n + 1);
    return true;
  }
};
}  // namespace

TEST_F(ChartContainerTest, SplitOperatorRunsOnLayoutAndMayRewriteTheRange) {
  // The bottom margin of 400 leaves a frame 200 pixels high, so n=5. Rounding 93..-7 over 5 steps
  // needs step 25: range -25..100, which covers both ends and puts zero on a line.
  chart.SetBorder(0, 0, 0, 400);  // frame 200 pixels high: 5 intervals
  IFramePainting* f = chart.CreateChartFramePaint(3, "main");
  CountingSplit split;
  f->SetYSplitOperator(&split);
  f->SetAttribute("Frame_Y_High_Data", 93.0);
  f->SetAttribute("Frame_Y_Low_Data", -7.0);
  chart.RecalcLayout();
  EXPECT_GE(split.calls, 1);
  EXPECT_EQ(split.heightSeen, 200);
  EXPECT_EQ(f->GetHorizontalInfoCount(), 6);
  EXPECT_DOUBLE_EQ(f->GetDouble("Frame_Y_High_Data"), 100.0);
  EXPECT_DOUBLE_EQ(f->GetDouble("Frame_Y_Low_Data"), -25.0);
  // The drawn range is the rewritten one: the top line at the frame's top.
  EXPECT_DOUBLE_EQ(f->YPosition(100.0), 0.0);
  EXPECT_DOUBLE_EQ(f->YPosition(-25.0), 200.0);
  // Laying out again keeps the rounded range.
  chart.RecalcLayout();
  EXPECT_DOUBLE_EQ(f->GetDouble("Frame_Y_High_Data"), 100.0);
  EXPECT_DOUBLE_EQ(f->GetDouble("Frame_Y_Low_Data"), -25.0);

  // Without an operator the frame labels itself.
  f->SetYSplitOperator(nullptr);
  f->SetHorizontalInfoCount(0);
  chart.RecalcLayout();
  EXPECT_EQ(f->GetHorizontalInfoCount(), 6);
  EXPECT_EQ(f->GetHorizontalInfo(0)->text, "-25.00");
  EXPECT_EQ(f->GetHorizontalInfo(5)->text, "100.00");
}

TEST(FrameSplitIntegerTest, RoundsToStepsThatCoverTheRangeWithZeroOnALine) {
  struct Case {
    double high, low;
    int n;
  };
  const Case cases[] = {{93, -7, 10}, {100, 0, 5}, {123456789, 0, 4}, {0.37, 0.02, 3},
                        {50, -10, 7}, {5, 5, 2},   {-3, -250, 6},     {1e-12, -1e-12, 1}};
  for (const Case& c : cases) {
    double high = c.high, low = c.low, step = 0;
    FrameSplitInteger(high, low, c.n, &step);
    SCOPED_TRACE(testing::Message() << c.high << " " << c.low << " n=" << c.n);
    // The tolerance scales with the step, so tiny ranges such as ±1e-12 are judged relative to
    // their own step.
    EXPECT_GE(high, std::max(c.high, c.low) - 1e-9 * step);
    EXPECT_LE(low, std::min(c.high, c.low) + 1e-9 * step);
    EXPECT_NEAR((high - low) / step, c.n, 1e-6);
    if (c.n >= 2 && low < 0 && high > 0) {
      double k = -low / step;  // zero is one of the lines
      EXPECT_NEAR(k, std::round(k), 1e-6);
    }
    // The step is 1, 2, 2.5 or 5 times a power of ten.
    double mant = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::fabs(mant - 1) < 1e-6 || std::fabs(mant - 2) < 1e-6 || std::fabs(mant - 2.5) < 1e-6 ||
                std::fabs(mant - 5) < 1e-6)
        << step;
  }
}

// The observer is called on every title change and every switch, even while the splash is off.
// That gives 1 title + 1 enable + 4x500 worker titles + 1 disable entries. The reader only ever
// sees a whole title, either the first one or a worker's.
TEST_F(ChartContainerTest, SplashStateIsSharedWithWorkerThreads) {
  std::vector<std::pair<bool, std::string>> seen;
  std::mutex m;
  chart.SetSplashObserver([&](bool on, const std::string& title) {
    std::lock_guard<std::mutex> lock(m);
    seen.emplace_back(on, title);
  });
  EXPECT_FALSE(chart.IsSplashEnabled());
  chart.SetSplashTitle("准备下载数据");
  chart.EnableSplash(TRUE);

  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < 500; ++i) chart.SetSplashTitle("下载数据 (" + std::to_string(w) + "%)");
    });
  for (int i = 0; i < 500; ++i) {
    std::string t = chart.GetSplashTitle();
    EXPECT_TRUE(t == "准备下载数据" || t.rfind("下载数据 (", 0) == 0) << t;
  }
  for (auto& t : workers) t.join();
  chart.EnableSplash(FALSE);

  EXPECT_FALSE(chart.IsSplashEnabled());
  // Taken to match the observer's own locking of seen, although the workers have already joined.
  std::lock_guard<std::mutex> lock(m);
  ASSERT_EQ(seen.size(), 2u + 4 * 500 + 1);
  EXPECT_EQ(seen[0], std::make_pair(false, std::string("准备下载数据")));
  EXPECT_EQ(seen[1], std::make_pair(true, std::string("准备下载数据")));
  EXPECT_FALSE(seen.back().first);
}

// The static listener hears every container's splash changes along with the container. Setting it
// to nullptr stops the calls, so chart's later EnableSplash is not heard. other was never given a
// title, so it is reported as "on:" with an empty title.
TEST_F(ChartContainerTest, SplashListenerHearsEveryContainer) {
  ChartContainer other;
  RECT rc;
  rc.right = 10;
  rc.bottom = 10;
  ASSERT_TRUE(other.Create(nullptr, rc));
  std::vector<std::pair<ChartContainer*, std::string>> heard;
  ChartContainer::SetSplashListener([&](ChartContainer* c, bool on, const std::string& title) {
    heard.emplace_back(c, (on ? "on:" : "off:") + title);
  });
  chart.SetSplashTitle("导出数据 (10%)");
  other.EnableSplash(TRUE);
  ChartContainer::SetSplashListener(nullptr);
  chart.EnableSplash(TRUE);
  std::vector<std::pair<ChartContainer*, std::string>> expect = {{&chart, "off:导出数据 (10%)"}, {&other, "on:"}};
  EXPECT_EQ(heard, expect);
}

// The switches and the tooltip's style and field are stored and read back as set. The method names
// are used as declared.
TEST_F(ChartContainerTest, ContainerSwitchesAndTooltipAreKept) {
  chart.EnableCapture(TRUE);
  chart.EnableDrawPicture(FALSE);
  chart.EnableCorssCursor(FALSE);
  chart.CloseSelectRect();
  EXPECT_TRUE(chart.IsCaptureEnabled());
  EXPECT_FALSE(chart.IsDrawPictureEnabled());
  EXPECT_FALSE(chart.IsCorssCursorEnabled());
  EXPECT_FALSE(chart.IsSelectRectEnabled());
  ChartTooltip* tip = chart.CreateTooltip(0x00020000);
  tip->SetField(21, 10);
  EXPECT_EQ(chart.GetTooltip()->GetField(21), 10);
  EXPECT_EQ(chart.GetTooltip()->GetStyle(), 0x00020000u);
}

namespace {
class PercentFormat : public IChangeStringFormat {
 public:
  // Declines index 1, so the caller keeps its default text there; other indexes become the series
  // name and the value as a whole percent.
  bool ChangeStringFormat(IChartPainting* chart, int index, double value, std::string& text) override {
    if (index == 1) return false;
    text = chart->GetName() + "：" + std::to_string((int)value) + "%";
    return true;
  }
};
}  // namespace

TEST_F(ChartContainerTest, TooltipTextComesFromTheSeriesFormatter) {
  IFramePainting* f = chart.CreateChartFramePaint(3, "main");
  ChartDataArray<double> values;
  values.Add(12.0);
  values.Add(3.25);
  IChartPainting* c = f->CreateChartPaint(120, "股息率", &values);
  // Without a formatter the tooltip shows the value with two decimals. An index past the data, as
  // with 2 here, gives an empty text.
  EXPECT_EQ(c->GetTooltipText(0), "12.00");
  PercentFormat fmt;
  c->SetStringFormat(&fmt);
  EXPECT_EQ(c->GetTooltipText(0), "股息率：12%");
  EXPECT_EQ(c->GetTooltipText(1), "3.25");  // the formatter declined
  EXPECT_EQ(c->GetTooltipText(2), "");
}

TEST_F(ChartContainerTest, HitTestFindsTheTopmostVisiblePaint) {
  chart.SetBorder(100, 100, 100, 100);
  IFramePainting* f = chart.CreateChartFramePaint(3, "main");
  IExtendPainting* e = chart.CreateChartExtendPaint(10201, "MENU_LIST", nullptr);
  e->SetAttribute("Chart_Extend_Left", 150);
  e->SetAttribute("Chart_Extend_Top", 150);
  e->SetAttribute("Chart_Extend_Right", 50);
  e->SetAttribute("Chart_Extend_bottom", 50);
  chart.RecalcLayout();
  POINT in, frameOnly, outside;
  in.x = 160;
  in.y = 160;
  frameOnly.x = 500;
  frameOnly.y = 300;
  outside.x = 10;
  outside.y = 10;
  EXPECT_EQ(chart.HitTest(in), e);
  EXPECT_EQ(chart.HitTest(frameOnly), f);
  EXPECT_EQ(chart.HitTest(outside), nullptr);
  e->Show(FALSE);
  EXPECT_EQ(chart.HitTest(in), f);
}
