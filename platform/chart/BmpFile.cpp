// Pictures as Windows bitmap files: 24 bits a pixel, rows bottom-up, each row
// padded to four bytes, no compression (what "位图文件" readers expect).
#include <cstdint>
#include <cstring>
#include <string>

#include "host/ChartRender.h"
#include "host/OutputFile.h"
#include "host/SysKit.h"

namespace Quillon {
namespace UI {

namespace {

// Writes v low byte first, the little-endian order of every BMP header field.
void Put16(std::string& out, uint16_t v) {
  out.push_back((char)(v & 0xFF));
  out.push_back((char)(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back((char)((v >> (8 * i)) & 0xFF));
}
// Reads four little-endian bytes starting at `at`, highest first, so bytes 36 00 00 00 give 54.
// The caller must already know that at + 4 fits in the string.
uint32_t Get32(const std::string& in, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | (uint8_t)in[at + (size_t)i];
  return v;
}

// The 14-byte file header plus the 40-byte info header, so the pixel data starts at byte 54.
constexpr uint32_t kHeaderSize = 14 + 40;

}  // namespace

std::string EncodeBmp(const RenderedImage& image) {
  // Each row is rounded up to a multiple of four bytes: a width of 5 needs 15 bytes and is stored
  // in 16.
  const uint32_t rowBytes = ((uint32_t)image.width * 3 + 3) & ~3u;
  const uint32_t dataSize = rowBytes * (uint32_t)image.height;
  std::string out;
  out.reserve(kHeaderSize + dataSize);
  out += "BM";
  // The whole file size, header included; the reserved field written next stays zero.
  Put32(out, kHeaderSize + dataSize);
  Put32(out, 0);
  Put32(out, kHeaderSize);
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, (uint32_t)image.width);
  Put32(out, (uint32_t)image.height);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, dataSize);
  Put32(out, 2835);  // 72 dots an inch
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // The header gives a positive height, which means bottom-up order, so the last picture row is
  // written first.
  for (int y = image.height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      // Unpremultiplied ARGB over white (bitmaps carry no transparency).
      const uint32_t p = image.At(x, y);
      const uint32_t a = p >> 24;
      // Shifts 0, 8 and 16 give blue, green and red, the byte order of a BMP pixel.
      for (int shift : {0, 8, 16}) {
        const uint32_t c = (p >> shift) & 0xFF;
        // Blends the channel over white with rounding: c = 0 and a = 128 give (0 + 255 * 127 +
        // 127) / 255 = 127.
        out.push_back((char)((c * a + 255 * (255 - a) + 127) / 255));
      }
    }
    // Zero-fills the row out to rowBytes.
    out.append(rowBytes - (out.size() - start), '\0');
  }
  return out;
}

bool DecodeBmp(const std::string& data, RenderedImage& image) {
  if (data.size() < kHeaderSize || data.compare(0, 2, "BM") != 0) return false;
  const uint32_t offset = Get32(data, 10);
  const int32_t width = (int32_t)Get32(data, 18), height = (int32_t)Get32(data, 22);
  const uint16_t bits = (uint16_t)((uint8_t)data[28] | ((uint8_t)data[29] << 8));
  // Only uncompressed 24-bit pictures are accepted, with a positive width and height of at most
  // 32768. The cap keeps the size check and the index products below within range.
  if (bits != 24 || Get32(data, 30) != 0 || width <= 0 || height <= 0 || width > 1 << 15 || height > 1 << 15)
    return false;
  const uint64_t rowBytes = ((uint64_t)width * 3 + 3) & ~3ull;
  // Rejects data whose pixel rows would run past its end.
  if ((uint64_t)offset + rowBytes * (uint64_t)height > data.size()) return false;
  image.width = width;
  image.height = height;
  image.pixels.assign((size_t)width * (size_t)height, 0);
  for (int y = 0; y < height; ++y) {
    // Picture row y sits at file row height-1-y, since the file stores rows bottom-up.
    const size_t row = offset + (size_t)rowBytes * (size_t)(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = reinterpret_cast<const uint8_t*>(data.data() + row + (size_t)x * 3);
      image.pixels[(size_t)y * (size_t)width + (size_t)x] =
          0xFF000000u | ((uint32_t)px[2] << 16) | ((uint32_t)px[1] << 8) | px[0];
    }
  }
  return true;
}

bool RenderChartContainerToBmp(ChartContainer* container, const std::string& path, std::string* error) {
  RenderedImage image;
  if (!RenderChartContainer(container, image)) {
    // A failed render counts as an empty container when cairo is present, because rendering then
    // fails only on a missing container or a zero size.
    if (error) *error = ChartRenderAvailable() ? "empty container" : "built without cairo";
    return false;
  }
  std::string why;
  if (!Quillon::Path::WriteOutputFile(path, EncodeBmp(image), why)) {
    if (error) *error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace UI
}  // namespace Quillon
