// Windows, the message queue and timers of the reference host.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "host/Window.h"
#include "core/LoopHooks.h"

namespace Quillon {
namespace Host {
namespace {

// One record per live window, stored in LoopState::windows under its handle. Every message
// dispatched to the handle goes to proc. paints counts InvalidateRect calls and moves made with
// repaint set, and GetWindowPaintCount reads it back.
struct WindowRec {
  WndProc proc;
  HWND parent = nullptr;
  std::string className;
  std::string title;
  bool visible = false;
  RECT rect;
  int paints = 0;
};

// A message queued by PostMessage and later delivered by RunOnePosted in first-in, first-out
// order.
struct Posted {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// period and due are milliseconds on the loop clock that NowLocked reads. due is the next time the
// timer fires.
struct TimerRec {
  int64_t period = 0;
  int64_t due = 0;
  uint64_t seq = 0;  // order of creation breaks ties
};

// State shared by windows, posting, timers and the clock. Every access takes mutex. Wake and
// Changed copy their callbacks out under the lock and call them after releasing it, so a handler
// can post messages or set timers without deadlocking.
struct LoopState {
  std::mutex mutex;  // guards the members below; the condition variables wait on it
  // PostMessage and SetTimer notify cv, which RunUntil waits on. clockCv is notified when virtual
  // time moves or the clock mode changes, and WaitUntilClock sleeps on it.
  std::condition_variable cv;
  std::condition_variable clockCv;
  std::map<HWND, WindowRec> windows;
  std::deque<Posted> queue;
  // Keyed by window and timer id, so setting the same pair again replaces the existing timer
  // instead of adding a second one.
  std::map<std::pair<HWND, UINT_PTR>, TimerRec> timers;
  // CreateHostWindow hands out this value and then adds 4, so handles are never reused in the
  // process, even after Reset.
  uintptr_t nextHandle = 0x1000;
  uint64_t timerSeq = 0;
  // While true, time stays at virtualNow until AdvanceClock or UseVirtualClock changes it.
  bool virtualClock = false;
  int64_t virtualNow = 0;
  // Origin of real time: the real clock reads as milliseconds elapsed since this point.
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::function<void()> wake;         // a front-end's loop to wake on new work
  std::function<void(HWND)> changed;  // a front-end's repaint of a changed window
};

LoopState& S() {
  static LoopState* s = new LoopState();  // outlives static destruction of modules
  return *s;
}

// The caller must hold s.mutex. Example: with the virtual clock off and 1500 ms elapsed since
// start, this returns 1500.
int64_t NowLocked(const LoopState& s) {
  if (s.virtualClock) return s.virtualNow;
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.start).count();
}

// Copies the proc under the lock so the dispatch itself runs unlocked. An unknown handle yields an
// empty WndProc.
WndProc ProcOf(HWND hwnd) {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  return it == s.windows.end() ? WndProc() : it->second.proc;
}

void Wake() {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    wake = S().wake;
  }
  if (wake) wake();
}

void Changed(HWND hwnd) {
  std::function<void(HWND)> changed;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    changed = S().changed;
  }
  if (changed) changed(hwnd);
}

// A message to an unknown or destroyed window is dropped and returns 0.
LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  WndProc proc = ProcOf(hwnd);
  if (!proc) return 0;
  return proc(hwnd, msg, wp, lp);
}

// Pops one posted message; false when the queue is empty.
bool RunOnePosted() {
  LoopState& s = S();
  // The message is copied and popped under the lock, then dispatched unlocked. A handler that
  // posts more messages adds them to the back of the queue, and the same drain handles them.
  Posted p;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.queue.empty()) return false;
    p = s.queue.front();
    s.queue.pop_front();
  }
  Dispatch(p.hwnd, p.msg, p.wp, p.lp);
  return true;
}

