// Worker threads in the shape the program expects: a controlling function
// taking one pointer-sized parameter and returning an unsigned result, and a
// thread object that can be waited on even after the thread has ended.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/win_types.h"

using AFX_THREADPROC = UINT (*)(void* param);

class CWinThread {
 public:
  ~CWinThread();  // waits for the thread if nobody did
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

  // True once the controlling function has returned.
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }
  // Blocks until the thread has ended. Safe to call more than once.
  void Wait();

 private:
  friend std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC, void*);
  CWinThread() = default;

  std::thread thread_;
  std::atomic<bool> ended_{false};
};

// Starts `proc(param)` on a new thread at once. Null when the system could not
// start a thread.
std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, void* param);
