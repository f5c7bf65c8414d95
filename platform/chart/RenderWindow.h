// What a desktop front-end draws and hit-tests of the chart library: a container
// drawn straight into a window's cairo context, the controls of a window, and the
// item of an extend paint under the pointer, with the same geometry as the drawing.
#pragma once

#include <vector>

#include "host/Chart.h"
#include "host/Types.h"

typedef struct _cairo cairo_t;

namespace Quillon {
namespace UI {

// The chart container whose window this is; null for other windows.
ChartContainer* ChartFromWindow(HWND hwnd);

// Places of a list paint: header height (0 without captions), the width of the row
// number column and of each column, the row height.
struct ListGeometry {
  int rowHeight = 0;
  double headerHeight = 0;
  int numberWidth = 0;
  std::vector<int> widths;
};
ListGeometry ListGeometryOf(const IExtendPainting* e);

// The item of an extend paint at pt (the container's client coordinates):
//  lists: the data row (or the header), and the column (-1 on the number column);
//  menus, menu lists and label lists: the item;
//  other tables (the frame's left list): the row;
//  scroll bars: the position a press there moves to.
struct ExtendHit {
  int item = -1;
  int column = -1;
  bool header = false;
};
ExtendHit HitExtendItem(const IExtendPainting* e, POINT pt);

// The slice of a pie series (chart type 17) at pt; -1 when none.
int HitPieSlice(const IChartPainting* pie, POINT pt);

// Draws the container as the picture renderer does, into cr with the container's
// top-left corner at the current origin. False without cairo or size.
bool DrawChartContainerInto(ChartContainer* container, cairo_t* cr);
// Draws the controls (statics, buttons, edits) whose parent is hwnd, shifted by
// (-dx, -dy), and the tree controls and grids at any depth below it.
void DrawWindowWidgetsInto(HWND hwnd, cairo_t* cr, bool controls);

}  // namespace UI
}  // namespace Quillon