// Fires the earliest timer due at or before `until`; false when none is due.
bool FireOneTimer(int64_t until, bool moveVirtualClock) {
  LoopState& s = S();
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // The scan picks the smallest due at or before until, and on equal due the lowest seq.
    // Example: timers due at 100 with seq 5 and seq 2, until 120: the seq 2 timer fires.
    auto best = s.timers.end();
    for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
      if (it->second.due > until) continue;
      if (best == s.timers.end() || it->second.due < best->second.due ||
          (it->second.due == best->second.due && it->second.seq < best->second.seq))
        best = it;
    }
    if (best == s.timers.end()) return false;
    // Only AdvanceClock sets moveVirtualClock. Virtual time jumps to the timer's due time, so the
    // handler reads that time from Now, and WaitUntilClock waiters are woken.
    if (moveVirtualClock && s.virtualClock && best->second.due > s.virtualNow) {
      s.virtualNow = best->second.due;
      s.clockCv.notify_all();
    }
    hwnd = best->first.first;
    id = best->first.second;
    // The timer is rescheduled before dispatch, so a KillTimer or SetTimer in the handler acts on
    // the updated record. A period of 0 still advances by 1 ms, so AdvanceClock's loop ends. On
    // the real clock a late timer skips missed periods. Example: period 10, due 100, now 135: due
    // becomes 110, then is raised to 136.
    best->second.due += std::max<int64_t>(1, best->second.period);
    if (!s.virtualClock) best->second.due = std::max(best->second.due, NowLocked(s) + 1);
  }
  Dispatch(hwnd, WM_TIMER, id, 0);
  return true;
}

}  // namespace

// The record exists before WM_CREATE is dispatched, so IsWindow is already true and the proc is
// found during creation.
HWND CreateHostWindow(WndProc proc, HWND parent, const std::string& className, const std::string& title) {
  LoopState& s = S();
  HWND h;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    h = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    WindowRec rec;
    rec.proc = std::move(proc);
    rec.parent = parent;
    rec.className = className;
    rec.title = title;
    s.windows[h] = std::move(rec);
  }
  Dispatch(h, WM_CREATE, 0, 0);
  return h;
}

// An unknown handle is ignored.
void SetWindowProc(HWND hwnd, WndProc proc) {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it != s.windows.end()) it->second.proc = std::move(proc);
}

MessageLoop& MessageLoop::Instance() {
  static MessageLoop loop;
  return loop;
}

// Returns the number of messages and timers handled. Each pass drains the queue, then fires at
// most one due timer, and passes repeat until one does nothing. Messages a timer posts therefore
// run before the next timer. Virtual time is not moved here.
size_t MessageLoop::RunUntilIdle() {
  size_t n = 0;
  for (;;) {
    bool did = false;
    while (RunOnePosted()) {
      ++n;
      did = true;
    }
    int64_t now;
    {
      std::lock_guard<std::mutex> lock(S().mutex);
      now = NowLocked(S());
    }
    if (FireOneTimer(now, false)) {
      ++n;
      did = true;
    }
    if (!did) return n;
  }
}

// Returns true as soon as pred holds after an idle run. At the deadline it returns pred's last
// value. Between runs it waits at most 20 ms, and less when a real-clock timer is due sooner.
bool MessageLoop::RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    RunUntilIdle();
    if (pred()) return true;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return pred();
    LoopState& s = S();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Example: deadline 500 ms away and nearest timer due in 7 ms, so the wait is 7 ms. Under the
    // virtual clock timers are not consulted, since they only come due through AdvanceClock.
    auto wake = std::min(deadline, now + std::chrono::milliseconds(20));
    if (!s.virtualClock) {
      int64_t due = INT64_MAX;
      for (auto& t : s.timers) due = std::min(due, t.second.due);
      if (due != INT64_MAX)
        wake = std::min(wake, now + std::chrono::milliseconds(std::max<int64_t>(0, due - NowLocked(s))));
    }
    // The wait ends when a message is queued or the wake time passes.
    s.cv.wait_until(lock, wake, [&] { return !s.queue.empty(); });
  }
}

