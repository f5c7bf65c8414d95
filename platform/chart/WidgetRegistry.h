// The tree controls and grids alive in the process, so that the renderer can draw
// the ones placed inside a window it is asked to draw.
#pragma once

#include <vector>

class TavTreeCtrl;

namespace Quillon {
namespace UI {

class TavGrid9;

namespace Widgets {

void AddTree(TavTreeCtrl* tree);
void RemoveTree(TavTreeCtrl* tree);
std::vector<TavTreeCtrl*> Trees();

void AddGrid(TavGrid9* grid);
void RemoveGrid(TavGrid9* grid);
std::vector<TavGrid9*> Grids();

}  // namespace Widgets
}  // namespace UI
}  // namespace Quillon
