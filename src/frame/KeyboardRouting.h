// How the MDI client hands keyboard-wizard results and portfolio changes to the
// keyboard shortcut data. The keyboard shortcut data installs the functions; while
// none is installed the call is logged and dropped.
#pragma once

#include <functional>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

struct KeyboardRouting {
  std::function<void(HWND target)> setTarget;  // the window that receives wizard results
  std::function<void(HWND activeView)> goTo;   // open the workspace of the current security
  std::function<void(HWND activeView)> goToPortfolio;
};

void SetKeyboardRouting(const KeyboardRouting& routing);
void KeyboardSetTarget(HWND target);
void KeyboardGoTo(HWND activeView);
void KeyboardGoToPortfolio(HWND activeView);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
