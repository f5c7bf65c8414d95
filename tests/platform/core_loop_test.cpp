// Message loop, windows and timers of the reference host.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/Window.h"

using Quillon::Host::CreateHostWindow;
using Quillon::Host::MessageLoop;

namespace {

// Every test runs on the virtual clock, so timers fire only when AdvanceClock moves time forward,
// never by wall time.
class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override { MessageLoop::Instance().UseVirtualClock(true); }
  // Draining the queue before switching the virtual clock off keeps messages posted by one test
  // from being delivered inside the next.
  void TearDown() override {
    MessageLoop::Instance().RunUntilIdle();
    MessageLoop::Instance().UseVirtualClock(false);
  }
  // Creates a window whose procedure appends each message and its wParam to log, except the
  // create, destroy, show and size notifications that creating and destroying a window send on
  // their own; log is captured by reference, so it must outlive the window.
  HWND Recorder(std::vector<std::pair<UINT, WPARAM>>& log, HWND parent = nullptr) {
    return CreateHostWindow(
        [&log](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
          if (msg != WM_CREATE && msg != WM_DESTROY && msg != WM_SHOWWINDOW && msg != WM_SIZE) log.push_back({msg, wp});
          // Returning twice wParam lets a test see that SendMessage hands back the procedure's
          // result: 21 gives 42.
          return (LRESULT)wp * 2;
        },
        parent);
  }
};

TEST_F(LoopTest, PostedMessagesRunInOrderAndSendRunsAtOnce) {
  std::vector<std::pair<UINT, WPARAM>> log;
  HWND w = Recorder(log);
  PostMessage(w, WM_USER + 1, 1, 0);
  PostMessage(w, WM_USER + 2, 2, 0);
  // SendMessage runs the procedure at once, ahead of the two queued posts, so log holds only
  // WM_USER+3 until RunUntilIdle delivers the posts and returns how many it ran.
  EXPECT_EQ(42, SendMessage(w, WM_USER + 3, 21, 0));
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(2u, MessageLoop::Instance().RunUntilIdle());
  ASSERT_EQ(3u, log.size());
  EXPECT_EQ((UINT)(WM_USER + 1), log[1].first);
  EXPECT_EQ((UINT)(WM_USER + 2), log[2].first);
  DestroyWindow(w);
}

TEST_F(LoopTest, MessagesForADestroyedWindowAreDropped) {
  std::vector<std::pair<UINT, WPARAM>> log;
  HWND w = Recorder(log);
  // The message is queued before the window dies; destroying the window drops it, and later posts
  // to the dead handle fail.
  PostMessage(w, WM_USER, 0, 0);
  DestroyWindow(w);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(LoopTest, DestroyingAParentDestroysChildren) {
  std::vector<std::pair<UINT, WPARAM>> log;
  HWND parent = Recorder(log);
  HWND child = Recorder(log, parent);
  // Posting to a window and all its descendants gives one log entry each, for parent and child.
  postmessage_allwindow(parent, WM_USER + 9, 0, 0);
  MessageLoop::Instance().RunUntilIdle();
  EXPECT_EQ(2u, log.size());
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(child));
}

TEST_F(LoopTest, TimersFireOnTheVirtualClockInDueOrder) {
  std::vector<std::pair<UINT, WPARAM>> log;
  HWND w = Recorder(log);
  SetTimer(w, 7, 100);
  SetTimer(w, 8, 250);
  MessageLoop::Instance().AdvanceClock(99);
  EXPECT_TRUE(log.empty());
  // Timer 7 ticks every 100 and timer 8 every 250, and advancing from 99 to 300 fires each due
  // tick in time order.
  MessageLoop::Instance().AdvanceClock(201);  // t = 300: 7@100, 7@200, 8@250, 7@300
  std::vector<WPARAM> ids;
  for (auto& e : log) {
    EXPECT_EQ((UINT)WM_TIMER, e.first);
    ids.push_back(e.second);
  }
  EXPECT_EQ((std::vector<WPARAM>{7, 7, 8, 7}), ids);
  KillTimer(w, 7);
  log.clear();
  // With timer 7 killed, the span from 300 to 600 holds only timer 8's tick at 500.
  MessageLoop::Instance().AdvanceClock(300);
  ASSERT_EQ(1u, log.size());  // 8@500
  EXPECT_EQ(8u, log[0].second);
  DestroyWindow(w);
  log.clear();
  // Destroying the window also stops its remaining timer.
  MessageLoop::Instance().AdvanceClock(1000);
  EXPECT_TRUE(log.empty());
}

TEST_F(LoopTest, PostsFromWorkersWakeRunUntil) {
  std::atomic<int> got{0};
  HWND w = CreateHostWindow([&](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    if (msg == WM_USER) got += (int)wp;
    return 0;
  });
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i)
    workers.emplace_back([w] {
      // Four threads post 250 messages of wParam 1 each, so got reaches 1000 only after every post
      // has run; RunUntil has to wake for posts made on other threads within its ten-second limit.
      for (int k = 0; k < 250; ++k) PostMessage(w, WM_USER, 1, 0);
    });
  EXPECT_TRUE(MessageLoop::Instance().RunUntil([&] { return got == 1000; }, std::chrono::seconds(10)));
  for (auto& t : workers) t.join();
  DestroyWindow(w);
}

TEST_F(LoopTest, WaitUntilClockReleasesWhenTheVirtualClockPasses) {
  std::atomic<bool> released{false};
  const int64_t due = MessageLoop::Instance().Now() + 500;
  std::thread t([&] {
    MessageLoop::Instance().WaitUntilClock(due);
    released = true;
  });
  // The waiting thread is released only once the virtual clock reaches due: 499 leaves it one
  // short, and the final 1 lets it through.
  MessageLoop::Instance().AdvanceClock(499);
  EXPECT_FALSE(released.load());
  MessageLoop::Instance().AdvanceClock(1);
  t.join();
  EXPECT_TRUE(released.load());
}

}  // namespace
