/*
 * Carries messages to the thread that owns a window and calls WindowProc there. SendMessageA and
 * PostMessageA look the window up in the live set and call Enqueue, which wakes the owner; the
 * owner takes entries out in DispatchPending or WaitHandlingSends, while a sender from another
 * thread sleeps on replied_ until its Reply is done. g_liveMutex guards the live set, mutex_ the
 * queues and replies; where both are held, g_liveMutex is taken first.
 */
#include "platform/window_message.h"

#include <unordered_set>
#include <utility>

namespace {

// Windows that exist; a message for any other address is dropped.
std::mutex g_liveMutex;
std::unordered_set<CMessageWindow*>& LiveWindows() {
  static std::unordered_set<CMessageWindow*> live;
  return live;
}

}  // namespace

CMessageWindow::CMessageWindow(MessageThread& owner) : owner_(owner) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  LiveWindows().insert(this);
}

// The window leaves the live set before its queue entries are removed; the other way round, a
// message queued in between would stay behind with a dangling pointer.
CMessageWindow::~CMessageWindow() {
  {
    std::lock_guard<std::mutex> lock(g_liveMutex);
    LiveWindows().erase(this);
  }
  owner_.ForgetWindow(this);
}

LRESULT SendMessageA(CMessageWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::unique_lock<std::mutex> live(g_liveMutex);
  if (window == nullptr || LiveWindows().count(window) == 0) return 0;
  MessageThread& owner = window->OwnerThread();
  if (owner.IsOwnerThread()) {
    // The handler may itself send, post or create windows, which locks g_liveMutex again, and that
    // mutex is not recursive.
    live.unlock();
    return window->WindowProc(message, wParam, lParam);
  }
  auto reply = std::make_shared<MessageThread::Reply>();
  // Queued with g_liveMutex still held, so a destructor on another thread runs its ForgetWindow
  // after this and finds the entry.
  owner.Enqueue({window, message, wParam, lParam, reply});
  live.unlock();
  std::unique_lock<std::mutex> lock(owner.mutex_);
  owner.replied_.wait(lock, [&] { return reply->done; });
  return reply->result;
}

BOOL PostMessageA(CMessageWindow* window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> live(g_liveMutex);
  if (window == nullptr || LiveWindows().count(window) == 0) return 0;
  window->OwnerThread().Enqueue({window, message, wParam, lParam, nullptr});
  return 1;
}

MessageThread::MessageThread() : owner_(std::this_thread::get_id()) {}

MessageThread::~MessageThread() {
  // Release any sender still waiting; its window is gone with this thread.
  std::lock_guard<std::mutex> lock(mutex_);
  for (Entry& e : sent_) e.reply->done = true;
  sent_.clear();
  posted_.clear();
  replied_.notify_all();
}

void MessageThread::SetWakeHandler(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

void MessageThread::Enqueue(Entry entry) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    (entry.reply ? sent_ : posted_).push_back(entry);
    // One wake-up until the owner looks at its queue again: waking another
    // thread is dear, and it handles everything queued when it comes.
    if (wakePending_) return;
    wakePending_ = true;
    wake = wake_;
  }
  queued_.notify_all();
  // mutex_ is free here, but SendMessageA or PostMessageA still holds g_liveMutex, so the handler
  // must not send, post, or create or destroy a window.
  if (wake) wake();
}

bool MessageThread::HandleOneSent(std::unique_lock<std::mutex>& lock) {
  if (sent_.empty()) return false;
  Entry e = sent_.front();
  sent_.pop_front();
  lock.unlock();
  LRESULT result = e.window->WindowProc(e.message, e.wParam, e.lParam);
  lock.lock();
  e.reply->result = result;
  e.reply->done = true;
  replied_.notify_all();
  return true;
}

std::size_t MessageThread::DispatchPending() {
  std::unique_lock<std::mutex> lock(mutex_);
  wakePending_ = false;
  std::size_t handled = 0;
  while (HandleOneSent(lock)) ++handled;
  // The count is fixed at the start, so a handler that posts each time it runs cannot keep this
  // loop going. The queue can also shrink: with three posts waiting, if the first handler destroys
  // the window of the other two, n is still 2 but posted_ is empty.
  for (std::size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
    Entry e = posted_.front();
    posted_.pop_front();
    lock.unlock();
    e.window->WindowProc(e.message, e.wParam, e.lParam);
    lock.lock();
    ++handled;
    while (HandleOneSent(lock)) ++handled;
  }
  return handled;
}

void MessageThread::WaitForMessage(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // While this flag is set, Enqueue returns before it notifies queued_, and the wait would run its
  // full timeout.
  wakePending_ = false;
  if (sent_.empty() && posted_.empty()) queued_.wait_for(lock, timeout);
}

void MessageThread::WaitHandlingSends(const std::function<bool()>& done) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (HandleOneSent(lock)) {
    }
    lock.unlock();
    if (done()) return;
    lock.lock();
    wakePending_ = false;
    // Nothing signals queued_ when done() turns true, so the wait is kept short and done() is
    // asked again.
    if (sent_.empty()) queued_.wait_for(lock, std::chrono::milliseconds(5));
  }
}

void MessageThread::ForgetWindow(CMessageWindow* window) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(posted_, [window](const Entry& e) { return e.window == window; });
  bool released = false;
  std::erase_if(sent_, [&](const Entry& e) {
    if (e.window != window) return false;
    e.reply->done = true;
    released = true;
    return true;
  });
  if (released) replied_.notify_all();
}
