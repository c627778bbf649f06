// Window messages between threads. A window belongs to the thread that owns
// its MessageThread and handles messages only there: SendMessageA blocks the
// caller until the owner thread has handled the message and returns its
// result; PostMessageA queues it and returns at once. A message for a window
// that no longer exists is dropped (a send then returns 0).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win_types.h"

class MessageThread;

#ifndef WM_APP  // as Windows' own header has it
inline constexpr UINT WM_APP = 0x8000;
#endif

class CMessageWindow {
 public:
  explicit CMessageWindow(MessageThread& owner);
  // Drops posted messages still queued for this window and releases senders
  // waiting on it. Destroy windows on their owner thread.
  virtual ~CMessageWindow();
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;

  // Handles one message on the owner thread.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  MessageThread& OwnerThread() const { return owner_; }

 private:
  MessageThread& owner_;
};

// A window is named by a pointer to it, where Windows has its HWND; on
// Windows these two overload Windows' own calls.
LRESULT SendMessageA(CMessageWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(CMessageWindow* window, UINT message, WPARAM wParam, LPARAM lParam);

// The message queue of one thread (the user-interface thread).
class MessageThread {
 public:
  // The constructing thread becomes the owner.
  MessageThread();
  ~MessageThread();
  MessageThread(const MessageThread&) = delete;
  MessageThread& operator=(const MessageThread&) = delete;

  // Called from any thread when a message is queued and the owner has not
  // been woken since it last looked at its queue, so that a toolkit's event
  // loop can schedule DispatchPending on the owner thread.
  void SetWakeHandler(std::function<void()> wake);

  bool IsOwnerThread() const { return std::this_thread::get_id() == owner_; }

  // Owner thread only. Handles the sent messages waiting, then the posted
  // messages that were queued when it was called. Returns how many.
  std::size_t DispatchPending();
  // Owner thread only. Blocks until a message is queued or `timeout` passes.
  void WaitForMessage(std::chrono::milliseconds timeout);
  // Owner thread only. Blocks until `done()` is true, handling sent messages
  // meanwhile (posted ones stay queued), so a thread blocked in SendMessageA
  // on this thread can go on and finish.
  void WaitHandlingSends(const std::function<bool()>& done);

 private:
  friend class CMessageWindow;
  friend LRESULT SendMessageA(CMessageWindow*, UINT, WPARAM, LPARAM);
  friend BOOL PostMessageA(CMessageWindow*, UINT, WPARAM, LPARAM);

  struct Reply {
    bool done = false;
    LRESULT result = 0;
  };
  struct Entry {
    CMessageWindow* window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::shared_ptr<Reply> reply;  // set for a sent message
  };

  void Enqueue(Entry entry);
  bool HandleOneSent(std::unique_lock<std::mutex>& lock);
  void ForgetWindow(CMessageWindow* window);

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable queued_;   // something was queued
  std::condition_variable replied_;  // a sent message was handled
  std::deque<Entry> sent_;
  std::deque<Entry> posted_;
  std::function<void()> wake_;
  bool wakePending_ = false;  // woken, and not yet looked at the queue
};
