// How much room a cell's text takes in a spreadsheet, measured the way a
// spreadsheet program lays it out: pango over fontconfig, which resolves a face
// name this machine does not have (for example "微软雅黑") to the same substitute
// and the same fallback fonts for Chinese text that LibreOffice draws with.
// Sizes are pixels at the screen's 96 pixels per inch.
//
// Thread-safe: every measurement runs under one lock on a font map of its own.
#pragma once

#include <string>

namespace TavExcel9 {
namespace CellTextFit {

struct FontSpec {
  std::string name;
  double points = 11;
  bool bold = false;
};

// Widest of the digits 0-9: the unit of column widths when `font` is the
// workbook's standard font.
double DigitWidth(const FontSpec& font);

// Height of one line of text in `font` (Latin and Chinese on the line).
double LineHeight(const FontSpec& font);

// An upper bound of the width of `text` on one line in `font`, found without
// laying it out: the ASCII characters' own advances, every Chinese character
// (and full-width form) one size wide, a little room added. -1 when the text holds a line
// break or other characters.
double OneLineWidthBound(const FontSpec& font, const std::string& text);

// Height of `text` in `font`: its own line breaks, and when `wrap` is set the
// lines it breaks into at `width` pixels (a word longer than a line breaks
// between characters). `lines` receives the number of lines when not null.
double TextHeight(const FontSpec& font, const std::string& text, bool wrap, double width, int* lines = nullptr);

}  // namespace CellTextFit
}  // namespace TavExcel9