// Runs the loop for the whole span, because the predicate never holds.
void MessageLoop::RunFor(std::chrono::milliseconds span) {
  RunUntil([] { return false; }, span);
}

// Turning the virtual clock on freezes time at the current real reading. Turning it off shifts
// each timer by the gap between real and virtual time, so it keeps its remaining delay. Example:
// virtualNow 1000 and real 4000 give delta 3000, so a timer due at 1050 moves to 4050, still 50 ms
// away.
void MessageLoop::UseVirtualClock(bool on) {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (on && !s.virtualClock) s.virtualNow = NowLocked(s);
  if (!on && s.virtualClock) {
    // Re-base timers onto the real clock.
    int64_t delta =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s.start).count() -
        s.virtualNow;
    for (auto& t : s.timers) t.second.due += delta;
  }
  s.virtualClock = on;
  s.clockCv.notify_all();
}

bool MessageLoop::IsVirtualClock() const {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.virtualClock;
}

int64_t MessageLoop::Now() const {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return NowLocked(s);
}

// Fires every timer due up to now plus ms, in due order, and drains posted messages before each
// one. A periodic timer fires once per period inside the span. Example: virtual clock at 0, period
// 30, due 10, AdvanceClock(100): it fires at 10, 40, 70 and 100.
void MessageLoop::AdvanceClock(int64_t ms) {
  int64_t target;
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    target = NowLocked(S()) + ms;
  }
  for (;;) {
    while (RunOnePosted()) {
    }
    if (!FireOneTimer(target, true)) break;
  }
  {
    std::lock_guard<std::mutex> lock(S().mutex);
    // max keeps time from moving backwards. Virtual time ends at target even when the last timer
    // fired earlier. On the real clock only timers are affected.
    if (S().virtualClock) S().virtualNow = std::max(S().virtualNow, target);
  }
  S().clockCv.notify_all();
  RunUntilIdle();
}

// Blocks until the loop clock reaches due. Under the virtual clock it waits with no timeout, so
// another thread must call AdvanceClock or UseVirtualClock. On the real clock it sleeps for the
// remaining milliseconds and checks again.
void MessageLoop::WaitUntilClock(int64_t due) {
  LoopState& s = S();
  std::unique_lock<std::mutex> lock(s.mutex);
  while (NowLocked(s) < due) {
    if (s.virtualClock)
      s.clockCv.wait(lock);
    else
      s.clockCv.wait_for(lock, std::chrono::milliseconds(due - NowLocked(s)));
  }
}

// Drops windows, queued messages and timers without dispatching WM_DESTROY. Clock mode, the handle
// counter and the handlers are kept.
void MessageLoop::Reset() {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows.clear();
  s.queue.clear();
  s.timers.clear();
}

void SetLoopWakeHandler(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().wake = std::move(wake);
}

// Returns -1 when there are no timers. Otherwise it returns milliseconds until the earliest timer,
// or 0 if that timer is overdue.
int64_t MillisecondsToNextTimer() {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.timers.empty()) return -1;
  int64_t due = INT64_MAX;
  for (auto& t : s.timers) due = std::min(due, t.second.due);
  return std::max<int64_t>(0, due - NowLocked(s));
}

bool HasPostedMessages() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return !S().queue.empty();
}

void SetWindowChangeHandler(std::function<void(HWND)> changed) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().changed = std::move(changed);
}

// Lists direct children only, in handle order.
std::vector<HWND> ChildWindows(HWND parent) {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::vector<HWND> out;
  for (auto& w : S().windows)
    if (w.second.parent == parent) out.push_back(w.first);
  return out;
}

size_t MessageLoop::PendingMessages() const {
  LoopState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.queue.size();
}

}  // namespace Host
}  // namespace Quillon

using Quillon::Host::S;

namespace {
std::vector<HWND> ChildrenOf(HWND hwnd) {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::vector<HWND> out;
  for (auto& w : S().windows)
    if (w.second.parent == hwnd) out.push_back(w.first);
  return out;
}
}  // namespace

