// Fonts, pens and brushes of the chart library.
#include "chart/ChartColor.h"
#include "host/Chart.h"

namespace Quillon {
namespace UI {

UIFont* UIFont::Create(const std::string& face, int height, int weight, DWORD flags) {
  return new UIFont(face, height, weight, flags);
}

// A negative height is taken as the pixel size itself (-16 gives 16.0), a positive one is scaled
// by 0.8 (20 gives 16.0), and zero falls back to 12.0.
double UIFont::GetPixelSize() const {
  if (height_ < 0) return -height_;
  if (height_ > 0) return height_ * 0.8;
  return 12.0;
}

// Style bit 1 selects weight 700 over 400, bit 2 adds UIFONT_ITALIC and bit 4 adds
// UIFONT_UNDERLINE, so style 5 is a bold underlined font; the base height is 0 and the float size
// is kept only in size_.
UIPlusFont::UIPlusFont(const std::string& face, float size, int style)
    : UIFont(face, 0, (style & 1) ? 700 : 400,
             ((style & 2) ? DWORD{UIFONT_ITALIC} : DWORD{0}) | ((style & 4) ? DWORD{UIFONT_UNDERLINE} : DWORD{0})),
      size_(size) {}

UIPlusFont* UIPlusFont::Create(const std::string& face, float size, int style) {
  return new UIPlusFont(face, size, style);
}

// Widths below 1, zero and negatives included, are raised to 1.
UIPen* UIPen::Create(int style, int width, COLORREF color) {
  return new UIPen(style, width < 1 ? 1 : width, ColorRefToARGB(color));
}

UIPlusPen* UIPlusPen::Create(uint32_t argb, float width) { return new UIPlusPen(argb, width); }

UIBrush* UIBrush::CreateSolid(COLORREF color) { return new UIBrush(ColorRefToARGB(color)); }

UIPlusBrush* UIPlusBrush::Create(uint32_t argb) { return new UIPlusBrush(argb); }

namespace GDI {

GradientBrush::GradientBrush(COLORREF from, COLORREF to) : UIBrush(ColorRefToARGB(from)), argb2_(ColorRefToARGB(to)) {}

GradientBrush* GradientBrush::Create(COLORREF from, COLORREF to) { return new GradientBrush(from, to); }

void GradientBrush::SetColor(COLORREF from, COLORREF to) {
  SetARGB(ColorRefToARGB(from));
  argb2_ = ColorRefToARGB(to);
}

}  // namespace GDI
}  // namespace UI
}  // namespace Quillon
