/*
 * Runs a function on its own std::thread and sets an atomic flag when it returns; Wait and the
 * destructor join, so the object outlives the thread's last write to it.
 */
#include "platform/worker_thread.h"

#include <system_error>

CWinThread::~CWinThread() { Wait(); }

void CWinThread::Wait() {
  if (thread_.joinable()) thread_.join();
}

std::unique_ptr<CWinThread> AfxBeginThread(AFX_THREADPROC proc, void* param) {
  std::unique_ptr<CWinThread> t(new CWinThread());
  CWinThread* self = t.get();
  try {
    t->thread_ = std::thread([self, proc, param] {
      proc(param);
      self->ended_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return t;
}
