#include "xlsx/CellTextFit.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#ifdef VERDAN_HAVE_CAIRO
#include <pango/pangocairo.h>
#endif

namespace TavExcel9 {
namespace CellTextFit {

namespace {

constexpr double kDpi = 96.0;

double Pixels(const FontSpec& font) { return std::max(font.points, 1.0) * kDpi / 72.0; }

#ifdef VERDAN_HAVE_CAIRO

// One font map and context for all measuring; pango objects are not shared
// between threads, so every use holds the lock.
struct Measurer {
  std::mutex mutex;
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  std::map<std::string, std::vector<int>> asciiWidths;  // by font: advance of ' '..'~'

  Measurer() {
    map = pango_cairo_font_map_new();
    if (!map) return;
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), kDpi);
    context = pango_font_map_create_context(map);
  }

  // Pixel size of `text` laid out in `font`, wrapped at `width` when it is > 0.
  void Measure(const FontSpec& font, const std::string& text, double width, int& w, int& h, int& lines) {
    w = h = 0;
    lines = 1;
    if (!context) return;
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.name.empty() ? "sans-serif" : font.name.c_str());
    pango_font_description_set_absolute_size(desc, Pixels(font) * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    if (width > 0) {
      pango_layout_set_width(layout, (int)(width * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_text(layout, text.c_str(), (int)text.size());
    pango_layout_get_pixel_size(layout, &w, &h);
    lines = pango_layout_get_line_count(layout);
    g_object_unref(layout);
  }
};

Measurer& TheMeasurer() {
  static Measurer* m = new Measurer;  // used by export tasks that may run at exit
  return *m;
}

#endif

}  // namespace

double DigitWidth(const FontSpec& font) {
#ifdef VERDAN_HAVE_CAIRO
  Measurer& m = TheMeasurer();
  std::lock_guard<std::mutex> lock(m.mutex);
  int widest = 0;
  for (char d = '0'; d <= '9'; ++d) {
    int w, h, lines;
    m.Measure(font, std::string(1, d), 0, w, h, lines);
    widest = std::max(widest, w);
  }
  if (widest > 0) return widest;
#endif
  return Pixels(font) * 0.6;
}

namespace {

// Advances of the printable ASCII characters of a font, ' ' first.
std::vector<int> AsciiWidths(const FontSpec& font) {
  std::vector<int> widths;
#ifdef VERDAN_HAVE_CAIRO
  Measurer& m = TheMeasurer();
  std::lock_guard<std::mutex> lock(m.mutex);
  const std::string key = font.name + "|" + std::to_string(font.points) + "|" + (font.bold ? "b" : "");
  auto it = m.asciiWidths.find(key);
  if (it != m.asciiWidths.end()) return it->second;
  for (char c = 0x20; c < 0x7F; ++c) {
    int w, h, lines;
    m.Measure(font, std::string(1, c), 0, w, h, lines);
    widths.push_back(w);
  }
  if (widths.back() > 0) return m.asciiWidths[key] = widths;
#endif
  widths.assign(0x7F - 0x20, (int)std::ceil(Pixels(font)));
  return widths;
}

}  // namespace

double OneLineWidthBound(const FontSpec& font, const std::string& text) {
  const std::vector<int> advance = AsciiWidths(font);
  double ascii = 0;
  size_t wide = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = (unsigned char)text[i];
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return -1;
      ascii += advance[(size_t)(c - 0x20)];
      ++i;
      continue;
    }
    // Three-byte sequences: CJK punctuation to unified ideographs, full-width forms.
    if ((c & 0xF0) != 0xE0 || i + 2 >= text.size()) return -1;
    const unsigned cp =
        ((c & 0x0Fu) << 12) | (((unsigned char)text[i + 1] & 0x3Fu) << 6) | ((unsigned char)text[i + 2] & 0x3Fu);
    if (!((cp >= 0x3000 && cp <= 0x9FFF) || (cp >= 0xFF01 && cp <= 0xFF60))) return -1;
    ++wide;
    i += 3;
  }
  // A little room for hinting and kerning that pango may lay out wider.
  return (ascii + (double)wide * Pixels(font)) * 1.03 + 1;
}

double LineHeight(const FontSpec& font) {
#ifdef VERDAN_HAVE_CAIRO
  Measurer& m = TheMeasurer();
  std::lock_guard<std::mutex> lock(m.mutex);
  int w, h, lines;
  m.Measure(font, "国Ag0", 0, w, h, lines);
  if (h > 0) return h;
#endif
  return Pixels(font) * 1.45;
}

double TextHeight(const FontSpec& font, const std::string& text, bool wrap, double width, int* lines) {
  int count = 1;
  double height = 0;
#ifdef VERDAN_HAVE_CAIRO
  {
    Measurer& m = TheMeasurer();
    std::lock_guard<std::mutex> lock(m.mutex);
    int w, h;
    m.Measure(font, text, wrap ? std::max(width, 1.0) : 0, w, h, count);
    height = h;
  }
#endif
  if (height <= 0) {
    // Without a text engine: Latin characters take 0.6 of the size, others a full
    // size, lines break between characters.
    const double px = Pixels(font);
    count = 0;
    double run = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n') {
        ++count;
        run = 0;
        continue;
      }
      const unsigned char c = (unsigned char)text[i];
      if ((c & 0xC0) == 0x80) continue;
      const double advance = c < 0x80 ? px * 0.6 : px;
      if (wrap && run > 0 && run + advance > width) {
        ++count;
        run = 0;
      }
      run += advance;
    }
    height = count * px * 1.45;
  }
  if (lines) *lines = count;
  return height;
}

}  // namespace CellTextFit
}  // namespace TavExcel9
