#include "app/StopSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "host/NetBounds.h"

namespace verdan_app {

namespace {

constexpr auto kLeaveWithin = std::chrono::seconds(2);
constexpr auto kPokeEvery = std::chrono::milliseconds(50);

std::atomic<bool> g_stop{false};
std::atomic<bool> g_leaving{false};
int g_pipe[2] = {-1, -1};
pthread_t g_mainThread;
StopMode g_mode = StopMode::kCommand;
std::mutex g_hookMutex;
std::function<void()> g_hook;

// Only async-signal-safe calls here: the watcher thread does the rest.
void OnStopSignal(int) {
  if (g_stop.exchange(true)) {
    static const char kNow[] = "\nverdan: interrupted again, leaving now\n";
    (void)!write(2, kNow, sizeof kNow - 1);
    _exit(130);
  }
  const char c = 1;
  (void)!write(g_pipe[1], &c, 1);
}

// Interrupts a blocking read of the session's main thread (no SA_RESTART).
void OnPoke(int) {}

void Watch() {
  char c = 0;
  while (read(g_pipe[0], &c, 1) < 0 && errno == EINTR) {
  }
  const auto limit = std::chrono::steady_clock::now() + kLeaveWithin;
  if (g_mode == StopMode::kSession) {
    static const char kStop[] = "\nverdan: interrupted, the session ends (again to leave at once)\n";
    (void)!write(2, kStop, sizeof kStop - 1);
  } else {
    static const char kStop[] = "\nverdan: interrupted, stopping (again to leave at once)\n";
    (void)!write(2, kStop, sizeof kStop - 1);
  }
  Quillon::Host::InterruptRequests();
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    if (g_hook) g_hook();
  }
  // The signal may have gone to any thread; the session's main thread may be
  // blocked reading its next line, or about to: poke it until it leaves its loop.
  while (std::chrono::steady_clock::now() < limit) {
    if (g_mode == StopMode::kSession && !g_leaving.load()) pthread_kill(g_mainThread, SIGUSR2);
    std::this_thread::sleep_for(kPokeEvery);
  }
  static const char kLate[] = "verdan: not done within 2 s, leaving now\n";
  (void)!write(2, kLate, sizeof kLate - 1);
  _exit(130);
}

}  // namespace

void WatchStopSignals(StopMode mode) {
  static std::once_flag once;
  std::call_once(once, [mode] {
    if (pipe2(g_pipe, O_CLOEXEC) != 0) return;
    g_mode = mode;
    g_mainThread = pthread_self();
    std::thread(Watch).detach();
    struct sigaction poke {};
    poke.sa_handler = OnPoke;
    sigemptyset(&poke.sa_mask);
    poke.sa_flags = 0;
    sigaction(SIGUSR2, &poke, nullptr);
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    // The session's blocked line input must return on the signal.
    sa.sa_flags = mode == StopMode::kSession ? 0 : SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
  });
}

bool StopRequested() { return g_stop.load(); }

void SetStopHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hook = std::move(hook);
}

void SessionLeaving() { g_leaving.store(true); }

}  // namespace verdan_app
