// Draws a chart container into a picture with cairo and pango.
#include "host/ChartRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/ChartColor.h"
#include "chart/RenderWindow.h"
#include "chart/WidgetRegistry.h"
#include "host/Grid.h"
#include "host/TreeCtrl.h"
#include "host/Controls.h"
#include "host/FrameBottomIndex.h"
#include "host/OutputFile.h"
#include "host/SysKit.h"
#include "host/Window.h"

#ifdef VERDAN_HAVE_CAIRO
#include "chart/RenderPainter.h"
#include "chart/RenderParts.h"
#endif

namespace Quillon {
namespace UI {

#ifdef VERDAN_HAVE_CAIRO
namespace {

using namespace Render;

// Fallback series colours in ARGB, cycled by ordinal.
const uint32_t kSeriesPalette[] = {0xFF5B9BD5, 0xFFED7D31, 0xFFA5A5A5, 0xFFFFC000, 0xFF4472C4, 0xFF70AD47};

// Brightness from 0 to 255 of a COLORREF, with red in the low byte. DefaultTextColor picks light
// or dark text with it.
double Luminance(COLORREF c) { return 0.299 * (c & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * ((c >> 16) & 0xFF); }

// ---------------------------------------------------------------------------
// Frames and series
// ---------------------------------------------------------------------------

bool IsBarType(int t) { return t == 120 || t == 149; }
// Only these two types are drawn by DrawLine.
bool IsLineType(int t) { return t == 5 || t == 7; }

// A brush named brushName wins, then a pen named penName, then the palette by ordinal: ordinal 6
// wraps to the first palette colour.
uint32_t SeriesColor(const IChartPainting* c, const char* brushName, const char* penName, int ordinal) {
  if (const UIBrush* b = c->GetBrush(brushName)) return b->GetARGB();
  if (const UIPen* p = c->GetPen(penName)) return p->GetARGB();
  return kSeriesPalette[ordinal % (int)(sizeof kSeriesPalette / sizeof kSeriesPalette[0])];
}

// Each X slot, width / n, holds a group 60% of the slot wide, centred on XPosition(i) and split
// evenly among the bar series. A frame 600 wide with 10 points and 2 series gives slot 60, group
// 36 and bars 18 wide.
void DrawBars(Painter& p, IFramePainting* frame, const std::vector<IChartPainting*>& bars) {
  int n = frame->GetXPointCount();
  if (n <= 0 || bars.empty()) return;
  RECT r = frame->GetRect();
  double slot = (double)(r.right - r.left) / n;
  double group = slot * 0.6;
  double barW = std::max(group / bars.size(), 1.0);
  double high, low;
  frame->GetYRange(high, low);
  // The baseline is 0 when it lies in the Y range, else the nearer end: low 5 and high 10 give 5.
  double base = frame->YPosition(std::min(std::max(0.0, low), high));
  for (size_t j = 0; j < bars.size(); ++j) {
    IChartPainting* c = bars[j];
    uint32_t fill = SeriesColor(c, "BarBrush", "BarBorderPen", (int)j);
    const UIPen* border = c->GetPen("BarBorderPen");
    for (int i = 0; i < n; ++i) {
      double v;
      // Missing or invalid values leave an empty place in the group.
      if (!c->GetValue(i, v) || c->IsInvalidValue(v)) continue;
      double x = frame->XPosition(i) - group / 2 + j * barW;
      double y = frame->YPosition(std::min(std::max(v, low), high));
      double top = std::min(y, base), h = std::fabs(y - base);
      // At least one pixel high, so a value on the baseline still shows.
      if (h < 1) h = 1;
      p.FillRect(x, top, barW, h, fill);
      if (border && border->GetStyle() != UIPEN_NULL) {
        RECT br;
        br.left = (long)std::lround(x);
        br.top = (long)std::lround(top);
        br.right = (long)std::lround(x + barW);
        br.bottom = (long)std::lround(top + h);
        p.StrokePen(br, border);
      }
    }
  }
}

// Valid points are joined into runs; a missing or invalid value ends the current run. All runs are
// stroked at once, then lone points become dots and point markers are added.
void DrawLine(Painter& p, IFramePainting* frame, IChartPainting* c, int ordinal) {
  int n = frame->GetXPointCount();
  if (n <= 0) return;
  const UIPen* pen = c->GetPen("LinePen");
  uint32_t color = SeriesColor(c, "PointBrush", "LinePen", ordinal);
  // A LinePen's colour wins over the one SeriesColor chose.
  if (pen) color = pen->GetARGB();
  // At least one pixel wide, or two without a pen.
  double width = pen ? std::max(pen->GetWidth(), 1.0) : 2.0;
  cairo_t* cr = p.cr();
  p.SetARGB(color);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  bool open = false;
  std::vector<std::pair<double, double>> points;
  std::vector<size_t> runOf;       // per point: the run of joined valid points it belongs to
  std::vector<size_t> runLengths;  // per run: its number of points
  for (int i = 0; i < n; ++i) {
    double v;
    if (!c->GetValue(i, v) || c->IsInvalidValue(v)) {
      open = false;
      continue;
    }
    double x = frame->XPosition(i), y = frame->YPosition(v);
    if (open) {
      cairo_line_to(cr, x, y);
    } else {
      cairo_move_to(cr, x, y);
      // Each move starts a new run of length 0, which the point added just below raises to 1.
      runLengths.push_back(0);
    }
    open = true;
    points.emplace_back(x, y);
    runOf.push_back(runLengths.size() - 1);
    ++runLengths.back();
  }
  cairo_stroke(cr);
  // A value with no neighbour to join (the only date of a series, or one between
  // gaps) makes no line: it is drawn as a dot so that it is seen at all.
  for (size_t k = 0; k < points.size(); ++k)
    if (runLengths[runOf[k]] == 1) {
      // The dot's radius is 1.5 times the line width, at least 3: width 2 gives 3.
      cairo_arc(cr, points[k].first, points[k].second, std::max(width * 1.5, 3.0), 0, 2 * M_PI);
      cairo_fill(cr);
    }
  // PointRadius is a diameter: 6 puts a dot of radius 3 on every valid point, in PointBrush's
  // colour or the line's.
  int radius = c->GetInt("PointRadius", 0);
  if (radius > 0) {
    const UIBrush* pb = c->GetBrush("PointBrush");
    p.SetARGB(pb ? pb->GetARGB() : color);
    for (auto& pt : points) {
      cairo_arc(cr, pt.first, pt.second, radius / 2.0, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
}

// Texts of the slices beside the pie, each joined to its slice by a line; on
// each side the labels keep at least a line's height apart.
struct PieLabel {
  double angle;  // middle of the slice
  double y;      // where the text sits
  std::string text;
};

// A label whose angle has a non-negative cosine goes on the right, any other on the left. Each
// side is sorted by y, pushed down so neighbours are at least lineH apart, then pushed back up
// from the area's bottom.
void DrawPieLabels(Painter& p, const RECT& area, double cx, double cy, double radius, std::vector<PieLabel>& labels) {
  Painter::TextStyle st;
  st.pixels = 12;
  st.color = 0x555555;
  const double lineH = 17;
  for (int side = 0; side < 2; ++side) {
    std::vector<PieLabel*> col;
    for (PieLabel& l : labels)
      if ((std::cos(l.angle) >= 0) == (side == 0)) col.push_back(&l);
    std::sort(col.begin(), col.end(), [](const PieLabel* a, const PieLabel* b) { return a->y < b->y; });
    // Push down what overlaps, then back up what fell out of the area.
    for (size_t k = 1; k < col.size(); ++k) col[k]->y = std::max(col[k]->y, col[k - 1]->y + lineH);
    // From the bottom up, each label stays at least lineH above the next. With bottom 300 and
    // labels at 280 and 295, the limit is 291.5: the lower label moves to 291.5 and the upper to
    // 274.5.
    double limit = area.bottom - lineH / 2;
    for (size_t k = col.size(); k-- > 0;) {
      col[k]->y = std::min(col[k]->y, limit);
      limit = col[k]->y - lineH;
    }
    for (PieLabel* l : col) {
      // The leader runs from the slice's edge to a bend 14 px outside the radius at the label's
      // height. It then runs level to ex, which lies at least 22 px past the pie's side.
      const double ax = cx + std::cos(l->angle) * radius, ay = cy + std::sin(l->angle) * radius;
      const double bx = cx + std::cos(l->angle) * (radius + 14);
      const double ex = side == 0 ? std::max(bx, cx + radius + 10) + 12 : std::min(bx, cx - radius - 10) - 12;
      cairo_t* cr = p.cr();
      p.SetARGB(0xFF999999);
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, ax, ay);
      cairo_line_to(cr, bx, l->y);
      cairo_line_to(cr, ex, l->y);
      cairo_stroke(cr);
      const double w = p.TextWidth(l->text, st);
      st.align = side == 0 ? ALIGN_LEFT : ALIGN_RIGHT;
      // Right-side texts start 4 px after the leader's end; left-side texts end 4 px before it.
      const double tx = side == 0 ? ex + 4 : ex - 4 - w;
      p.Text(l->text, tx, l->y - lineH / 2, w + 1, lineH, st);
    }
  }
}

// Only valid positive values count toward the total and get slices. A total of zero draws nothing.
void DrawPie(Painter& p, IFramePainting* frame, IChartPainting* c) {
  ChartData* data = c->GetChartData();
  int n = data ? data->GetCount() : 0;
  double total = 0;
  for (int i = 0; i < n; ++i) {
    double v;
    if (c->GetValue(i, v) && !c->IsInvalidValue(v) && v > 0) total += v;
  }
  if (total <= 0) return;
  // Texts are drawn only when PieDrawInfo is 1 and each item is long enough to hold the text
  // field.
  const bool info = c->GetInt("PieDrawInfo", 0) == 1 && data->GetTypeSize() >= kPieItemTextOffset + kPieItemTextBytes;
  // The slices' texts first: the pie leaves room for the widest beside it.
  std::vector<std::string> texts((size_t)n);
  double widest = 0;
  Painter::TextStyle st;
  st.pixels = 12;
  for (int i = 0; info && i < n; ++i) {
    const unsigned char* item = static_cast<const unsigned char*>(data->GetIndexData(i));
    double share = 0;
    // The share is a double stored in the item, shown with one decimal and a percent sign after
    // the trimmed text.
    std::memcpy(&share, item + kPieItemShareOffset, sizeof share);
    const char* t = reinterpret_cast<const char*>(item + kPieItemTextOffset);
    std::string text(t, strnlen(t, kPieItemTextBytes));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    char pct[32];
    std::snprintf(pct, sizeof pct, "  %.1f%%", share);
    texts[(size_t)i] = text + pct;
    widest = std::max(widest, p.TextWidth(texts[(size_t)i], st));
  }
  RECT r = frame->GetRect();
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  double radius = std::min(r.right - r.left, r.bottom - r.top) * 0.4;
  // With texts, the radius shrinks to 85% and further until the widest text plus 40 fits on each
  // side, but never below 40% of the plain radius. A 400×300 frame gives 120; with the widest text
  // at 100, min(102, 60) = 60 and max(60, 48) = 60.
  if (info) radius = std::max(std::min(radius * 0.85, (r.right - r.left) / 2.0 - widest - 40), radius * 0.4);
  // Starts at twelve o'clock; with y growing downwards, increasing angles run clockwise.
  double angle = -M_PI / 2;
  cairo_t* cr = p.cr();
  std::vector<PieLabel> labels;
  for (int i = 0; i < n; ++i) {
    double v;
    if (!c->GetValue(i, v) || c->IsInvalidValue(v) || v <= 0) continue;
    double sweep = v / total * 2 * M_PI;
    char name[32];
    std::snprintf(name, sizeof name, "PieBG_%d", i);
    const UIBrush* b = c->GetBrush(name);
    // A brush named "PieBG_<index>" wins; otherwise the palette colour by index.
    p.SetARGB(b ? b->GetARGB() : kSeriesPalette[i % 6]);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, radius, angle, angle + sweep);
    cairo_close_path(cr);
    cairo_fill(cr);
    // A thin white edge keeps neighbouring slices of one colour apart.
    p.SetARGB(0xFFFFFFFF);
    cairo_set_line_width(cr, 1);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(angle) * radius, cy + std::sin(angle) * radius);
    cairo_stroke(cr);
    if (info) {
      const double mid = angle + sweep / 2;
      // The label starts at the slice's middle angle, just outside the radius.
      labels.push_back({mid, cy + std::sin(mid) * (radius + 14), texts[(size_t)i]});
    }
    angle += sweep;
  }
  if (!labels.empty()) DrawPieLabels(p, r, cx, cy, radius, labels);
}

// Type 149 goes to DrawRouteBars and the other bar type to DrawBars. Line series are numbered
// after all bar series, so their palette colours follow the bars'. Everything is clipped to the
// frame.
void DrawSeries(Painter& p, IFramePainting* frame) {
  std::vector<IChartPainting*> bars, routes;
  for (IChartPainting* c : frame->GetChartPaints()) {
    if (!c->IsVisible() || !IsBarType(c->GetType())) continue;
    (c->GetType() == 149 ? routes : bars).push_back(c);
  }
  cairo_save(p.cr());
  RECT r = frame->GetRect();
  cairo_rectangle(p.cr(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(p.cr());
  DrawBars(p, frame, bars);
  DrawRouteBars(p, frame, routes);
  int ordinal = (int)(bars.size() + routes.size());
  for (IChartPainting* c : frame->GetChartPaints()) {
    if (!c->IsVisible()) continue;
    if (IsLineType(c->GetType()))
      DrawLine(p, frame, c, ordinal++);
    else if (c->GetType() == 17)
      DrawPie(p, frame, c);
  }
  cairo_restore(p.cr());
}

// An empty rect draws nothing. The background brush and then the data background brush each fill
// the whole rect.
void DrawFrame(Painter& p, IFramePainting* frame) {
  RECT r = frame->GetRect();
  if (r.right <= r.left || r.bottom <= r.top) return;
  p.FillRectBrush(r, frame->GetBrush("Frame_BG_Brush"));
  p.FillRectBrush(r, frame->GetBrush("Frame_Data_BG_Brush"));
  // A pie has no value axes: a frame that shows one draws no split lines or axis texts.
  bool pie = false;
  for (IChartPainting* c : frame->GetChartPaints()) pie = pie || (c->IsVisible() && c->GetType() == 17);
  // Frame type 7 draws no axes either.
  bool axes = frame->GetType() != 7 && !pie;
  const UIPen* border = frame->GetPen("Frame_Border_Pen");
  uint32_t gridColor = border ? border->GetARGB() : 0xFFE6E6E6;
  Painter::TextStyle label;
  label.pixels = 12;
  if (axes) {
    for (int i = 0; i < frame->GetHorizontalInfoCount(); ++i) {
      const tagFrameSplitInfo* info = frame->GetHorizontalInfo(i);
      // Rounding and adding half a pixel puts a one-pixel line on a single pixel row instead of
      // across two.
      double y = std::round(frame->YPosition(info->value)) + 0.5;
      p.Line(r.left, y, r.right, y, gridColor, 1);
      label.color = info->color;
      label.align = ALIGN_RIGHT;
      // Left texts end 6 px before the frame, right-aligned in 114 px; right texts start 6 px
      // after it.
      p.Text(info->text, r.left - 120, y - 10, 114, 20, label);
      label.align = ALIGN_LEFT;
      p.Text(info->rightText, r.right + 6, y - 10, 120, 20, label);
    }
  }
  DrawSeries(p, frame);
  IFramePainting* sub = frame->GetSubFrame();
  // The visible sub-frame's series are drawn over the frame's, in the same rect.
  if (sub && sub->IsVisible()) DrawSeries(p, sub);
  if (axes) {
    // A frame that names Frame_Border_Pen but has no pen loaded gets no outline; only a frame
    // without the attribute gets the default grey one.
    if (border)
      p.StrokePen(r, border);
    else if (!frame->HasAttribute("Frame_Border_Pen"))
      p.StrokeRect(r, 0xFFCCCCCC, 1);
  }
}

// The X labels under a frame with axes, drawn after the extend paints so that a
// paint laid against the frame's bottom (a scroll bar) does not hide them. Labels
// that would overlap the previous one are left out.
void DrawXLabels(Painter& p, IFramePainting* frame) {
  RECT r = frame->GetRect();
  if (r.right <= r.left || r.bottom <= r.top || frame->GetType() == 7) return;
  for (IChartPainting* c : frame->GetChartPaints())
    if (c->IsVisible() && c->GetType() == 17) return;
  Painter::TextStyle label;
  label.pixels = 12;
  label.align = ALIGN_CENTER;
  double lastRight = -1e9;
  for (int i = 0; i < frame->GetVerticalInfoCount(); ++i) {
    const tagFrameSplitInfo* info = frame->GetVerticalInfo(i);
    double x = frame->XPosition(info->position);
    double w = p.TextWidth(info->text, label);
    // A label that would start within 4 px of the last drawn label's end is skipped, and lastRight
    // moves only when a label is drawn. After a label ending at 100, one 20 wide centred at 110
    // starts at 100 and is skipped.
    if (x - w / 2 < lastRight + 4) continue;
    label.color = info->color;
    p.Text(info->text, x - w / 2 - 2, r.bottom + 4, w + 4, 18, label);
    lastRight = x + w / 2;
  }
}

// ---------------------------------------------------------------------------
// Extend paints
// ---------------------------------------------------------------------------

Painter::TextStyle ExtendTextStyle(const IExtendPainting* e, const char* fontName, COLORREF color) {
  Painter::TextStyle st;
  st.font = e->GetFont(fontName);
  if (!st.font) st.font = e->GetFont("Chart_Extend_HFONT_Text");
  st.pixels = 13;
  st.color = color;
  return st;
}

COLORREF DefaultTextColor(const ChartContainer* c) {
  // A background darker than 100 gets white text, any other dark grey.
  return Luminance(c->GetBackgroundColor()) < 100 ? 0xFFFFFF : 0x333333;
}

}  // namespace

// The places of a list's header, number column and columns (what the drawing and
// the pointer's hit test share).
ListGeometry ListGeometryOf(const IExtendPainting* e) {
  // A header exists when any caption is non-empty, and each '\r' adds a header line. With
  // rowHeight 20 and 3 lines, the header is 60 high, or max(20, 45) = 45 when
  // CE_B_Fix_Header_Height is set.
  ListGeometry g;
  RECT r = e->GetRect();
  g.rowHeight = e->GetRowHeight();
  int cols = e->GetColumnCount();
  bool header = false;
  int headerLines = 1;
  for (int c = 0; c < cols; ++c) {
    g.widths.push_back(e->GetColumnWidth(c));
    std::string cap = e->GetColumnCaption(c);
    if (!cap.empty()) header = true;
    headerLines = std::max(headerLines, 1 + (int)std::count(cap.begin(), cap.end(), '\r'));
  }
  // With no columns, the whole paint is one column.
  if (cols == 0) g.widths.push_back((int)(r.right - r.left));
  if (header && g.rowHeight > 0) {
    double hh = g.rowHeight * (headerLines > 1 && !e->GetInt("CE_B_Fix_Header_Height", 0) ? headerLines : 1);
    if (headerLines > 1) hh = std::max(hh, g.rowHeight * 1.0 * headerLines * 0.75);
    g.headerHeight = hh;
  }
  // A 40 px number column when CE_B_ExtendList_SIndex is non-zero.
  g.numberWidth = e->GetInt("CE_B_ExtendList_SIndex", 0) != 0 ? 40 : 0;
  return g;
}

namespace {

// Picture index of list drawn stretched into (x, y, w, h); false when the slot is
// empty.
bool DrawImage(Painter& p, ImageFileList* list, int index, double x, double y, double w, double h) {
  // The picture's pixels back a cairo surface directly, with a stride of width * 4, so they must
  // stay alive until the surface is destroyed here.
  const ImageFileList::Picture* pic = list ? list->GetPicture(index) : nullptr;
  if (!pic || pic->pixels.empty() || w <= 0 || h <= 0) return false;
  cairo_surface_t* s = cairo_image_surface_create_for_data((unsigned char*)pic->pixels.data(), CAIRO_FORMAT_ARGB32,
                                                           pic->width, pic->height, pic->width * 4);
  cairo_save(p.cr());
  cairo_rectangle(p.cr(), x, y, w, h);
  cairo_clip(p.cr());
  cairo_translate(p.cr(), x, y);
  // The scale stretches the whole picture onto w × h.
  cairo_scale(p.cr(), w / pic->width, h / pic->height);
  cairo_set_source_surface(p.cr(), s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(p.cr()), CAIRO_FILTER_GOOD);
  // Stretched edges repeat their last pixels instead of fading out.
  cairo_pattern_set_extend(cairo_get_source(p.cr()), CAIRO_EXTEND_PAD);
  cairo_paint(p.cr());
  cairo_restore(p.cr());
  cairo_surface_destroy(s);
  return true;
}

// A bar of three pictures (first, first + 1, first + 2: begin cap, middle, end cap)
// across (x, y, w, h); the caps keep their width. False when a picture is missing.
bool DrawImageBar(Painter& p, ImageFileList* list, int first, double x, double y, double w, double h) {
  const ImageFileList::Picture* begin = list->GetPicture(first);
  const ImageFileList::Picture* end = list->GetPicture(first + 2);
  if (!begin || !end || !list->IsLoaded(first + 1) || begin->pixels.empty() || end->pixels.empty()) return false;
  // Each cap keeps its own width but takes at most half the bar, and the middle stretches over the
  // rest. A bar 100 wide with 8 px caps puts the middle at x + 8, 84 wide; when the caps fill the
  // bar, the middle is skipped.
  const double capA = std::min<double>(begin->width, w / 2), capB = std::min<double>(end->width, w / 2);
  return DrawImage(p, list, first, x, y, capA, h) && DrawImage(p, list, first + 2, x + w - capB, y, capB, h) &&
         (w - capA - capB <= 0 || DrawImage(p, list, first + 1, x + capA, y, w - capA - capB, h));
}

// Draws the header, then the visible rows GetVisibleRows reports, all clipped to the paint. A row
// height of zero or less draws nothing.
void DrawList(Painter& p, IExtendPainting* e, RenderStats* stats) {
  RECT r = e->GetRect();
  const ListGeometry g = ListGeometryOf(e);
  int rowH = g.rowHeight;
  if (rowH <= 0) return;
  const std::vector<int>& widths = g.widths;
  int cols = (int)widths.size();
  bool header = g.headerHeight > 0;
  bool numbers = g.numberWidth > 0;
  int numberW = g.numberWidth;
  COLORREF textColor = e->GetColor("Chart_Extend_Text_Color", 0x333333);
  const UIPen* lines = e->GetPen("Chart_Extend_HPEN_Border");
  uint32_t lineColor = lines ? lines->GetARGB() : 0xFFECECEC;

  cairo_save(p.cr());
  cairo_rectangle(p.cr(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(p.cr());
  double y = r.top;
  if (header) {
    double hh = g.headerHeight;
    p.FillRect(r.left, y, r.right - r.left, hh, ColorRefToARGB(e->GetColor("CE_BG_Header_BG", 0xF5F5F5)));
    Painter::TextStyle st =
        ExtendTextStyle(e, "Chart_Extend_HFONT_TITLE", e->GetColor("Chart_Extend_Title_Color", 0x333333));
    st.bold = true;
    double x = r.left + numberW;
    for (int c = 0; c < cols; ++c) {
      std::string cap = e->GetColumnCaption(c);
      std::replace(cap.begin(), cap.end(), '\r', '\n');
      p.Text(cap, x + 6, y, widths[(size_t)c] - 12, hh, st);
      x += widths[(size_t)c];
    }
    p.Line(r.left, y + hh - 0.5, r.right, y + hh - 0.5, lineColor, 1);
    y += hh;
  }
  int first = 0, count = 0;
  e->GetVisibleRows(first, count);
  // The selected row comes from CE_L_Select_Index, falling back to CE_L_Click_Select_Row; -1 means
  // none.
  int selected = e->GetInt("CE_L_Select_Index", e->GetInt("CE_L_Click_Select_Row", -1));
  COLORREF bg1 = e->GetColor("CE_BG_Item_Bg_Color1", 0xFFFFFF), bg2 = e->GetColor("CE_BG_Item_Bg_color2", 0xFFFFFF);
  const UIBrush* selBrush = e->GetBrush("Chart_Extend_BG_Sel_GDIBrush");
  ImageFileList* icons = e->GetImageList("Chart_Extend_Ref_Ptr_ImageList");
  // One vector of pieces per column, refilled for each row.
  std::vector<std::vector<tagVirtualListItem>> cells((size_t)std::max(cols, 0));
  std::vector<bool> filled(cells.size());
  for (int k = 0; k < count; ++k) {
    int row = first + k;
    bool flaggedSelected = false;
    for (int c = 0; c < cols; ++c) {
      if (stats) stats->listCellsAsked++;
      filled[(size_t)c] = e->GetListCell(row, c, cells[(size_t)c]);
      if (filled[(size_t)c])
        for (const tagVirtualListItem& it : cells[(size_t)c]) flaggedSelected |= (it.flag & VLIF_SELECTED) != 0;
    }
    uint32_t bg = ColorRefToARGB(k % 2 ? bg2 : bg1);
    // The selected-index colour is applied first so that a row flagged selected in its cell data
    // overrides it.
    if (row == selected) bg = selBrush ? selBrush->GetARGB() : 0xFFEBEBEB;
    if (flaggedSelected) bg = selBrush ? selBrush->GetARGB() : 0xFF2F7FD1;
    p.FillRect(r.left, y, r.right - r.left, rowH, bg);
    double x = r.left;
    Painter::TextStyle st = ExtendTextStyle(e, "Chart_Extend_HFONT_Text", textColor);
    if (numbers) {
      st.align = ALIGN_CENTER;
      // The number shown is GetListRowNumber's, not the row index.
      p.Text(std::to_string(e->GetListRowNumber(row)), x, y, numberW, rowH, st);
      st.align = ALIGN_LEFT;
      x += numberW;
    }
    for (int c = 0; c < cols; ++c) {
      double cx = x + 6;
      // The first column starts with the row's icon (the number the data source
      // gives) when the list has icons and shows no row numbers.
      if (c == 0 && icons && !numbers) {
        const int icon = e->GetListRowNumber(row);
        const double size = std::min(16.0, rowH - 2.0);
        if (icon >= 0 && DrawImage(p, icons, icon, cx, y + (rowH - size) / 2, size, size)) cx += size + 6;
      }
      if (filled[(size_t)c]) {
        for (const tagVirtualListItem& it : cells[(size_t)c]) {
          Painter::TextStyle is = st;
          if (it.flag & VLIF_TEXTCOLOR) is.color = it.textColor;
          is.underline = (it.flag & VLIF_UNDERLINE) != 0;
          is.bold = (it.flag & VLIF_BOLD) != 0;
          // Each piece gets what is left before the column's 6 px right margin; pieces follow each
          // other 4 px apart and stop when no room is left.
          double room = x + widths[(size_t)c] - 6 - cx;
          if (room <= 0) break;
          cx += p.Text(it.text, cx, y, room, rowH, is) + 4;
        }
      }
      x += widths[(size_t)c];
      // A line on each column's right edge when CE_B_Column_Spitline is set.
      if (e->GetInt("CE_B_Column_Spitline", 0)) p.Line(x - 0.5, y, x - 0.5, y + rowH, lineColor, 1);
    }
    p.Line(r.left, y + rowH - 0.5, r.right, y + rowH - 0.5, lineColor, 1);
    y += rowH;
  }
  cairo_restore(p.cr());
}

// The cells of items side by side: each as wide as its text plus 24 pixels, 4 apart,
// as many as start inside the paint.
std::vector<RECT> HorizontalItemCells(Painter& p, const IExtendPainting* e) {
  // HitExtendItem measures the same cells, so clicks match what is drawn. Text widths of 40 and 60
  // from left 0 give cells 0-64 and 68-152; the last cell is clipped to the right edge.
  std::vector<RECT> cells;
  ChartData* data = e->GetChartData();
  if (!data) return cells;
  RECT r = e->GetRect();
  double x = r.left;
  for (int i = 0; i < data->GetCount() && x < r.right; ++i) {
    Painter::TextStyle st = ExtendTextStyle(e, "Chart_Extend_Title_Font", 0);
    double w = p.TextWidth(data->GetItemText(i), st) + 24;
    RECT cell;
    cell.left = (long)x;
    cell.top = r.top;
    cell.right = (long)std::min<double>(x + w, r.right);
    cell.bottom = r.bottom;
    cells.push_back(cell);
    x += w + 4;
  }
  return cells;
}

// Items of the table side by side (menus, label lists).
void DrawHorizontalItems(Painter& p, IExtendPainting* e, const char* selName, COLORREF defaultText) {
  ChartData* data = e->GetChartData();
  if (!data) return;
  // selName names the attribute holding the selected index. The selected text colour prefers
  // Title_Color, then Text_Color2, then the normal colour.
  int selected = e->GetInt(selName, -1);
  COLORREF text = e->GetColor("Chart_Extend_Text_Color", defaultText);
  COLORREF selText = e->GetColor("Chart_Extend_Title_Color", e->GetColor("Chart_Extend_Text_Color2", text));
  const UIBrush* selBrush = e->GetBrush("Chart_Extend_Brush_Selected");
  const UIPen* selPen = e->GetPen("Chart_Extend_Pen_Selected_Border");
  std::vector<RECT> cells = HorizontalItemCells(p, e);
  for (int i = 0; i < (int)cells.size(); ++i) {
    std::string label = data->GetItemText(i);
    Painter::TextStyle st = ExtendTextStyle(e, "Chart_Extend_Title_Font", i == selected ? selText : text);
    const RECT& cell = cells[(size_t)i];
    if (i == selected) {
      if (selBrush) p.FillRectBrush(cell, selBrush);
      if (selPen) p.StrokePen(cell, selPen);
    }
    st.align = ALIGN_CENTER;
    p.Text(label, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, st);
  }
}

// Label list whose items carry their state (tagLabelListItem): side by side, each
// a box; a selected label is filled with its colour and written in its text
// colour, the others are written in grey with a square of their colour in front,
// so that each label tells which series it draws. A label that does not fit in
// the rest of the row is not drawn.
void DrawLabelList(Painter& p, IExtendPainting* e) {
  ChartData* data = e->GetChartData();
  RECT r = e->GetRect();
  Painter::TextStyle st = ExtendTextStyle(e, "Chart_Extend_Title_Font", 0x666666);
  // The box is at most 24 px high and centred vertically in the paint.
  const double boxH = std::min<double>(r.bottom - r.top, 24), top = r.top + (r.bottom - r.top - boxH) / 2;
  const double pad = 8, swatch = 8, gap = 8;
  double x = r.left;
  // Items may be longer than the label layout they begin with (a page's own fields
  // follow it): only that leading part is read.
  const unsigned char* items = data->GetBuffer();
  if (!items || data->GetTypeSize() < sizeof(tagLabelListItem)) return;
  for (int i = 0; i < data->GetCount(); ++i) {
    tagLabelListItem item;
    std::memcpy(&item, items + static_cast<size_t>(i) * data->GetTypeSize(), sizeof item);
    // The copy is zero-terminated, so a full text buffer stops within the item.
    item.text[sizeof item.text - 1] = 0;
    const std::string text = item.text;
    const bool selected = item.selected != 0, enabled = item.enabled != 0;
    // An unselected label also makes room for its 8 px colour square and a 5 px gap.
    const double w = pad + (selected ? 0 : swatch + 5) + p.TextWidth(text, st) + pad;
    if (x + w > r.right) break;
    RECT box;
    box.left = (long)std::lround(x);
    box.top = (long)std::lround(top);
    box.right = (long)std::lround(x + w);
    box.bottom = (long)std::lround(top + boxH);
    const uint32_t color = ColorRefToARGB(item.color);
    Painter::TextStyle ts = st;
    double tx = x + pad;
    if (selected && enabled) {
      p.FillRect(box, color);
      // Text in the label's colour would vanish on its own fill, so it turns white.
      ts.color = item.textColor != item.color ? item.textColor : 0xFFFFFF;
    } else {
      // A disabled label gets a paler border, a grey square and paler text.
      p.StrokeRect(box, enabled ? 0xFFD9D9D9 : 0xFFEBEBEB, 1);
      p.FillRect(tx, top + (boxH - swatch) / 2, swatch, swatch, enabled ? color : 0xFFD9D9D9);
      tx += swatch + 5;
      ts.color = enabled ? 0x666666 : 0xBBBBBB;
    }
    p.Text(text, tx, box.top, x + w - pad - tx + 1, boxH, ts);
    x += w + gap;
  }
}

// Items of the table one per row (the frame's left list and plain tables).
void DrawVerticalItems(Painter& p, IExtendPainting* e, COLORREF defaultText) {
  ChartData* data = e->GetChartData();
  if (!data) return;
  RECT r = e->GetRect();
  // The row height defaults to 28, the same default HitExtendItem uses to find the clicked item.
  int rowH = e->GetInt("CE_FL_Item_Height", 0);
  if (rowH <= 0) rowH = 28;
  int selected = e->GetInt("CE_L_Select_Index", -1);
  Painter::TextStyle st =
      ExtendTextStyle(e, "Chart_Extend_HFONT_Text", e->GetColor("Chart_Extend_Text_Color", defaultText));
  double y = r.top;
  for (int i = 0; i < data->GetCount() && y < r.bottom; ++i) {
    if (i == selected) {
      const UIBrush* sb = e->GetBrush("Chart_Extend_Brush_Selected");
      p.FillRect(r.left, y, r.right - r.left, rowH, sb ? sb->GetARGB() : 0xFFEBEBEB);
    }
    p.Text(data->GetItemText(i), r.left + 12, y, r.right - r.left - 24, rowH, st);
    y += rowH;
  }
}

// The frame's bottom strip: each index's name, price, change and ratio side by
// side, the values red when the change is up, green when it is down.
void DrawFrameBottomIndexes(Painter& p, IExtendPainting* e, COLORREF defaultText) {
  ChartData* data = e->GetChartData();
  if (!data || data->GetTypeSize() < sizeof(tagFrameBottomIndex)) return;
  RECT r = e->GetRect();
  Painter::TextStyle name =
      ExtendTextStyle(e, "Chart_Extend_HFONT_Text", e->GetColor("Chart_Extend_Text_Color", defaultText));
  double x = r.left + 12;
  const double h = r.bottom - r.top;
  for (int i = 0; i < data->GetCount() && x < r.right; ++i) {
    tagFrameBottomIndex item;
    std::memcpy(&item, data->GetIndexData(i), sizeof item);
    auto text = [](const char* s, size_t n) { return std::string(s, strnlen(s, n)); };
    const std::string change = text(item.change, sizeof item.change);
    Painter::TextStyle value = name;
    // The change, read as a number, picks the value colour. These are COLORREFs with red in the
    // low byte, so 0x1D1DE0 is red.
    const double moved = std::atof(change.c_str());
    if (moved > 0)
      value.color = 0x1D1DE0;
    else if (moved < 0)
      value.color = 0x229922;
    // Each text advances x by its drawn width plus 8; the values stop at the right edge, and
    // indexes are set 24 px apart.
    x += p.Text(text(item.name, sizeof item.name), x, r.top, r.right - x, h, name) + 8;
    for (const std::string& v : {text(item.price, sizeof item.price), change, text(item.ratio, sizeof item.ratio)}) {
      if (x >= r.right) break;
      x += p.Text(v, x, r.top, r.right - x, h, value) + 8;
    }
    x += 24;
  }
}

// The horizontal scroll bar. With its image list ("Chart_Extend_Ptr_ImageList":
// track 0-2, thumb 3-5, hovered thumb 6-8) the track pictures cover the whole
// paint, brush included; without it a plain track and thumb are drawn.
void DrawScrollbar(Painter& p, IExtendPainting* e) {
  RECT r = e->GetRect();
  double w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return;
  // maxPos is at least 1 and pos is clamped to 0..maxPos-1. The thumb is w / maxPos wide, at least
  // 24, and slides over w - thumb: w 200, maxPos 5 and pos 2 give a 40 px thumb at left + 80.
  int maxPos = std::max(e->GetInt("Chart_Extend_Scrollbar_Max_Pos", 0), 1);
  int pos = std::min(std::max(e->GetInt("Chart_Extend_Scrollbar_Pos", 0), 0), maxPos - 1);
  double thumb = std::max(w / maxPos, 24.0);
  double tx = r.left + (maxPos > 1 ? (w - thumb) * pos / (maxPos - 1) : 0);
  ImageFileList* images = e->GetImageList("Chart_Extend_Ptr_ImageList");
  // The image track needs at least six pictures and the hover thumb nine. If a thumb picture is
  // missing, the plain track and thumb are drawn over the image track.
  if (images && images->GetCount() >= 6 && DrawImageBar(p, images, 0, r.left, r.top, w, h)) {
    const int hovered = e->GetInt("Chart_Extend_Scrollbar_Hover", 0) != 0 && images->GetCount() >= 9 ? 6 : 3;
    if (DrawImageBar(p, images, hovered, tx, r.top, thumb, h)) return;
  }
  double trackH = std::min(h, 12.0), ty = r.top + (h - trackH) / 2;
  p.FillRect(r.left, ty, w, trackH, 0xFFF0F0F0);
  p.FillRect(tx, ty, thumb, trackH, 0xFFC0C0C0);
}

void DrawPictures(Painter& p, IExtendPainting* e) {
  ImageFileList* list = e->GetImageList("Chart_Extend_Ptr_ImageList");
  ChartData* data = e->GetChartData();
  // Each item starts with five int32 values: picture index, x and y from the paint's top-left,
  // width and height. Missing pictures and sizes of zero or less are skipped.
  if (!list || !data || data->GetTypeSize() < 5 * sizeof(int32_t)) return;
  RECT r = e->GetRect();
  for (int i = 0; i < data->GetCount(); ++i) {
    int32_t v[5];
    std::memcpy(v, data->GetIndexData(i), sizeof v);
    const ImageFileList::Picture* pic = list->GetPicture(v[0]);
    if (!pic || pic->pixels.empty() || v[3] <= 0 || v[4] <= 0) continue;
    cairo_surface_t* s = cairo_image_surface_create_for_data((unsigned char*)pic->pixels.data(), CAIRO_FORMAT_ARGB32,
                                                             pic->width, pic->height, pic->width * 4);
    cairo_save(p.cr());
    cairo_translate(p.cr(), r.left + v[1], r.top + v[2]);
    cairo_scale(p.cr(), (double)v[3] / pic->width, (double)v[4] / pic->height);
    cairo_set_source_surface(p.cr(), s, 0, 0);
    cairo_paint(p.cr());
    cairo_restore(p.cr());
    cairo_surface_destroy(s);
  }
}

void DrawExtend(Painter& p, ChartContainer* c, IExtendPainting* e, RenderStats* stats) {
  RECT r = e->GetRect();
  if (r.right <= r.left || r.bottom <= r.top) return;
  // A split line gets no background brush; it is filled entirely with its border pen's colour and
  // returns before the caption and border.
  if (e->GetType() != CHART_EXTEND_SPLIT_LINE_TYPE) p.FillRectBrush(r, e->GetBrush("Chart_Extend_Brush_BG"));
  COLORREF text = DefaultTextColor(c);
  switch (e->GetType()) {
    case CHART_EXTEND_SPLIT_LINE_TYPE: {
      const UIPen* pen = e->GetPen("Chart_Extend_Pen_Border");
      p.FillRect(r, pen ? pen->GetARGB() : 0xFFECECEC);
      return;
    }
    case CHART_EXTEND_SCROLLBAR_TYPE:
      DrawScrollbar(p, e);
      break;
    case CHART_EXTEND_MENU_LIST_TYPE:
      DrawHorizontalItems(p, e, "CE_MenuList_SelMenuIndex", text);
      break;
    case CHART_EXTEND_FRAME_MENU_TYPE:
      DrawHorizontalItems(p, e, "CE_Sel_MainMenu_Index", text);
      break;
    case CHART_EXTEND_LABEL_LIST_TYPE:
      // Items large enough for the tagLabelListItem layout are drawn as label boxes; smaller items
      // are drawn as plain texts side by side.
      if (e->GetChartData() && e->GetChartData()->GetTypeSize() >= kLabelListItemSize)
        DrawLabelList(p, e);
      else
        DrawHorizontalItems(p, e, "CE_LabelList_Selected", text);
      break;
    case CHART_EXTEND_PICTURE_TYPE:
      DrawPictures(p, e);
      break;
    case CHART_EXTEND_FRAME_BOTTOM_TYPE:
      DrawFrameBottomIndexes(p, e, text);
      break;
    case CHART_EXTEND_QUADRANT_TYPE:
      DrawQuadrant(p, e);
      break;
    default:
      // Lists come first; any other extend with data draws its items one per row.
      if (e->IsList())
        DrawList(p, e, stats);
      else if (e->GetChartData())
        DrawVerticalItems(p, e, text);
      break;
  }
  std::string caption = e->GetText("Chart_Extend_Text");
  // The caption goes over every extend but the frame menu. The border pen is stroked last, over
  // everything.
  if (!caption.empty() && e->GetType() != CHART_EXTEND_FRAME_MENU_TYPE) {
    Painter::TextStyle st = ExtendTextStyle(e, "Chart_Extend_Title_Font", e->GetColor("Chart_Extend_Text_Color", text));
    p.Text(caption, r.left + 4, r.top, r.right - r.left - 8, r.bottom - r.top, st);
  }
  p.StrokePen(r, e->GetPen("Chart_Extend_Pen_Border"));
}

// ---------------------------------------------------------------------------
// Controls and splash
// ---------------------------------------------------------------------------

void DrawControls(Painter& p, HWND parent, long dx, long dy) {
  // dx and dy turn the controls' rects into the target's coordinates; Draw passes the container
  // window's rect when drawing its parent's controls.
  for (Control::SingleControl* ctl : Control::GetChildControls(parent)) {
    if (!ctl->IsWindowVisible()) continue;
    RECT r = ctl->GetRect();
    r.left -= dx;
    r.right -= dx;
    r.top -= dy;
    r.bottom -= dy;
    Painter::TextStyle st;
    st.font = ctl->GetFont();
    st.pixels = 13;
    st.color = ctl->GetTextColor();
    st.align = ctl->GetAlign();
    COLORREF bg;
    std::string text = ctl->GetWindowTextW();
    switch (ctl->GetKind()) {
      case Control::ControlKind::Button:
        p.FillRect(r, ColorRefToARGB(ctl->GetBackgroundColor(bg) ? bg : 0xF5F5F5));
        p.StrokeRect(r, 0xFFC8C8C8, 1);
        st.align = ALIGN_CENTER;
        break;
      case Control::ControlKind::Edit:
        p.FillRect(r, ColorRefToARGB(ctl->GetBackgroundColor(bg) ? bg : 0xFFFFFF));
        p.StrokeRect(r, 0xFFC8C8C8, 1);
        if (ctl->IsPasswordMode()) {
          size_t n = 0;
          // Counts UTF-8 characters, the bytes that are not continuation bytes, so each typed
          // character becomes one dot.
          for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;
          text.clear();
          for (size_t i = 0; i < n; ++i) text += "\xE2\x97\x8F";  // U+25CF
        }
        r.left += 6;
        r.right -= 6;
        // Text wider than the box shows its end, where the typing goes on.
        while (!text.empty() && p.TextWidth(text, st) > r.right - r.left) {
          // Drops one whole UTF-8 character from the front.
          size_t cut = 1;
          while (cut < text.size() && ((unsigned char)text[cut] & 0xC0) == 0x80) ++cut;
          text.erase(0, cut);
        }
        break;
      case Control::ControlKind::Static:
        if (ctl->GetBackgroundColor(bg)) p.FillRect(r, ColorRefToARGB(bg));
        break;
    }
    p.Text(text, r.left, r.top, r.right - r.left, r.bottom - r.top, st);
  }
}

void DrawSplash(Painter& p, ChartContainer* c) {
  if (!c->IsSplashEnabled()) return;
  ISplashPainting* s = c->GetSplashPaint();
  // A half-transparent white veil covers the whole container. The centred box is the title's width
  // plus 60, at least 160, and 44 high, with a vertical gradient.
  p.FillRect(0, 0, c->GetWidth(), c->GetHeight(), 0x80FFFFFF);
  std::string title = c->GetSplashTitle();
  Painter::TextStyle st;
  st.font = s->GetFont("Chart_Splash_Info_HFONT");
  st.pixels = 14;
  st.color = s->GetColor("Chart_Splash_Info_Color", 0x333333);
  st.align = ALIGN_CENTER;
  double w = std::max(p.TextWidth(title, st) + 60, 160.0), h = 44;
  RECT box;
  box.left = (long)((c->GetWidth() - w) / 2);
  box.top = (long)((c->GetHeight() - h) / 2);
  box.right = box.left + (long)w;
  box.bottom = box.top + (long)h;
  cairo_pattern_t* pat = cairo_pattern_create_linear(0, box.top, 0, box.bottom);
  uint32_t c1 = ColorRefToARGB(s->GetColor("Chart_Splash_BG_Color1", 0xFFFFFF));
  uint32_t c2 = ColorRefToARGB(s->GetColor("Chart_Splash_BG_Color2", 0xFFFFFF));
  cairo_pattern_add_color_stop_rgb(pat, 0, ((c1 >> 16) & 0xFF) / 255.0, ((c1 >> 8) & 0xFF) / 255.0,
                                   (c1 & 0xFF) / 255.0);
  cairo_pattern_add_color_stop_rgb(pat, 1, ((c2 >> 16) & 0xFF) / 255.0, ((c2 >> 8) & 0xFF) / 255.0,
                                   (c2 & 0xFF) / 255.0);
  cairo_set_source(p.cr(), pat);
  cairo_rectangle(p.cr(), box.left, box.top, w, h);
  cairo_fill(p.cr());
  cairo_pattern_destroy(pat);
  p.StrokeRect(box, 0xFFCCCCCC, 1);
  p.Text(title, box.left, box.top, w, h, st);
}

// Order sets stacking: background, frames, extends, X labels, the window's widgets and controls,
// the parent's controls, and the splash on top.
void Draw(Painter& p, ChartContainer* c, RenderStats* stats) {
  p.FillRect(0, 0, c->GetWidth(), c->GetHeight(), ColorRefToARGB(c->GetBackgroundColor()));
  for (IFramePainting* f : c->GetFramePaints())
    if (f->IsVisible()) DrawFrame(p, f);
  for (IExtendPainting* e : c->GetExtendPaints())
    if (e->IsVisible()) DrawExtend(p, c, e, stats);
  for (IFramePainting* f : c->GetFramePaints())
    if (f->IsVisible()) DrawXLabels(p, f);
  HWND h = c->GetSafeHwnd();
  if (h) {
    DrawWidgetsInside(p, h, 0, 0, stats);
    DrawControls(p, h, 0, 0);
    RECT wr;
    HWND parent = GetParent(h);
    if (parent && GetWindowRect(h, &wr)) DrawControls(p, parent, wr.left, wr.top);
  }
  DrawSplash(p, c);
}

// Cairo stores premultiplied colour, which is undone here: alpha 128 with red 64 gives 64 * 255 /
// 128 = 127. RGB24 surfaces count as opaque, so their top byte is ignored.
void ToImage(cairo_surface_t* s, RenderedImage& image) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  image.width = w;
  image.height = h;
  image.pixels.resize((size_t)w * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + (size_t)y * stride);
    for (int x = 0; x < w; ++x) {
      uint32_t px = row[x];
      uint32_t a = alpha ? px >> 24 : 0xFF;
      uint32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      if (a != 0 && a != 0xFF) {
        r = std::min<uint32_t>(255, r * 255 / a);
        g = std::min<uint32_t>(255, g * 255 / a);
        b = std::min<uint32_t>(255, b * 255 / a);
      }
      image.pixels[(size_t)y * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
}

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  // The closure is the std::string being filled; appending never reports an error.
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// An RGB24 surface makes the picture opaque. The layout is redone first, and the caller must
// destroy the returned surface.
cairo_surface_t* RenderSurface(ChartContainer* c, RenderStats* stats) {
  if (!c || c->GetWidth() <= 0 || c->GetHeight() <= 0) return nullptr;
  c->RecalcLayout();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c->GetWidth(), c->GetHeight());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  Painter p(cr, stats);
  Draw(p, c, stats);
  cairo_destroy(cr);
  return s;
}

}  // namespace

bool ChartRenderAvailable() { return true; }

ExtendHit HitExtendItem(const IExtendPainting* e, POINT pt) {
  ExtendHit hit;
  RECT r = e->GetRect();
  if (!e || pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) return hit;
  switch (e->GetType()) {
    case CHART_EXTEND_SCROLLBAR_TYPE: {
      double w = r.right - r.left;
      int maxPos = std::max(e->GetInt("Chart_Extend_Scrollbar_Max_Pos", 0), 1);
      int pos = std::min(std::max(e->GetInt("Chart_Extend_Scrollbar_Pos", 0), 0), maxPos - 1);
      double thumb = std::max(w / maxPos, 24.0);
      double tx = r.left + (maxPos > 1 ? (w - thumb) * pos / (maxPos - 1) : 0);
      // A click left of the thumb gives pos - 1 and one right of it pos + 1, both clamped; a click
      // on the thumb gives pos.
      hit.item = pt.x < tx ? std::max(pos - 1, 0) : pt.x >= tx + thumb ? std::min(pos + 1, maxPos - 1) : pos;
      return hit;
    }
    case CHART_EXTEND_MENU_LIST_TYPE:
    case CHART_EXTEND_FRAME_MENU_TYPE:
    case CHART_EXTEND_LABEL_LIST_TYPE: {
      // A 1×1 surface serves only to measure text, so the cells match the drawn ones.
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
      cairo_t* cr = cairo_create(s);
      {
        Painter p(cr, nullptr);
        std::vector<RECT> cells = HorizontalItemCells(p, e);
        for (size_t i = 0; i < cells.size(); ++i)
          if (pt.x >= cells[i].left && pt.x < cells[i].right) hit.item = (int)i;
      }
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      return hit;
    }
    default:
      break;
  }
  if (e->IsList()) {
    ListGeometry g = ListGeometryOf(e);
    if (g.rowHeight <= 0) return hit;
    double x = r.left + g.numberWidth;
    for (size_t c = 0; c < g.widths.size(); ++c) {
      if (pt.x >= x && pt.x < x + g.widths[c]) hit.column = (int)c;
      x += g.widths[c];
    }
    double y = pt.y - r.top;
    // A point in the header sets header and the column found, but no item.
    if (y < g.headerHeight) {
      hit.header = true;
      return hit;
    }
    int first = 0, count = 0;
    e->GetVisibleRows(first, count);
    // With header 20, rows 18 high and the point 60 below the top, k = 2 and the item is first +
    // 2.
    int k = (int)((y - g.headerHeight) / g.rowHeight);
    if (k >= 0 && k < count) hit.item = first + k;
    return hit;
  }
  if (ChartData* data = e->GetChartData()) {
    // The same 28 px default as DrawVerticalItems.
    int rowH = e->GetInt("CE_FL_Item_Height", 0);
    if (rowH <= 0) rowH = 28;
    int k = (int)((pt.y - r.top) / rowH);
    if (k >= 0 && k < data->GetCount()) hit.item = k;
  }
  return hit;
}

// Draws into the caller's context, clipped to the container's size; save and restore leave the
// context's state as it was.
bool DrawChartContainerInto(ChartContainer* c, cairo_t* cr) {
  if (!c || c->GetWidth() <= 0 || c->GetHeight() <= 0) return false;
  c->RecalcLayout();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, c->GetWidth(), c->GetHeight());
  cairo_clip(cr);
  Painter p(cr, nullptr);
  Draw(p, c, nullptr);
  cairo_restore(cr);
  return true;
}

void DrawWindowWidgetsInto(HWND hwnd, cairo_t* cr, bool controls) {
  Painter p(cr, nullptr);
  // Only trees and grids whose own window is hwnd are drawn.
  for (TavTreeCtrl* tree : Widgets::Trees())
    if (tree->GetSafeHwnd() == hwnd) DrawTreeCtrl(p, *tree, 0, 0, nullptr);
  for (TavGrid9* grid : Widgets::Grids())
    if (grid->GetSafeHwnd() == hwnd) DrawGrid(p, *grid, 0, 0, nullptr);
  if (controls) DrawControls(p, hwnd, 0, 0);
}

bool RenderHostWindow(HWND hwnd, RenderedImage& image, RenderStats* stats) {
  RECT wr;
  // The picture is the size of the window rect, on white.
  if (!hwnd || !GetWindowRect(hwnd, &wr) || wr.right <= wr.left || wr.bottom <= wr.top) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, wr.right - wr.left, wr.bottom - wr.top);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  cairo_t* cr = cairo_create(s);
  Painter p(cr, stats);
  p.FillRect(0, 0, wr.right - wr.left, wr.bottom - wr.top, 0xFFFFFFFF);
  int drawn = DrawWidgetsInside(p, hwnd, 0, 0, stats);
  bool controls = !Control::GetChildControls(hwnd).empty();
  if (controls) DrawControls(p, hwnd, 0, 0);
  cairo_destroy(cr);
  // The image is filled only when a widget or child control was drawn; otherwise it is left
  // untouched and false is returned.
  if (drawn > 0 || controls) ToImage(s, image);
  cairo_surface_destroy(s);
  return drawn > 0 || controls;
}

bool RenderChartContainer(ChartContainer* container, RenderedImage& image, RenderStats* stats) {
  cairo_surface_t* s = RenderSurface(container, stats);
  if (!s) return false;
  ToImage(s, image);
  cairo_surface_destroy(s);
  return true;
}

bool RenderChartContainerToPng(ChartContainer* container, const std::string& path, RenderStats* stats,
                               std::string* error) {
  cairo_surface_t* s = RenderSurface(container, stats);
  if (!s) {
    if (error) *error = "empty container";
    return false;
  }
  std::string png;
  // Encoded in memory first, so a failed encoding writes no file.
  cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendPng, &png);
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = cairo_status_to_string(st);
    return false;
  }
  // Beside the target, and only over a missing or regular file.
  std::string why;
  if (!Quillon::Path::WriteOutputFile(path, png, why)) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

bool LoadPngImage(const std::string& path, RenderedImage& image) {
  // Cairo returns a surface with an error status instead of null, so the status is checked and the
  // surface destroyed either way.
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) ToImage(s, image);
  cairo_surface_destroy(s);
  return ok;
}

#else  // no cairo in this build

// Without cairo, every render reports failure and hit tests return empty hits.
bool ChartRenderAvailable() { return false; }
ExtendHit HitExtendItem(const IExtendPainting*, POINT) { return ExtendHit(); }
bool DrawChartContainerInto(ChartContainer*, cairo_t*) { return false; }
void DrawWindowWidgetsInto(HWND, cairo_t*, bool) {}
bool RenderHostWindow(HWND, RenderedImage&, RenderStats*) { return false; }
bool RenderChartContainer(ChartContainer*, RenderedImage&, RenderStats*) { return false; }
bool RenderChartContainerToPng(ChartContainer*, const std::string&, RenderStats*, std::string* error) {
  if (error) *error = "built without cairo";
  return false;
}
bool LoadPngImage(const std::string&, RenderedImage&) { return false; }

#endif

// The slices start at twelve o'clock and run clockwise (as DrawPie draws them), in
// a circle of 40% of the frame's shorter side around its centre.
int HitPieSlice(const IChartPainting* c, POINT pt) {
  const IFramePainting* frame = c ? c->GetFrame() : nullptr;
  if (!frame || !c->GetChartData()) return -1;
  int n = c->GetChartData()->GetCount();
  double total = 0;
  for (int i = 0; i < n; ++i) {
    double v;
    if (c->GetValue(i, v) && !c->IsInvalidValue(v) && v > 0) total += v;
  }
  if (total <= 0) return -1;
  RECT r = frame->GetRect();
  double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
  double radius = std::min(r.right - r.left, r.bottom - r.top) * 0.4;
  double dx = pt.x - cx, dy = pt.y - cy;
  if (dx * dx + dy * dy > radius * radius) return -1;
  // atan2 measures from three o'clock with y downwards, so adding π/2 measures clockwise from
  // twelve: a point straight left gives π + π/2.
  double at = std::atan2(dy, dx) + M_PI / 2;  // from twelve o'clock, clockwise
  if (at < 0) at += 2 * M_PI;
  double angle = 0;
  for (int i = 0; i < n; ++i) {
    double v;
    if (!c->GetValue(i, v) || c->IsInvalidValue(v) || v <= 0) continue;
    angle += v / total * 2 * M_PI;
    // The slice is the first whose running end angle passes the point's angle.
    if (at < angle) return i;
  }
  return -1;
}

}  // namespace UI
}  // namespace Quillon
