// The cairo/pango drawing helper shared by the chart renderer's sources: colours,
// rectangles, lines and pango text with the host's CJK fallback faces.
#pragma once

#ifdef VERDAN_HAVE_CAIRO
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>

#include "chart/ChartColor.h"
#include "host/Chart.h"
#include "host/ChartRender.h"

namespace Quillon {
namespace UI {
namespace Render {

// Fallback families after the requested face: the CJK faces installed with the
// host, then the generic face.
constexpr const char* kFallbackFamilies = "Noto Sans CJK SC,Noto Sans CJK,Noto Sans,sans-serif";

// Alignment values for TextStyle::align. Text tests only ALIGN_RIGHT and ALIGN_CENTER, so any
// other value places the text at the left edge of its box.
enum { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };

// Painter draws through a cairo context and a stats record that it borrows and never frees. Each
// call sets its own source colour, but leaves that source and any line width set on the context
// afterwards.
class Painter {
 public:
  // stats may be null; Text then skips its counting.
  Painter(cairo_t* cr, RenderStats* stats) : cr_(cr), stats_(stats) {}

  void SetARGB(uint32_t argb) {
    // Unpacks 0xAARRGGBB into cairo's 0..1 channels. For example, 0xFF5B9BD5 gives alpha 1 and red
    // 0x5B/255, about 0.357.
    cairo_set_source_rgba(cr_, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
  }
  void SetColorRef(COLORREF c) { SetARGB(ColorRefToARGB(c)); }

  void FillRect(double x, double y, double w, double h, uint32_t argb) {
    // A zero or inverted width or height draws nothing and leaves the source unchanged.
    if (w <= 0 || h <= 0) return;
    SetARGB(argb);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
  }
  // RECT right and bottom are exclusive, so the width is right minus left.
  void FillRect(const RECT& r, uint32_t argb) { FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top, argb); }

  void FillRectBrush(const RECT& r, const UIBrush* brush) {
    if (!brush) return;
    double w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    if (brush->IsGradient()) {
      // Builds a vertical gradient that runs from GetARGB at the top edge to GetARGB2 at the
      // bottom edge. The x coordinates are 0 because only y varies.
      cairo_pattern_t* pat = cairo_pattern_create_linear(0, r.top, 0, r.bottom);
      AddStop(pat, 0, brush->GetARGB());
      AddStop(pat, 1, brush->GetARGB2());
      cairo_set_source(cr_, pat);
      cairo_rectangle(cr_, r.left, r.top, w, h);
      cairo_fill(cr_);
      // The pattern can be destroyed after the fill, because cairo keeps its own reference while
      // it is the source.
      cairo_pattern_destroy(pat);
    } else {
      FillRect(r, brush->GetARGB());
    }
  }

  // Outline inside the rectangle.
  void StrokeRect(const RECT& r, uint32_t argb, double width) {
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
    SetARGB(argb);
    cairo_set_line_width(cr_, width);
    // Insetting by half the width keeps the stroke inside r. For example, a 0..10 box with width 2
    // puts the path at 1..9, and the stroke covers 0..10.
    double inset = width / 2;
    cairo_rectangle(cr_, r.left + inset, r.top + inset, r.right - r.left - width, r.bottom - r.top - width);
    cairo_stroke(cr_);
  }
  void StrokePen(const RECT& r, const UIPen* pen) {
    // A null pen or UIPEN_NULL draws nothing, and pen widths below 1 are drawn as 1.
    if (pen && pen->GetStyle() != UIPEN_NULL) StrokeRect(r, pen->GetARGB(), std::max(pen->GetWidth(), 1.0));
  }

  void Line(double x1, double y1, double x2, double y2, uint32_t argb, double width) {
    SetARGB(argb);
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x2, y2);
    cairo_stroke(cr_);
  }

