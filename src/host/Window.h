// Windows, the user-interface message loop and timers of the reference host.
//
// A window is a handle with a message procedure. PostMessage is thread-safe and
// queues; SendMessage runs the procedure at once on the calling (UI) thread; timers
// fire on the UI thread when the loop's clock passes their due time. The clock is
// either the real monotonic clock or a virtual one that tests advance by hand.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "host/Types.h"

// Messages the host itself sends to window procedures.
enum : UINT {
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_SIZE = 0x0005,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_SHOWWINDOW = 0x0018,
  WM_TIMER = 0x0113,
  WM_COMMAND = 0x0111,
  WM_USER = 0x0400,
};

namespace Quillon {
namespace Host {

using WndProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Creates a window. The procedure receives WM_CREATE synchronously before return.
HWND CreateHostWindow(WndProc proc, HWND parent = nullptr, const std::string& className = "",
                      const std::string& title = "");
// Replaces the message procedure of an existing window.
void SetWindowProc(HWND hwnd, WndProc proc);

class MessageLoop {
 public:
  static MessageLoop& Instance();

  // Runs posted messages and due timers until nothing is left to do now.
  // Returns the number of messages and timers dispatched.
  size_t RunUntilIdle();
  // Runs the loop until pred() holds or the real-time limit passes; waits for posts
  // from other threads in between. Returns pred().
  bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit);
  // Runs the loop for the given real time (program use).
  void RunFor(std::chrono::milliseconds span);

  // Clock. In virtual mode Now() moves only through AdvanceClock, which fires the
  // timers that fall due on the way, in order.
  void UseVirtualClock(bool on);
  bool IsVirtualClock() const;
  int64_t Now() const;  // milliseconds
  void AdvanceClock(int64_t ms);
  // Blocks the calling (worker) thread until the loop's clock reaches `when` (take
  // Now() + delay on the thread that starts the wait): real time on the real clock,
  // AdvanceClock calls on the virtual one.
  void WaitUntilClock(int64_t when);

  // Drops every window, message and timer (test isolation).
  void Reset();

  size_t PendingMessages() const;

 private:
  MessageLoop() = default;
};

// Background tasks of the host (threads that never touch windows except through
// the thread-safe calls). WaitAll joins every task started so far.
class TaskPool {
 public:
  static void Run(std::function<void()> task);
  static void WaitAll();
};

}  // namespace Host
}  // namespace Quillon

BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Posts to the window and every window below it.
void postmessage_allwindow(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* unused = nullptr);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
BOOL GetWindowRect(HWND hwnd, RECT* rc);
BOOL GetClientRect(HWND hwnd, RECT* rc);
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND parent);
HWND GetDesktopWindow();
BOOL SetWindowText(HWND hwnd, const utility::string_t& text);
utility::string_t GetWindowText(HWND hwnd);
std::string GetWindowClassName(HWND hwnd);
// Number of repaints requested for the window (InvalidateRect calls).
int GetWindowPaintCount(HWND hwnd);

// MFC-style window wrapper the host hands to the module (main frame).
class CWnd {
 public:
  CWnd() = default;
  explicit CWnd(HWND h) : m_hWnd(h) {}
  virtual ~CWnd() = default;
  HWND GetSafeHwnd() const { return m_hWnd; }
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  HWND m_hWnd = nullptr;
};
