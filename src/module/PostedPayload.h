// Data posted by address in a window message (a block of securities with 26097, a
// page address with 26105) must outlive the messages that carry it, however quickly
// the next one is posted.
#pragma once

#include <cstddef>
#include <memory>

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Holds `payload` until every message posted before this call has been dispatched:
// the host's queue is first in, first out, and the keeper's release is queued after
// them. Call it right after posting; any thread.
void KeepUntilDispatched(std::shared_ptr<const void> payload);
// Payloads held now.
size_t PayloadsInFlight();

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
