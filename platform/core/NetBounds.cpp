// Reply bounds, the deadline thread and bounded inflating (host/NetBounds.h).
#include "host/NetBounds.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "host/Profile.h"

namespace Quillon {
namespace Host {

namespace {

// Guards the bounds Bounds() holds.
std::mutex& BoundsMutex() {
  static std::mutex m;
  return m;
}

NetBounds& Bounds() {
  static NetBounds b;
  return b;
}

// One thread fires the deadlines of every request in order of time.
class DeadlineThread {
 public:
  uint64_t Schedule(std::chrono::steady_clock::time_point when, std::function<void()> fire) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_) {
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    const uint64_t id = ++next_;
    byTime_.emplace(std::make_pair(when, id), std::move(fire));
    times_[id] = when;
    wake_.notify_all();
    return id;
  }

  // Every deadline fires now, and every one scheduled from now on at once.
  void Interrupt() {
    std::lock_guard<std::mutex> lock(mutex_);
    interrupted_.store(true);
    wake_.notify_all();
  }
  bool Interrupted() const { return interrupted_.load(); }

  void Cancel(uint64_t id) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = times_.find(id);
    if (it != times_.end()) {
      byTime_.erase(std::make_pair(it->second, id));
      times_.erase(it);
    }
    // A deadline firing right now finishes before its request goes away.
    if (std::this_thread::get_id() != runner_) done_.wait(lock, [&] { return firing_ != id; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    runner_ = std::this_thread::get_id();
    for (;;) {
      if (byTime_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto first = byTime_.begin();
      if (!interrupted_.load() && first->first.first > std::chrono::steady_clock::now()) {
        // A copy: the entry may be cancelled (and freed) while the wait has the lock released.
        const std::chrono::steady_clock::time_point when = first->first.first;
        wake_.wait_until(lock, when);
        continue;
      }
      const uint64_t id = first->first.second;
      std::function<void()> fire = std::move(first->second);
      byTime_.erase(first);
      times_.erase(id);
      firing_ = id;
      lock.unlock();
      try {
        fire();
      } catch (...) {
        // A deadline must never end the thread that serves the others.
      }
      lock.lock();
      firing_ = 0;
      done_.notify_all();
    }
  }

  std::mutex mutex_;  // guards the members below; the condition variables wait on it
  std::condition_variable wake_, done_;
  std::map<std::pair<std::chrono::steady_clock::time_point, uint64_t>, std::function<void()>> byTime_;
  std::map<uint64_t, std::chrono::steady_clock::time_point> times_;
  uint64_t next_ = 0;
  uint64_t firing_ = 0;
  bool started_ = false;
  std::atomic<bool> interrupted_{false};
  std::thread::id runner_;
};

DeadlineThread& Deadlines() {
  static DeadlineThread* d = new DeadlineThread();  // its thread outlives static destruction
  return *d;
}

}  // namespace

NetBounds GetNetBounds() {
  std::lock_guard<std::mutex> lock(BoundsMutex());
  return Bounds();
}

void SetNetBounds(const NetBounds& bounds) {
  std::lock_guard<std::mutex> lock(BoundsMutex());
  Bounds() = bounds;
}

void LoadNetBounds(const std::string& profilePath) {
  NetBounds b = GetNetBounds();
  const int smallKb = ::GetPrivateProfileInt("Network", "SmallReplyKB", 0, profilePath);
  const int dataMb = ::GetPrivateProfileInt("Network", "DataReplyMB", 0, profilePath);
  const int seconds = ::GetPrivateProfileInt("Network", "RequestDeadlineSeconds", 0, profilePath);
  if (smallKb > 0) b.smallReplyBytes = static_cast<size_t>(smallKb) << 10;
  if (dataMb > 0) b.dataReplyBytes = static_cast<size_t>(dataMb) << 20;
  if (seconds > 0) b.deadline = std::chrono::seconds(seconds);
  SetNetBounds(b);
}

uint64_t ScheduleDeadline(std::chrono::steady_clock::time_point when, std::function<void()> fire) {
  return Deadlines().Schedule(when, std::move(fire));
}

void InterruptRequests() { Deadlines().Interrupt(); }

bool RequestsInterrupted() { return Deadlines().Interrupted(); }

void CancelDeadline(uint64_t id) {
  if (id) Deadlines().Cancel(id);
}

InflateResult InflateBounded(const unsigned char* data, size_t size, size_t cap, std::string& out) {
  out.clear();
  if (!data || size == 0) return InflateResult::Malformed;
  // One inflate state per thread, reset between replies: a download inflates
  // thousands of replies on the same workers.
  struct State {
    z_stream zs{};
    bool ready = false;
    // 32 + MAX_WBITS: gzip and zlib headers.
    State() { ready = inflateInit2(&zs, 32 + MAX_WBITS) == Z_OK; }
    ~State() {
      if (ready) inflateEnd(&zs);
    }
  };
  thread_local State state;
  if (!state.ready || inflateReset(&state.zs) != Z_OK) return InflateResult::Malformed;
  z_stream& zs = state.zs;
  zs.next_in = const_cast<unsigned char*>(data);
  zs.avail_in = static_cast<uInt>(size);  // replies are capped far below 4 GB
  InflateResult result = InflateResult::Malformed;
  // The output grows as it arrives, one step at a time, never past the cap.
  size_t step = std::min<size_t>(std::max<size_t>(size * 2, 4096), 1u << 20);
  for (;;) {
    if (out.size() >= cap + 1) {
      result = InflateResult::OverCap;
      break;
    }
    const size_t have = out.size();
    const size_t grow = std::min(step, cap + 1 - have);  // one byte over the cap tells "too big"
    out.resize(have + grow);
    zs.next_out = reinterpret_cast<unsigned char*>(&out[have]);
    zs.avail_out = static_cast<uInt>(grow);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    out.resize(have + (grow - zs.avail_out));
    if (rc == Z_STREAM_END) {
      result = out.size() > cap ? InflateResult::OverCap : InflateResult::Ok;
      break;
    }
    if (rc != Z_OK && !(rc == Z_BUF_ERROR && zs.avail_out == 0)) break;  // malformed or truncated
    if (zs.avail_in == 0 && zs.avail_out != 0) break;                    // input ended early
    if (step < (8u << 20)) step *= 2;
  }
  if (result != InflateResult::Ok) out.clear();
  return result;
}

std::string LogPreview(const std::string& bytes, size_t max) {
  std::string out;
  const size_t n = std::min(bytes.size(), max);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace Host
}  // namespace Quillon
