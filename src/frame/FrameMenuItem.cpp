#include "frame/FrameMenuItem.h"

#include <atomic>

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
std::atomic<int32_t> g_nextItemId{0};
}  // namespace

FrameMenuItem::FrameMenuItem() : id_(++g_nextItemId) {}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