  // When font is set, Layout takes its size instead of pixels and may raise the weight beyond
  // bold.
  struct TextStyle {
    const UIFont* font = nullptr;
    double pixels = 12;
    COLORREF color = 0x333333;
    int align = ALIGN_LEFT;
    bool bold = false;
    bool underline = false;
  };

  // Text in the box (x, y, w, h), vertically centred, clipped to the box. Returns
  // the width of the text.
  double Text(const std::string& text, double x, double y, double w, double h, const TextStyle& st) {
    // Returns early without building a layout.
    if (text.empty() || w <= 0 || h <= 0) return 0;
    PangoLayout* layout = Layout(text, st);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    double tx = x;
    // When the text is wider than w, right or centre alignment starts it left of x, and the clip
    // cuts it off.
    if (st.align == ALIGN_RIGHT)
      tx = x + w - tw;
    else if (st.align == ALIGN_CENTER)
      tx = x + (w - tw) / 2;
    // For example, h = 18 and th = 15 give ty = y + 1.5.
    double ty = y + (h - th) / 2;
    // The save and restore pair keeps the clip to this call, so later drawing is not clipped.
    cairo_save(cr_);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_clip(cr_);
    SetColorRef(st.color);
    cairo_move_to(cr_, tx, ty);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    if (stats_) {
      stats_->textRuns++;
      // Counts glyphs that none of the fallback families could supply.
      stats_->unknownGlyphs += pango_layout_get_unknown_glyphs_count(layout);
    }
    // Layout returns a new reference that each caller must release.
    g_object_unref(layout);
    return tw;
  }

  // Builds the same layout as Text, so the width matches what Text would draw. Callers use it to
  // place text before drawing it.
  double TextWidth(const std::string& text, const TextStyle& st) {
    if (text.empty()) return 0;
    PangoLayout* layout = Layout(text, st);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    g_object_unref(layout);
    return tw;
  }

  // Gives callers the raw context for paths Painter lacks; they should wrap their state changes in
  // cairo_save and cairo_restore.
  cairo_t* cr() { return cr_; }

 private:
  static void AddStop(cairo_pattern_t* pat, double at, uint32_t argb) {
    cairo_pattern_add_color_stop_rgba(pat, at, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                      (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
  }

  PangoLayout* Layout(const std::string& text, const TextStyle& st) {
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    PangoFontDescription* desc = pango_font_description_new();
    std::string families = kFallbackFamilies;
    double px = st.pixels;
    int weight = st.bold ? 700 : 400;
    bool italic = false, underline = st.underline;
    if (st.font) {
      // Puts the font's face ahead of the fallbacks. For example, "Arial" gives "Arial,Noto Sans
      // CJK SC,...".
      if (!st.font->GetFace().empty()) families = st.font->GetFace() + "," + families;
      px = st.font->GetPixelSize();
      // The font's weight can only raise the weight, so bold stays at least 700.
      weight = std::max(weight, st.font->GetWeight());
      italic = (st.font->GetFlags() & UIFONT_ITALIC) != 0;
      underline = underline || (st.font->GetFlags() & UIFONT_UNDERLINE) != 0;
    }
    pango_font_description_set_family(desc, families.c_str());
    // The size is absolute, in Pango units, and never below 1 pixel.
    pango_font_description_set_absolute_size(desc, std::max(px, 1.0) * PANGO_SCALE);
    // Clamps the weight to 100..900.
    pango_font_description_set_weight(desc, (PangoWeight)std::min(std::max(weight, 100), 900));
    if (italic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (underline) {
      PangoAttrList* attrs = pango_attr_list_new();
      pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      pango_layout_set_attributes(layout, attrs);
      pango_attr_list_unref(attrs);
    }
    // Passes the byte length explicitly.
    pango_layout_set_text(layout, text.c_str(), (int)text.size());
    return layout;
  }

  cairo_t* cr_;
  RenderStats* stats_;
};

}  // namespace Render
}  // namespace UI
}  // namespace Quillon

#endif  // VERDAN_HAVE_CAIRO
