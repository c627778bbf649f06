// CFile on the POSIX systems: a descriptor written with write(2); a replaced
// file is renamed over, links followed.
#include "platform/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>

#include "platform/atomic_file.h"

namespace {

// write(2) that reports a reader gone as EPIPE without raising SIGPIPE: the
// signal, sent to this thread, is blocked for the call and then taken back.
ssize_t WriteWithoutSigpipe(int fd, const char* data, std::size_t count) {
  sigset_t sigpipe;
  sigemptyset(&sigpipe);
  sigaddset(&sigpipe, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &sigpipe, &old);
  const ssize_t n = ::write(fd, data, count);
  const int err = errno;
  if (n < 0 && err == EPIPE && !alreadyPending) {
    const timespec noWait{};
    while (sigtimedwait(&sigpipe, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return n;
}

}  // namespace

bool CFile::LearnKind() {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    RecordFailure("open", errno);
    return false;
  }
  stream_ = !S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode);
  pipe_ = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  return true;
}

bool CFile::OpenDescriptor(const std::string& path, unsigned flags) {
  if (const std::optional<int> inherited = InheritedDescriptor(path)) {
    fd_ = ::fcntl(*inherited, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) RecordFailure("open", errno);
    return fd_ >= 0;
  }
  // O_NONBLOCK: a named pipe with no reader fails at once (ENXIO) instead
  // of waiting for one; writes then wait again as usual.
  int oflags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  std::string at = path;
  if ((flags & modeCreate) != 0) {
    if (!FollowLinks(path, at)) {
      RecordFailure("open", errno);
      return false;
    }
    struct stat existing {};
    if (::stat(at.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
      if (!OpenReplacement(at)) return false;
      // The new text takes the old file's place as it stood: the same
      // permission bits and, where allowed, the same owner.
      if (::fchown(fd_, existing.st_uid, existing.st_gid) != 0) {
        // Only root may give a file away; the file stays the writer's.
      }
      ::fchmod(fd_, existing.st_mode & 07777);
      return true;
    }
    // Nothing there yet (a pipe or a device is written as it is).
    oflags |= O_CREAT;
    if (::lstat(at.c_str(), &existing) != 0) {
      oflags |= O_EXCL;
      created_ = at;
    }
  }
  do {
    fd_ = ::open(at.c_str(), oflags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    created_.clear();
    const int err = errno;
    struct stat info {};
    if (err == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
      RecordFailure("open", "it is a named pipe that no program is reading");
    } else {
      RecordFailure("open", err);
    }
    return false;
  }
  const int status = ::fcntl(fd_, F_GETFL);
  if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) {
    RecordFailure("open", errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

void CFile::SyncAndRelease() {
  // One sync at the end: a write the system took but could not store (a
  // full quota, a network file system) fails here rather than unseen. Pipes,
  // terminals and devices cannot be synced and need not be.
  if (!Failed() && ::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    RecordFailure("write", errno);
  }
  // On Linux the descriptor is released even when close is interrupted, and
  // the data has been handed over; so EINTR is no failure and no retry.
  if (::close(fd_) != 0 && errno != EINTR) RecordFailure("close", errno);
  fd_ = -1;
}

void CFile::PutReplacementInPlace() {
  if (std::rename(temporary_.c_str(), replaces_.c_str()) != 0) {
    RecordFailure("rename", errno);
  } else {
    SyncFolder(ParentFolder(replaces_));
  }
}

void CFile::RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool CFile::WriteThrough(const char* data, std::size_t count) {
  // With a stop flag, a stream is written in pieces its reader has room for,
  // so that no single write can wait longer than the stop allows.
  constexpr std::size_t kRoomAfterPoll = PIPE_BUF;  // a writable pipe takes this much at once
  const bool watchReader = stream_ && stop_ != nullptr;
  while (count > 0) {
    if (watchReader && !WaitForReader()) return false;
    const std::size_t piece = watchReader && count > kRoomAfterPoll ? kRoomAfterPoll : count;
    const ssize_t n = pipe_ ? WriteWithoutSigpipe(fd_, data, piece) : ::write(fd_, data, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // write(2) returning 0 for a non-empty request means no progress is possible.
      const int err = n < 0 ? errno : EIO;
      if (err == EPIPE && !Failed()) readerGone_ = true;
      RecordFailure("write", err);
      return false;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool CFile::WaitForReader() {
  constexpr int kPollMs = 100;
  std::optional<std::chrono::steady_clock::time_point> stopSeen;
  for (;;) {
    pollfd entry{fd_, POLLOUT, 0};
    const int ready = ::poll(&entry, 1, kPollMs);
    if (ready > 0) return true;  // room, or an error the write will report
    if (ready < 0 && errno != EINTR) {
      RecordFailure("write", errno);
      return false;
    }
    if (stop_->load(std::memory_order_acquire) == 0) continue;
    const auto now = std::chrono::steady_clock::now();
    if (!stopSeen) stopSeen = now;
    if (now - *stopSeen >= kStopGrace) {
      RecordFailure("write", "the program reading it stopped taking text");
      return false;
    }
  }
}
