// Drawing a chart container to a picture (PNG) with cairo and pango.
//
// What is drawn, in order: the container background; each visible frame with its
// brushes, border, axis info lines and labels; the frame's series (lines, bars,
// pie); the visible extend paints (lists through their data source, menu and label
// lists, scroll bars, split lines, pictures, text); the controls placed on the
// container's window; and, when on, the splash with its title.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/Chart.h"

namespace Quillon {
namespace UI {

// Picture in memory: unpremultiplied 0xAARRGGBB pixels, row by row.
struct RenderedImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

struct RenderStats {
  int textRuns = 0;        // texts drawn
  int unknownGlyphs = 0;   // characters no installed font could draw
  int listCellsAsked = 0;  // cells asked of list data sources
};

// False when the library was built without cairo, or the size is empty.
bool RenderChartContainer(ChartContainer* container, RenderedImage& image, RenderStats* stats = nullptr);
// Renders and writes a PNG file; false on any failure (message in error).
bool RenderChartContainerToPng(ChartContainer* container, const std::string& path, RenderStats* stats = nullptr,
                               std::string* error = nullptr);
// Draws the tree controls, grids and controls placed inside a window (at any
// depth; the window's own client area, white behind them) into a picture of the
// window's size. False when the window holds none of them or cannot be drawn.
bool RenderHostWindow(HWND hwnd, RenderedImage& image, RenderStats* stats = nullptr);
// Renders and writes a Windows bitmap file (24 bits a pixel, over white).
bool RenderChartContainerToBmp(ChartContainer* container, const std::string& path, std::string* error = nullptr);
// A picture as bitmap file bytes, and back (24-bit uncompressed files only).
std::string EncodeBmp(const RenderedImage& image);
bool DecodeBmp(const std::string& data, RenderedImage& image);
// Reads a PNG file back (for checks and picture uploads).
bool LoadPngImage(const std::string& path, RenderedImage& image);
// Whether pictures can be drawn in this build.
bool ChartRenderAvailable();

// Writes the resource images of the analysis pages that the installation ships
// into dir (the folder the environment's OEM resource path names): the scroll-bar
// sets "ScrollBar_BG1.png" .. "ScrollBar_Sel3.png" and "ScrollBarV_*", the arrows
// "uparrow.png", "downarrow.png", the capital arrows "capitalup.png",
// "capitaldown.png" and the index icons "DataAnalysis_Index_1.ico" .. "_18.ico".
// False (message in error) when a file cannot be written.
bool WriteAnalysisResourceImages(const std::string& dir, std::string* error = nullptr);

// Writes the shell's pictures into dir (the OEM resource folder): the splash
// background "logonBG2.png" (720 x 410), "loadingcch.png" (190 x 40), the exit
// dialog's "exitclose.png", "exitclosesel.png", "ask.png", "exitline.png" and the
// message box's "warning.png" (42 x 42). False (message in error) on failure.
bool WriteShellResourceImages(const std::string& dir, std::string* error = nullptr);

}  // namespace UI
}  // namespace Quillon
