// The resource images the installation ships for the analysis pages, drawn with
// cairo: the scroll-bar sets (track caps and middle, thumb caps and middle, the
// hovered thumb), the quadrant arrows, the capital arrows and the 18 index icons
// (ICO files holding one 16 x 16 PNG entry); and the pictures of the terminal's
// shell: the logon splash background, the loading picture of the ZUV edition, the
// exit dialog's close boxes, icon and separator, the message box's warning icon.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "host/ChartRender.h"
#include "host/SysKit.h"

#ifdef VERDAN_HAVE_CAIRO
#include <cairo.h>

#include "chart/RenderPainter.h"
#endif

namespace Quillon {
namespace UI {

#ifdef VERDAN_HAVE_CAIRO
namespace {

// Scroll-bar images: kBarThickness across, the track and thumb a kTrack-thick
// rounded bar in their middle; the track images are opaque white around it, so
// that they cover whatever the paint's brush filled.
constexpr int kBarThickness = 59;
constexpr int kTrack = 10;
constexpr int kCap = 6;

void SetArgb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool Png(cairo_surface_t* s, std::string& out) {
  out.clear();
  return cairo_surface_write_to_png_stream(s, AppendBytes, &out) == CAIRO_STATUS_SUCCESS;
}

// One picture of w x h: draw(cr) paints it, the PNG bytes land in png.
template <typename Draw>
bool CairoPng(int w, int h, std::string& png, Draw draw) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  bool ok = Png(s, png);
  cairo_surface_destroy(s);
  return ok;
}

// Part of a bar along its length: the left (top) cap, the middle, the right
// (bottom) cap. A cap rounds its outer end.
enum class Part { Begin, Middle, End };

// One scroll-bar image. vertical: the bar runs top to bottom (width kBarThickness).
bool ScrollImage(bool vertical, Part part, bool track, uint32_t color, std::string& png) {
  const int along = part == Part::Middle ? 8 : kCap;
  const int w = vertical ? kBarThickness : along, h = vertical ? along : kBarThickness;
  return CairoPng(w, h, png, [&](cairo_t* cr) {
    if (track) {
      SetArgb(cr, 0xFFFFFFFF);
      cairo_paint(cr);
    }
    // The bar in along-axis coordinates: x along, y across.
    if (vertical) {
      cairo_translate(cr, w, 0);
      cairo_rotate(cr, M_PI / 2);
    }
    const double top = (kBarThickness - kTrack) / 2.0, r = kTrack / 2.0;
    SetArgb(cr, color);
    switch (part) {
      case Part::Begin:
        cairo_arc(cr, r, top + r, r, M_PI / 2, 3 * M_PI / 2);
        cairo_rectangle(cr, r, top, along - r, kTrack);
        break;
      case Part::Middle:
        cairo_rectangle(cr, 0, top, along, kTrack);
        break;
      case Part::End:
        cairo_arc(cr, along - r, top + r, r, -M_PI / 2, M_PI / 2);
        cairo_rectangle(cr, 0, top, along - r, kTrack);
        break;
    }
    cairo_fill(cr);
  });
}

// A triangle arrow of side px (up or down) in color, optionally on a short stem.
bool ArrowImage(int px, bool up, bool stem, uint32_t color, std::string& png) {
  return CairoPng(px, px, png, [&](cairo_t* cr) {
    SetArgb(cr, color);
    const double head = stem ? px * 0.55 : px * 0.8, m = px / 2.0;
    const double tip = up ? 1 : px - 1, base = up ? tip + head : tip - head;
    cairo_move_to(cr, m, tip);
    cairo_line_to(cr, 1, base);
    cairo_line_to(cr, px - 1, base);
    cairo_close_path(cr);
    cairo_fill(cr);
    if (stem) {
      const double w = px * 0.3;
      cairo_rectangle(cr, m - w / 2, up ? base : 1, w, up ? px - 1 - base : base - 1);
      cairo_fill(cr);
    }
  });
}

// Index icon n: a rounded square of the icon's colour with its number in white.
bool IndexIconPng(int n, std::string& png) {
  static const uint32_t kColors[6] = {0xFF238BE0, 0xFF2EC8CA, 0xFFED7D31, 0xFF9A88BC, 0xFF5B9BD5, 0xFF70AD47};
  return CairoPng(16, 16, png, [&](cairo_t* cr) {
    SetArgb(cr, kColors[(n - 1) % 6]);
    const double r = 3;
    cairo_new_sub_path(cr);
    cairo_arc(cr, 16 - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, 16 - r, 16 - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, 16 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
    char text[8];
    std::snprintf(text, sizeof text, "%d", n);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, n >= 10 ? 9 : 11);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    SetArgb(cr, 0xFFFFFFFF);
    cairo_move_to(cr, 8 - ext.width / 2 - ext.x_bearing, 8 - ext.height / 2 - ext.y_bearing);
    cairo_show_text(cr, text);
  });
}

void Le16(std::string& out, unsigned v) {
  out += (char)(v & 0xFF);
  out += (char)((v >> 8) & 0xFF);
}
void Le32(std::string& out, uint32_t v) {
  Le16(out, v & 0xFFFF);
  Le16(out, v >> 16);
}

// An ICO file with one 16 x 16 PNG entry.
std::string IcoOf(const std::string& png) {
  std::string ico;
  Le16(ico, 0);
  Le16(ico, 1);  // icon
  Le16(ico, 1);  // one image
  ico += (char)16;
  ico += (char)16;
  ico += (char)0;  // no palette
  ico += (char)0;
  Le16(ico, 1);   // planes
  Le16(ico, 32);  // bits per pixel
  Le32(ico, (uint32_t)png.size());
  Le32(ico, 6 + 16);
  return ico + png;
}

// One picture of w x h: draw paints it, the PNG bytes land in png.
template <typename Draw>
bool Picture(int w, int h, std::string& png, Draw draw) {
  return CairoPng(w, h, png, [&](cairo_t* cr) {
    Render::Painter painter(cr, nullptr);
    draw(painter, cr);
  });
}

void Gradient(cairo_t* cr, double x, double y, double w, double h, uint32_t top, uint32_t bottom) {
  cairo_pattern_t* pat = cairo_pattern_create_linear(0, y, 0, y + h);
  for (auto [at, argb] : {std::pair<double, uint32_t>{0, top}, {1, bottom}})
    cairo_pattern_add_color_stop_rgb(pat, at, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                     (argb & 0xFF) / 255.0);
  cairo_set_source(cr, pat);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(pat);
}

Render::Painter::TextStyle Style(double pixels, COLORREF color, int align, bool bold = false) {
  Render::Painter::TextStyle st;
  st.pixels = pixels;
  st.color = color;
  st.align = align;
  st.bold = bold;
  return st;
}

// The splash background, 720 x 410: the brand panel on the left (where a user
// group's cover picture, 394 wide, lies over it) and a light panel on the right
// under the user name, password and status line the splash draws itself.
void SplashBackground(Render::Painter& p, cairo_t* cr) {
  Gradient(cr, 0, 0, 394, 410, 0x123A6B, 0x0A1F3D);
  // A rising line of closing prices across the brand panel.
  cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
  cairo_set_line_width(cr, 2);
  const double pts[][2] = {{24, 330},  {80, 300},  {126, 316}, {180, 262},
                           {232, 276}, {286, 214}, {340, 228}, {374, 180}};
  cairo_move_to(cr, pts[0][0], pts[0][1]);
  for (const auto& pt : pts) cairo_line_to(cr, pt[0], pt[1]);
  cairo_stroke(cr);
  p.Text("Verdan", 36, 96, 330, 60, Style(44, 0xFFFFFF, Render::ALIGN_LEFT, true));
  p.Text("财务数据终端 · 客户版", 38, 156, 330, 30, Style(18, 0xE6D2B4, Render::ALIGN_LEFT));
  p.Text("报表 · 数据分析 · 分类导航", 38, 360, 330, 24, Style(13, 0xC8B4A0, Render::ALIGN_LEFT));
  p.FillRect(394, 0, 326, 410, 0xFFF4F6F9);
  p.FillRect(394, 0, 326, 4, 0xFF2F7BD8);
  p.Text("用户登录", 424, 40, 260, 36, Style(20, 0x3A2A1E, Render::ALIGN_LEFT, true));
  p.Line(424, 82, 690, 82, 0xFFD5DCE6, 1);
}

// The loading picture of the ZUV edition, 190 x 40: a bar with its caption.
void Loading(Render::Painter& p, cairo_t* cr) {
  Gradient(cr, 0, 0, 190, 40, 0xE8F0FA, 0xD4E2F4);
  p.FillRect(10, 28, 170, 4, 0xFFB8C8DC);
  p.FillRect(10, 28, 110, 4, 0xFF2F7BD8);
  p.Text("正在加载…", 10, 4, 170, 22, Style(13, 0x5A3C1E, Render::ALIGN_LEFT));
}

// The exit dialog's close box, 20 x 20: a cross, on a red square when hovered.
void CloseBox(Render::Painter& p, cairo_t*, bool hover) {
  if (hover) p.FillRect(0, 0, 20, 20, 0xFFE04343);
  const uint32_t color = hover ? 0xFFFFFFFF : 0xFF5A5A5A;
  p.Line(5, 5, 15, 15, color, 1.6);
  p.Line(15, 5, 5, 15, color, 1.6);
}

// A round icon of diameter d with a glyph in its middle.
void RoundIcon(Render::Painter& p, cairo_t* cr, int d, uint32_t argb, const char* glyph) {
  p.SetARGB(argb);
  cairo_arc(cr, d / 2.0, d / 2.0, d / 2.0 - 1, 0, 2 * M_PI);
  cairo_fill(cr);
  p.Text(glyph, 0, 0, d, d, Style(d * 0.62, 0xFFFFFF, Render::ALIGN_CENTER, true));
}

// The message box's warning icon, 42 x 42: an amber triangle with "!".
void Warning(Render::Painter& p, cairo_t* cr) {
  p.SetARGB(0xFFF0A020);
  cairo_move_to(cr, 21, 2);
  cairo_line_to(cr, 41, 39);
  cairo_line_to(cr, 1, 39);
  cairo_close_path(cr);
  cairo_fill(cr);
  p.Text("!", 0, 12, 42, 26, Style(24, 0xFFFFFF, Render::ALIGN_CENTER, true));
}

}  // namespace

bool WriteAnalysisResourceImages(const std::string& dir, std::string* error) {
  if (!Quillon::Path::CreateDirectories(dir)) {
    if (error) *error = "cannot create " + dir;
    return false;
  }
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::string path = Quillon::Path::Make("%s/%s", dir.c_str(), name.c_str());
    if (Quillon::Path::WriteFileAtomic(path, bytes)) return true;
    if (error) *error = "cannot write " + path;
    return false;
  };
  std::string png;
  // Track, thumb and hovered thumb: each as begin cap, middle and end cap.
  struct Set {
    const char* suffix;
    bool track;
    uint32_t color;
  };
  const Set sets[3] = {{"_BG", true, 0xFFF0F0F0}, {"_", false, 0xFFC8C8C8}, {"_Sel", false, 0xFF9E9E9E}};
  const Part parts[3] = {Part::Begin, Part::Middle, Part::End};
  for (bool vertical : {false, true})
    for (const Set& set : sets)
      for (int k = 0; k < 3; ++k) {
        std::string name =
            std::string(vertical ? "ScrollBarV" : "ScrollBar") + set.suffix + std::to_string(k + 1) + ".png";
        if (!ScrollImage(vertical, parts[k], set.track, set.color, png) || !write(name, png)) return false;
      }
  // Up red, down green, as the market colours them.
  if (!ArrowImage(12, true, false, 0xFFE5403A, png) || !write("uparrow.png", png)) return false;
  if (!ArrowImage(12, false, false, 0xFF1EA35A, png) || !write("downarrow.png", png)) return false;
  if (!ArrowImage(16, true, true, 0xFFE5403A, png) || !write("capitalup.png", png)) return false;
  if (!ArrowImage(16, false, true, 0xFF1EA35A, png) || !write("capitaldown.png", png)) return false;
  for (int n = 1; n <= 18; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "DataAnalysis_Index_%d.ico", n);
    if (!IndexIconPng(n, png) || !write(name, IcoOf(png))) return false;
  }
  return true;
}

