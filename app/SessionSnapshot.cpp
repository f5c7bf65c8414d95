// The frame as one picture: every chart container of the frame panels and of the
// active document is drawn by the host renderer and placed at its window's place
// in the frame; the tab strip is drawn as a strip of the document titles. Tree
// controls and grids of a module are drawn at their places; windows that hold
// none of these (web views) show as a box with the module's name.
#include <algorithm>
#include <memory>

#include "analysis/ORBDataAnalysis.h"
#include "app/Session.h"
#include "frame/ORBFrameMenuCommon.h"
#include "frame/SubMDIClient.h"
#include "host/ChartRender.h"
#include "host/OutputFile.h"
#include "host/SysKit.h"
#include "report/ORBReportData.h"
#include "report/ORBReportMyIndex.h"

#ifdef VERDAN_APP_HAVE_CAIRO
#include <cairo.h>
#endif

namespace verdan_app {

namespace V = Quillon::ORB::VERDAN;
namespace UI = Quillon::UI;

namespace {

constexpr uint32_t kFrameBackground = 0xFFF4F5F7;
constexpr uint32_t kBoxBorder = 0xFFD0D4DA;

// A window's rectangle in frame coordinates: window rectangles are kept relative
// to the parent, so the parents' offsets are added up to the frame.
RECT RectOf(HWND h, HWND frame) {
  RECT r{};
  if (!h || !GetWindowRect(h, &r)) return r;
  for (HWND p = GetParent(h); p && p != frame; p = GetParent(p)) {
    RECT pr{};
    if (!GetWindowRect(p, &pr)) break;
    r.left += pr.left;
    r.right += pr.left;
    r.top += pr.top;
    r.bottom += pr.top;
  }
  return r;
}

void Blit(UI::RenderedImage& canvas, const UI::RenderedImage& part, const RECT& at) {
  for (int y = 0; y < part.height; ++y) {
    int cy = (int)at.top + y;
    if (cy < 0 || cy >= canvas.height) continue;
    for (int x = 0; x < part.width; ++x) {
      int cx = (int)at.left + x;
      if (cx < 0 || cx >= canvas.width) continue;
      canvas.pixels[(size_t)cy * (size_t)canvas.width + (size_t)cx] = part.At(x, y) | 0xFF000000u;
    }
  }
}

void Outline(UI::RenderedImage& canvas, const RECT& r) {
  auto put = [&](long x, long y) {
    if (x >= 0 && y >= 0 && x < canvas.width && y < canvas.height)
      canvas.pixels[(size_t)y * (size_t)canvas.width + (size_t)x] = kBoxBorder;
  };
  for (long x = r.left; x < r.right; ++x) put(x, r.top), put(x, r.bottom - 1);
  for (long y = r.top; y < r.bottom; ++y) put(r.left, y), put(r.right - 1, y);
}

// A strip of texts drawn as the renderer draws a menu list (the selected one marked).
bool DrawStrip(UI::RenderedImage& canvas, const RECT& at, const std::vector<std::string>& items, int selected) {
  if (at.right <= at.left || at.bottom <= at.top) return false;
  RECT rc{};
  rc.right = at.right - at.left;
  rc.bottom = at.bottom - at.top;
  UI::ChartContainer chart;
  if (!chart.Create(nullptr, rc)) return false;
  UI::ChartData texts(128);
  texts.SetCount((int)items.size());
  for (size_t i = 0; i < items.size(); ++i) texts.SetItemText((int)i, items[i], 127);
  UI::IExtendPainting* strip = chart.CreateChartExtendPaint(UI::CHART_EXTEND_MENU_LIST_TYPE, "Strip", &texts);
  if (!strip) return false;
  strip->SetAttribute("Chart_Extend_Left", 0);
  strip->SetAttribute("Chart_Extend_Top", 0);
  strip->SetAttribute("Chart_Extend_Right", -1);
  strip->SetAttribute("Chart_Extend_bottom", std::min<int>(32, (int)rc.bottom));
  strip->SetAttribute("CE_MenuList_SelMenuIndex", selected);
  chart.RecalcLayout();
  UI::RenderedImage image;
  if (!UI::RenderChartContainer(&chart, image)) return false;
  Blit(canvas, image, at);
  Outline(canvas, at);
  return true;
}

UI::ChartContainer* ChartOf(TavModule9* m) {
  if (auto* c = dynamic_cast<V::ORBFrameChartModule*>(m)) return c->GetChart();
  if (auto* r = dynamic_cast<V::ReportView::ORBReportData*>(m)) return &r->GetChart();
  if (auto* a = dynamic_cast<V::DataAnalysis::ORBDataAnalysis*>(m)) return a->GetChart();
  if (auto* p = dynamic_cast<V::ReportView::ReportMyIndex::ORBReportMyIndex*>(m)) return &p->GetChart();
  return nullptr;
}

// Draws the modules of a panel container at their places.
void DrawContainer(UI::RenderedImage& canvas, ORBPanelContainer* container, HWND frame) {
  if (!container || !IsWindowVisible(container->m_hWnd)) return;
  for (TavModule9* m : container->Modules()) {
    if (!m->GetSafeHwnd() || !IsWindowVisible(m->GetSafeHwnd())) continue;
    UI::ChartContainer* chart = ChartOf(m);
    UI::RenderedImage image;
    // Tree controls and grids of the module (the indicator and navigation trees).
    bool widgets = UI::RenderHostWindow(m->GetSafeHwnd(), image);
    if (widgets) Blit(canvas, image, RectOf(m->GetSafeHwnd(), frame));
    if (chart && chart->GetSafeHwnd() && UI::RenderChartContainer(chart, image)) {
      Blit(canvas, image, RectOf(chart->GetSafeHwnd(), frame));
    } else if (!widgets) {
      // A pane drawn by none of the above shows its title ("我的方案"), not its type.
      const std::string title = GetWindowText(m->GetSafeHwnd());
      DrawStrip(canvas, RectOf(m->GetSafeHwnd(), frame), {title.empty() ? m->GetModuleName() : title}, -1);
    }
  }
}

bool WritePng(const UI::RenderedImage& image, const std::string& path, std::string& error) {
#ifdef VERDAN_APP_HAVE_CAIRO
  std::vector<uint32_t> pixels = image.pixels;  // opaque, so already premultiplied
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_RGB24, image.width, image.height, image.width * 4);
  // Written beside the target and renamed over it only when it is missing or a
  // regular file.
  std::string why;
  if (!Quillon::Path::CheckReplaceable(path, why)) {
    cairo_surface_destroy(s);
    error = "cannot write " + path + ": " + why;
    return false;
  }
  std::string tmp = Quillon::Path::TemporaryBeside(path);
  cairo_status_t st = cairo_surface_write_to_png(s, tmp.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    std::remove(tmp.c_str());
    error = cairo_status_to_string(st);
    return false;
  }
  if (!Quillon::Path::ReplaceWith(tmp, path, why)) {
    error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
#else
  (void)image;
  (void)path;
  error = "this build draws no pictures (no cairo)";
  return false;
#endif
}

}  // namespace

bool SaveFrameSnapshot(TavMDIFrameWnd& frame, V::SubMDIClient& client, const std::string& path, std::string& error) {
  if (!UI::ChartRenderAvailable()) {
    error = "this build draws no pictures (no cairo)";
    return false;
  }
  RECT fr{};
  GetWindowRect(frame.m_hWnd, &fr);
  UI::RenderedImage canvas;
  canvas.width = (int)(fr.right - fr.left);
  canvas.height = (int)(fr.bottom - fr.top);
  if (canvas.width <= 0 || canvas.height <= 0) {
    error = "the frame has no size";
    return false;
  }
  canvas.pixels.assign((size_t)canvas.width * (size_t)canvas.height, kFrameBackground);

  for (auto slot : {V::SubMDIClient::kTop, V::SubMDIClient::kSearch, V::SubMDIClient::kLeft, V::SubMDIClient::kBottom})
    DrawContainer(canvas, client.GetPanel(slot), frame.m_hWnd);
  DrawContainer(canvas, client.GetRightPanel(), frame.m_hWnd);

  std::vector<std::string> titles;
  int active = -1;
  for (const auto& doc : frame.Documents()) {
    if (doc.get() == frame.GetActiveDocument()) active = (int)titles.size();
    titles.push_back(doc->m_strTitle);
  }
  DrawStrip(canvas, RectOf(client.m_hTabStrip, frame.m_hWnd), titles, active);
  if (TavMDIChildWnd* doc = frame.GetActiveDocument()) {
    if (doc->m_pContainer)
      DrawContainer(canvas, doc->m_pContainer, frame.m_hWnd);
    else
      DrawStrip(canvas, client.m_rcClient, {doc->m_strTitle}, 0);
  }
  return WritePng(canvas, path, error);
}

}  // namespace verdan_app
