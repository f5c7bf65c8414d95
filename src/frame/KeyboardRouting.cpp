/*
 * Keeps one process-wide set of routing functions behind a mutex. SetKeyboardRouting replaces the
 * whole set. Each Keyboard* call copies its function under the lock and runs it after releasing
 * the lock; while that function is empty it does nothing, or logs a warning for the go-to calls.
 */
#include "frame/KeyboardRouting.h"

#include <mutex>

#include "host/Log.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
// Guards the routing R() holds.
std::mutex& M() {
  static std::mutex m;
  return m;
}
KeyboardRouting& R() {
  static KeyboardRouting r;
  return r;
}
}  // namespace

void SetKeyboardRouting(const KeyboardRouting& routing) {
  std::lock_guard<std::mutex> lock(M());
  R() = routing;
}

void KeyboardSetTarget(HWND target) {
  // The copy is called outside the lock, so a routed function may itself call SetKeyboardRouting
  // without blocking on the non-recursive mutex.
  std::function<void(HWND)> fn;
  {
    std::lock_guard<std::mutex> lock(M());
    fn = R().setTarget;
  }
  if (fn) fn(target);
}

void KeyboardGoTo(HWND activeView) {
  std::function<void(HWND)> fn;
  {
    std::lock_guard<std::mutex> lock(M());
    fn = R().goTo;
  }
  if (fn)
    fn(activeView);
  else
    TavChartLog::LogWarning("[KeyboardShortcut::OnGoTo] keyboard jump is not available yet");
}

void KeyboardGoToPortfolio(HWND activeView) {
  std::function<void(HWND)> fn;
  {
    std::lock_guard<std::mutex> lock(M());
    fn = R().goToPortfolio;
  }
  if (fn)
    fn(activeView);
  else
    TavChartLog::LogWarning("[KeyboardShortcut::OnGoToPortfolio] portfolio jump is not available yet");
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
