// Bounds every HTTP reply is read under, whichever transport carries it: a cap on
// the size of a reply (small for logon and rights, larger for data), an overall
// deadline per request (not only an idle time-out), a deadline timer that fires
// once per request, and bounded inflating of gzip bodies.
//
//   Quillon::Host::NetBounds b = Quillon::Host::GetNetBounds();
//   b.deadline = std::chrono::seconds(10);
//   Quillon::Host::SetNetBounds(b);
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Quillon {
namespace Host {

struct NetBounds {
  size_t smallReplyBytes = 1u << 20;          // logon, rights: 1 MB
  size_t dataReplyBytes = 64u << 20;          // menus, files, report and analysis data: 64 MB
  std::chrono::milliseconds deadline{60000};  // a whole request, from send to the last byte
};

NetBounds GetNetBounds();
void SetNetBounds(const NetBounds& bounds);

// Reads the bounds from the [Network] section of a profile file, keys
// "SmallReplyKB", "DataReplyMB" and "RequestDeadlineSeconds"; missing or
// non-positive values keep the current bounds.
void LoadNetBounds(const std::string& profilePath);

// Runs `fire` once at `when` on the deadline thread unless cancelled before.
// `fire` must be short (cancel a request, set a flag).
uint64_t ScheduleDeadline(std::chrono::steady_clock::time_point when, std::function<void()> fire);
// Cancels a scheduled deadline; once it returns, `fire` is not running and never will.
void CancelDeadline(uint64_t id);

// Ctrl-C: every request in flight is cancelled now, and every one started later at
// once; their failures read "interrupted".
void InterruptRequests();
bool RequestsInterrupted();

enum class InflateResult { Ok, Malformed, OverCap };
// Inflates a gzip (or zlib) body into `out`, growing the output as it arrives and
// stopping as soon as it would pass `cap` bytes.
InflateResult InflateBounded(const unsigned char* data, size_t size, size_t cap, std::string& out);

// The first `max` bytes of a reply for a log line: printable ASCII kept, every
// other byte shown as \xHH, so that neither control characters nor half a
// multi-byte character reach the log.
std::string LogPreview(const std::string& bytes, size_t max = 64);

}  // namespace Host
}  // namespace Quillon
