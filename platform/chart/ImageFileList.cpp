// Image lists loaded from picture files. PNG files are decoded with cairo; ICO
// files are read here (PNG entries through cairo, 24- and 32-bit bitmap entries
// directly). Files that are missing or cannot be decoded keep an empty slot.
#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/Chart.h"

#ifdef VERDAN_HAVE_CAIRO
#include <cairo.h>
#endif

namespace Quillon {
namespace UI {
namespace {

// Reads the whole file as raw bytes; fails only when it cannot be opened.
bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Little-endian reads; the top byte is widened to uint32_t first so shifting it by 24 stays
// unsigned.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
uint16_t Le16(const unsigned char* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

bool IsPng(const unsigned char* p, size_t n) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return n >= 8 && std::memcmp(p, sig, 8) == 0;
}

#ifdef VERDAN_HAVE_CAIRO
struct PngStream {
  const unsigned char* data;
  size_t size;
  size_t pos;
};

// Cairo's read callback takes the buffer in order; a request past its end fails the decode instead
// of reading beyond the buffer.
cairo_status_t ReadPngChunk(void* closure, unsigned char* out, unsigned int length) {
  PngStream* s = static_cast<PngStream*>(closure);
  if (s->pos + length > s->size) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, s->data + s->pos, length);
  s->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

bool DecodePng(const unsigned char* data, size_t size, ImageFileList::Picture& pic) {
  PngStream s{data, size, 0};
  cairo_surface_t* surf = cairo_image_surface_create_from_png_stream(ReadPngChunk, &s);
  bool ok = cairo_surface_status(surf) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_surface_t* argb = surf;
    // Surfaces in other formats are painted onto a new ARGB32 one, so the copy below always reads
    // 4-byte premultiplied pixels.
    if (cairo_image_surface_get_format(surf) != CAIRO_FORMAT_ARGB32) {
      int w = cairo_image_surface_get_width(surf), h = cairo_image_surface_get_height(surf);
      argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* cr = cairo_create(argb);
      cairo_set_source_surface(cr, surf, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
    cairo_surface_flush(argb);
    int w = cairo_image_surface_get_width(argb), h = cairo_image_surface_get_height(argb);
    int stride = cairo_image_surface_get_stride(argb);
    const unsigned char* px = cairo_image_surface_get_data(argb);
    pic.width = w;
    pic.height = h;
    pic.pixels.resize((size_t)w * h);
    // Rows are copied one by one because cairo's stride may exceed width times 4.
    for (int y = 0; y < h; ++y) std::memcpy(&pic.pixels[(size_t)y * w], px + (size_t)y * stride, (size_t)w * 4);
    if (argb != surf) cairo_surface_destroy(argb);
  }
  // The surface is destroyed on failure too, since cairo returns an error surface rather than
  // null.
  cairo_surface_destroy(surf);
  return ok;
}
#else
bool DecodePng(const unsigned char*, size_t, ImageFileList::Picture&) { return false; }
#endif

// Scales each colour channel by alpha over 255 and packs the result as ARGB, so alpha 128 turns
// red 255 into 128.
uint32_t Premultiply(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  r = r * a / 255;
  g = g * a / 255;
  b = b * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// A BITMAPINFOHEADER entry of an icon: 24- or 32-bit pixels, bottom-up, followed by
// the 1-bit AND mask.
bool DecodeIconBitmap(const unsigned char* p, size_t n, ImageFileList::Picture& pic) {
  if (n < 40 || Le32(p) < 40) return false;
  int w = (int32_t)Le32(p + 4);
  // The icon header's height counts both colour and mask rows, so it is halved.
  int h = (int32_t)Le32(p + 8) / 2;
  int bpp = Le16(p + 14);
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || (bpp != 24 && bpp != 32)) return false;
  size_t header = Le32(p);
  // Rows are padded to 4 bytes: width 10 gives 30 bytes of 24-bit colour padded to 32, and a mask
  // row of 4 bytes.
  size_t rowBytes = (((size_t)w * bpp + 31) / 32) * 4;
  size_t maskRow = (((size_t)w + 31) / 32) * 4;
  if (header + rowBytes * h > n) return false;
  // The mask is optional; without it 24-bit pixels stay opaque.
  bool haveMask = header + rowBytes * h + maskRow * h <= n;
  const unsigned char* px = p + header;
  const unsigned char* mask = px + rowBytes * h;
  pic.width = w;
  pic.height = h;
  pic.pixels.assign((size_t)w * h, 0);
  bool anyAlpha = false;
  // A 32-bit icon whose alpha bytes are all zero is treated as having no alpha and uses the AND
  // mask instead.
  if (bpp == 32)
    for (int y = 0; y < h && !anyAlpha; ++y)
      for (int x = 0; x < w; ++x)
        if (px[(size_t)y * rowBytes + x * 4 + 3] != 0) {
          anyAlpha = true;
          break;
        }
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom-up, so source row h-1-y fills output row y.
    const unsigned char* row = px + (size_t)(h - 1 - y) * rowBytes;
    const unsigned char* mrow = mask + (size_t)(h - 1 - y) * maskRow;
    for (int x = 0; x < w; ++x) {
      const unsigned char* c = row + (size_t)x * (bpp / 8);
      uint32_t a = 255;
      // Real alpha wins when present; otherwise a set mask bit, most significant bit first, makes
      // the pixel transparent.
      if (bpp == 32 && anyAlpha)
        a = c[3];
      else if (haveMask && (mrow[x / 8] & (0x80 >> (x % 8))))
        a = 0;
      // Colour bytes are in blue, green, red order.
      pic.pixels[(size_t)y * w + x] = Premultiply(a, c[2], c[1], c[0]);
    }
  }
  return true;
}

bool DecodeIco(const unsigned char* p, size_t n, int want, ImageFileList::Picture& pic) {
  // The header needs reserved 0 and type 1, and every 16-byte directory entry must fit in the
  // file.
  if (n < 6 || Le16(p) != 0 || Le16(p + 2) != 1) return false;
  int count = Le16(p + 4);
  if (count <= 0 || 6 + (size_t)count * 16 > n) return false;
  // The entry whose size is closest to the wanted size (the largest when none wanted).
  int best = -1, bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const unsigned char* e = p + 6 + i * 16;
    int w = e[0] ? e[0] : 256;
    // A width byte of 0 means 256; the score favours closeness to want, or plain size when want is
    // 0, and ties keep the earlier entry: want 32 over entries 16, 32 and 48 picks 32.
    int score = want > 0 ? -std::abs(w - want) : w;
    if (best < 0 || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  const unsigned char* e = p + 6 + best * 16;
  size_t size = Le32(e + 8), off = Le32(e + 12);
  // Written as size > n - off so that off + size cannot overflow.
  if (off >= n || size > n - off) return false;
  if (IsPng(p + off, size)) return DecodePng(p + off, size, pic);
  return DecodeIconBitmap(p + off, size, pic);
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)s[s.size() - n + i]) != suffix[i]) return false;
  return true;
}

// Natural order: digit runs compare by their number.
bool NaturalLess(const std::string& a, const std::string& b) {
  // Leading zeros are stripped, so a longer digit run is the larger number and equal numbers move
  // on: img9 sorts before img10, and img007 equals img7 at that run.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit((unsigned char)a[i]) && std::isdigit((unsigned char)b[j])) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && std::isdigit((unsigned char)a[i2])) ++i2;
      while (j2 < b.size() && std::isdigit((unsigned char)b[j2])) ++j2;
      std::string na = a.substr(i, i2 - i), nb = b.substr(j, j2 - j);
      na.erase(0, std::min(na.find_first_not_of('0'), na.size()));
      nb.erase(0, std::min(nb.find_first_not_of('0'), nb.size()));
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = i2;
      j = j2;
    } else {
      if (a[i] != b[j]) return (unsigned char)a[i] < (unsigned char)b[j];
      ++i;
      ++j;
    }
  }
  // When one name runs out, the one with less left is smaller, so a prefix sorts first.
  return a.size() - i < b.size() - j;
}

}  // namespace

