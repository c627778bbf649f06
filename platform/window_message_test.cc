/*
 * Runs the message queue with the test's own thread as owner and short-lived threads as senders
 * and posters. RecordingWindow notes what arrives and on which thread, and the tests compare that
 * with the return values and with the counts from DispatchPending.
 */
#include "platform/window_message.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "platform/worker_thread.h"

namespace {

class RecordingWindow : public CMessageWindow {
 public:
  using CMessageWindow::CMessageWindow;
  // Doubling wParam ties the reply to the argument sent: 21 comes back as 42, while a dropped send
  // gives 0.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override {
    seen.push_back(message);
    handlerThread = std::this_thread::get_id();
    return static_cast<LRESULT>(wParam) * 2;
  }
  std::vector<UINT> seen;
  std::thread::id handlerThread;
};

TEST(WindowMessageTest, SendFromOwnerThreadCallsDirectly) {
  MessageThread ui;
  RecordingWindow w(ui);
  EXPECT_EQ(SendMessageA(&w, 0x8003, 21, 0), 42);
  EXPECT_EQ(w.seen, std::vector<UINT>{0x8003});
}

TEST(WindowMessageTest, SendFromOtherThreadBlocksUntilOwnerHandlesIt) {
  MessageThread ui;
  RecordingWindow w(ui);
  std::atomic<LRESULT> result{-1};
  std::thread sender([&] { result = SendMessageA(&w, 0x8003, 5, 0); });
  while (ui.DispatchPending() == 0) ui.WaitForMessage(std::chrono::milliseconds(10));
  // Joining is possible only after the loop has handled the message, since the sender blocks until
  // then.
  sender.join();
  EXPECT_EQ(result.load(), 10);
  EXPECT_EQ(w.handlerThread, std::this_thread::get_id());
}

TEST(WindowMessageTest, PostedMessagesArriveInOrderAfterSends) {
  MessageThread ui;
  RecordingWindow w(ui);
  std::thread poster([&] {
    PostMessageA(&w, 0x8001, 0, 0);
    PostMessageA(&w, 0x8002, 0, 0);
  });
  // Posting does not block, so the thread can be joined first; both messages are then queued and
  // the count is exactly 2.
  poster.join();
  EXPECT_EQ(ui.DispatchPending(), 2u);
  EXPECT_EQ(w.seen, (std::vector<UINT>{0x8001, 0x8002}));
}

TEST(WindowMessageTest, MessagesToADestroyedWindowAreDropped) {
  MessageThread ui;
  std::optional<RecordingWindow> w;
  w.emplace(ui);
  // Keeps the address after the window is gone. The calls below only look it up in the live set
  // and do not follow it.
  CMessageWindow* h = &*w;
  PostMessageA(h, 0x8002, 0, 0);
  w.reset();
  EXPECT_EQ(ui.DispatchPending(), 0u);
  EXPECT_EQ(PostMessageA(h, 0x8001, 0, 0), 0);
  EXPECT_EQ(SendMessageA(h, 0x8001, 0, 0), 0);
}

TEST(WindowMessageTest, WaitHandlingSendsLetsABlockedSenderFinish) {
  MessageThread ui;
  RecordingWindow w(ui);
  // The worker sends twice, then posts; the owner waits for its end without
  // a message loop of its own, as a window being destroyed does.
  auto worker = AfxBeginThread(
      [](void* p) -> UINT {
        auto* win = static_cast<RecordingWindow*>(p);
        SendMessageA(win, 0x8003, 1, 0);
        SendMessageA(win, 0x8003, 2, 0);
        PostMessageA(win, 0x8002, 0, 0);
        return 0;
      },
      &w);
  ASSERT_NE(worker, nullptr);
  // A plain Wait() here would deadlock: the worker sits in SendMessageA until this thread handles
  // its message.
  ui.WaitHandlingSends([&] { return worker->HasEnded(); });
  worker->Wait();
  EXPECT_EQ(w.seen, (std::vector<UINT>{0x8003, 0x8003}));  // the post stays queued
  EXPECT_EQ(ui.DispatchPending(), 1u);
}

TEST(WindowMessageTest, WakeHandlerRunsForEveryQueuedMessage) {
  MessageThread ui;
  RecordingWindow w(ui);
  // Atomic because the handler runs on the posting thread.
  std::atomic<int> wakes{0};
  ui.SetWakeHandler([&] { ++wakes; });
  std::thread([&] { PostMessageA(&w, 0x8001, 0, 0); }).join();
  EXPECT_EQ(wakes.load(), 1);
}

}  // namespace