bool WriteShellResourceImages(const std::string& dir, std::string* error) {
  if (!Quillon::Path::CreateDirectories(dir)) {
    if (error) *error = "cannot create " + dir;
    return false;
  }
  struct Item {
    const char* name;
    int w, h;
    void (*draw)(Render::Painter&, cairo_t*);
  };
  const Item items[] = {
      {"logonBG2.png", 720, 410, SplashBackground},
      {"loadingcch.png", 190, 40, Loading},
      {"exitclose.png", 20, 20, [](Render::Painter& p, cairo_t* cr) { CloseBox(p, cr, false); }},
      {"exitclosesel.png", 20, 20, [](Render::Painter& p, cairo_t* cr) { CloseBox(p, cr, true); }},
      {"ask.png", 42, 42, [](Render::Painter& p, cairo_t* cr) { RoundIcon(p, cr, 42, 0xFF2F7BD8, "?"); }},
      {"exitline.png", 360, 1, [](Render::Painter& p, cairo_t*) { p.FillRect(0, 0, 360, 1, 0xFFD0D0D0); }},
      {"warning.png", 42, 42, Warning},
  };
  std::string png;
  for (const Item& item : items) {
    std::string path = Quillon::Path::Make("%s/%s", dir.c_str(), item.name);
    if (!Picture(item.w, item.h, png, item.draw)) {
      if (error) *error = std::string("cannot draw ") + item.name;
      return false;
    }
    if (!Quillon::Path::WriteFileAtomic(path, png)) {
      if (error) *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

#else

bool WriteAnalysisResourceImages(const std::string&, std::string* error) {
  if (error) *error = "built without cairo";
  return false;
}

bool WriteShellResourceImages(const std::string& dir, std::string* error) {
  return WriteAnalysisResourceImages(dir, error);
}

#endif

}  // namespace UI
}  // namespace Quillon