ImageFileList* ImageFileList::Create(int cx, int cy, unsigned, int, int) { return new ImageFileList(cx, cy); }

int ImageFileList::AddFile(const std::string& path) {
  Picture pic;
  pic.path = path;
  std::string bytes;
  // A slot is appended even when reading or decoding fails, so indices follow call order; PNG is
  // recognised by signature, ICO by extension, and the wanted icon size is the larger of cx_ and
  // cy_.
  if (ReadAll(path, bytes) && !bytes.empty()) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool ok = false;
    if (IsPng(p, bytes.size()))
      ok = DecodePng(p, bytes.size(), pic);
    else if (EndsWithNoCase(path, ".ico"))
      ok = DecodeIco(p, bytes.size(), std::max(cx_, cy_), pic);
    if (!ok) {
      pic.width = pic.height = 0;
      pic.pixels.clear();
    }
  }
  images_.push_back(std::move(pic));
  return (int)images_.size() - 1;
}

int ImageFileList::AddFiles(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  // Only regular files directly in dir that match the fnmatch pattern are taken, and a listing
  // error ends the scan; names are added in natural order, and the returned count includes files
  // that fail to decode.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  for (const std::string& n : names) AddFile((std::filesystem::path(dir) / n).string());
  return (int)names.size();
}

bool ImageFileList::IsLoaded(int index) const {
  const Picture* p = GetPicture(index);
  return p && !p->pixels.empty();
}

const std::string& ImageFileList::GetPath(int index) const {
  static const std::string empty;
  // A static empty string lets a reference be returned for bad indices.
  return index >= 0 && index < (int)images_.size() ? images_[(size_t)index].path : empty;
}

const ImageFileList::Picture* ImageFileList::GetPicture(int index) const {
  return index >= 0 && index < (int)images_.size() ? &images_[(size_t)index] : nullptr;
}

}  // namespace UI
}  // namespace Quillon