// Children are destroyed depth-first, so they get WM_DESTROY before their parent. The window's own
// proc runs before its record and timers are erased. Messages still queued for it are dropped at
// dispatch.
BOOL DestroyWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  for (HWND child : ChildrenOf(hwnd)) DestroyWindow(child);
  Quillon::Host::Dispatch(hwnd, WM_DESTROY, 0, 0);
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.windows.erase(hwnd);
  for (auto it = s.timers.begin(); it != s.timers.end();) {
    if (it->first.first == hwnd)
      it = s.timers.erase(it);
    else
      ++it;
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().windows.count(hwnd) ? TRUE : FALSE;
}

// Returns FALSE for an unknown window. Otherwise it wakes RunUntil's waiter and the front-end
// after releasing the lock.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.windows.count(hwnd)) return FALSE;
    s.queue.push_back({hwnd, msg, wp, lp});
  }
  s.cv.notify_all();
  Quillon::Host::Wake();
  return TRUE;
}

// Runs the proc at once on the caller's thread, bypassing the queue.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return Quillon::Host::Dispatch(hwnd, msg, wp, lp); }

// Posts to the window and then, recursively, to each descendant, parent before children.
void postmessage_allwindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!IsWindow(hwnd)) return;
  PostMessage(hwnd, msg, wp, lp);
  for (HWND child : ChildrenOf(hwnd)) postmessage_allwindow(child, msg, wp, lp);
}

// Setting an existing window and id restarts it with the new period and a new seq. Returns 0 for
// an unknown window. Otherwise it returns id, or 1 when id is 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void*) {
  auto& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.windows.count(hwnd)) return 0;
    Quillon::Host::TimerRec t;
    t.period = elapseMs;
    t.due = Quillon::Host::NowLocked(s) + elapseMs;
    t.seq = s.timerSeq++;
    s.timers[{hwnd, id}] = t;
    s.cv.notify_all();
  }
  Quillon::Host::Wake();
  return id ? id : 1;
}

// Returns TRUE only when a timer existed for the pair.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.timers.erase({hwnd, id}) ? TRUE : FALSE;
}

namespace {
// Runs f on the record under the loop mutex. For an unknown handle it returns a value-initialised
// result: FALSE, nullptr, an empty string or 0. f must not take the loop mutex again, since
// std::mutex is not recursive.
template <typename F>
auto WithWindow(HWND hwnd, F f) -> decltype(f(std::declval<Quillon::Host::WindowRec&>())) {
  auto& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.windows.find(hwnd);
  if (it == s.windows.end()) return decltype(f(it->second))();
  return f(it->second);
}
}  // namespace

// Returns the previous visibility. Any cmd other than SW_HIDE shows the window. WM_SHOWWINDOW and
// the change notice go out unlocked, and only when visibility actually flips.
BOOL ShowWindow(HWND hwnd, int cmd) {
  int was = -1;
  WithWindow(hwnd, [&](Quillon::Host::WindowRec& w) {
    was = w.visible ? 1 : 0;
    w.visible = cmd != SW_HIDE;
    return 0;
  });
  if (was < 0) return FALSE;
  if ((cmd != SW_HIDE) != (was == 1)) {
    Quillon::Host::Dispatch(hwnd, WM_SHOWWINDOW, cmd != SW_HIDE, 0);
    Quillon::Host::Changed(hwnd);
  }
  return was == 1 ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  return WithWindow(hwnd, [](Quillon::Host::WindowRec& w) { return w.visible ? TRUE : FALSE; });
}

BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint) {
  bool changed = false;
  BOOL ok = WithWindow(hwnd, [&](Quillon::Host::WindowRec& rec) {
    RECT r;
    r.left = x;
    r.top = y;
    r.right = x + w;
    r.bottom = y + h;
    changed =
        r.left != rec.rect.left || r.top != rec.rect.top || r.right != rec.rect.right || r.bottom != rec.rect.bottom;
    rec.rect = r;
    if (repaint) rec.paints++;
    return TRUE;
  });
  if (ok && changed) {
    // Width goes in the low 16 bits and height in the high 16 bits, as ModuleProc decodes them.
    // Example: 800 by 600 gives 0x02580320. This is sent only when the rect changed.
    Quillon::Host::Dispatch(hwnd, WM_SIZE, 0, (LPARAM)(((uint32_t)h << 16) | ((uint32_t)w & 0xFFFF)));
    Quillon::Host::Changed(hwnd);
  }
  return ok;
}

BOOL GetWindowRect(HWND hwnd, RECT* rc) {
  return WithWindow(hwnd, [&](Quillon::Host::WindowRec& w) {
    if (rc) *rc = w.rect;
    return TRUE;
  });
}

// The client rect starts at the origin and has the window's size.
BOOL GetClientRect(HWND hwnd, RECT* rc) {
  return WithWindow(hwnd, [&](Quillon::Host::WindowRec& w) {
    if (rc) {
      rc->left = 0;
      rc->top = 0;
      rc->right = w.rect.right - w.rect.left;
      rc->bottom = w.rect.bottom - w.rect.top;
    }
    return TRUE;
  });
}

// The region and erase flag are ignored. Each call counts a paint and notifies the change handler.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  BOOL ok = WithWindow(hwnd, [](Quillon::Host::WindowRec& w) {
    w.paints++;
    return TRUE;
  });
  if (ok) Quillon::Host::Changed(hwnd);
  return ok;
}

BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

HWND GetParent(HWND hwnd) {
  return WithWindow(hwnd, [](Quillon::Host::WindowRec& w) { return w.parent; });
}

HWND SetParent(HWND hwnd, HWND parent) {
  return WithWindow(hwnd, [&](Quillon::Host::WindowRec& w) {
    HWND old = w.parent;
    w.parent = parent;
    return old;
  });
}

// The desktop is an ordinary parentless window with a no-op proc. It is recreated when Reset or
// DestroyWindow has removed it, so the returned handle is always live.
HWND GetDesktopWindow() {
  static HWND desktop =
      Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, "#Desktop", "");
  if (!IsWindow(desktop))
    desktop = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr,
                                              "#Desktop", "");
  return desktop;
}

BOOL SetWindowText(HWND hwnd, const utility::string_t& text) {
  return WithWindow(hwnd, [&](Quillon::Host::WindowRec& w) {
    w.title = text;
    return TRUE;
  });
}

utility::string_t GetWindowText(HWND hwnd) {
  return WithWindow(hwnd, [](Quillon::Host::WindowRec& w) { return w.title; });
}

std::string GetWindowClassName(HWND hwnd) {
  return WithWindow(hwnd, [](Quillon::Host::WindowRec& w) { return w.className; });
}

int GetWindowPaintCount(HWND hwnd) {
  return WithWindow(hwnd, [](Quillon::Host::WindowRec& w) { return w.paints; });
}

// ---- background tasks ----
#include <pthread.h>

#include <thread>

namespace Quillon {
namespace Host {
namespace {
// Holds each thread started by Run until WaitAll joins it.
struct Tasks {
  std::mutex mutex;  // guards threads
  std::vector<std::thread> threads;
};
Tasks& T() {
  static Tasks* t = new Tasks();
  return *t;
}
}  // namespace

// Each task gets its own thread. Exceptions are swallowed, because one escaping a thread function
// would terminate the process.
void TaskPool::Run(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(T().mutex);
  T().threads.emplace_back([task]() {
    pthread_setname_np(pthread_self(), "verdan-task");  // tells pool work apart in profiles and debuggers
    try {
      task();
    } catch (...) {
    }
  });
}

// Swaps the list out under the lock, so tasks may call Run while this joins. Threads started after
// the swap are left for a later WaitAll.
void TaskPool::WaitAll() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(T().mutex);
    threads.swap(T().threads);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

}  // namespace Host
}  // namespace Quillon
