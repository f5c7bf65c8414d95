// What a desktop front-end needs from the message loop and the window table that
// the module never asks for: a wake call when work arrives from any thread, the
// due time of the next timer, a repaint call when a window changes, and the
// window tree itself.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace Host {

// Called (on the posting thread, outside the loop's lock) after a message is
// posted or a timer is set, so that a loop sleeping elsewhere can wake. Null stops.
void SetLoopWakeHandler(std::function<void()> wake);
// Milliseconds on the loop's clock until the earliest timer falls due (0 when one
// is due now); -1 when there is no timer.
int64_t MillisecondsToNextTimer();
// Whether posted messages wait in the queue.
bool HasPostedMessages();

// Called on the UI thread when a window's look may have changed: InvalidateRect,
// a move or resize, shown or hidden. Null stops.
void SetWindowChangeHandler(std::function<void(HWND)> changed);

// Child windows of a window in creation order (top-level windows for null).
std::vector<HWND> ChildWindows(HWND parent);

}  // namespace Host
}  // namespace Quillon
