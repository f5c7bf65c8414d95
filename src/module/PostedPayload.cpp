#include "module/PostedPayload.h"

#include <deque>
#include <mutex>

#include "host/Window.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

constexpr UINT kMsgRelease = WM_USER + 0x3700;

struct Keeper {
  std::mutex mutex;  // guards window and held
  HWND window = nullptr;
  std::deque<std::shared_ptr<const void>> held;
};

Keeper& TheKeeper() {
  static Keeper* keeper = new Keeper;  // posts may still be released during static teardown
  return *keeper;
}

}  // namespace

void KeepUntilDispatched(std::shared_ptr<const void> payload) {
  if (!payload) return;
  Keeper& k = TheKeeper();
  HWND window;
  {
    std::lock_guard<std::mutex> lock(k.mutex);
    if (!IsWindow(k.window)) {
      // A new loop (or the first use): what the old one never released goes.
      k.held.clear();
      k.window = Host::CreateHostWindow(
          [](HWND, UINT msg, WPARAM, LPARAM) -> LRESULT {
            if (msg != kMsgRelease) return 0;
            Keeper& keeper = TheKeeper();
            std::shared_ptr<const void> released;  // freed outside the lock
            std::lock_guard<std::mutex> inner(keeper.mutex);
            if (!keeper.held.empty()) {
              released = std::move(keeper.held.front());
              keeper.held.pop_front();
            }
            return 1;
          },
          nullptr, "VerdanPostedPayloads");
    }
    k.held.push_back(std::move(payload));
    window = k.window;
  }
  PostMessage(window, kMsgRelease, 0, 0);
}

size_t PayloadsInFlight() {
  std::lock_guard<std::mutex> lock(TheKeeper().mutex);
  return TheKeeper().held.size();
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
