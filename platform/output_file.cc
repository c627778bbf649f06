#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

CFile::CFile() = default;

CFile::~CFile() { Close(); }

bool CFile::Open(const std::string& path, unsigned flags) {
  Close();
  error_.clear();
  path_ = path;
  if ((flags & modeWrite) == 0) {
    RecordFailure("open", EINVAL);
    return false;
  }
  int oflags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  if ((flags & modeCreate) != 0) oflags |= O_CREAT | O_TRUNC;
  do {
    fd_ = ::open(path.c_str(), oflags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    RecordFailure("open", errno);
    return false;
  }
  buffer_.resize(kBufferSize);
  used_ = 0;
  return true;
}

void CFile::Write(const void* buffer, std::size_t count) {
  if (Failed()) return;
  if (fd_ < 0) {
    RecordFailure("write", EBADF);
    return;
  }
  const char* data = static_cast<const char*>(buffer);
  if (count <= buffer_.size() - used_) {
    if (count > 0) std::memcpy(buffer_.data() + used_, data, count);
    used_ += count;
    return;
  }
  if (!Flush()) return;
  if (count >= buffer_.size()) {
    WriteThrough(data, count);  // a large block goes straight to the system
    return;
  }
  std::memcpy(buffer_.data(), data, count);
  used_ = count;
}

bool CFile::Close() {
  if (fd_ < 0) return !Failed();
  Flush();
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
  used_ = 0;
  buffer_.clear();
  buffer_.shrink_to_fit();
  return !Failed();
}

bool CFile::IsOpen() const { return fd_ >= 0; }

bool CFile::Failed() const { return !error_.empty(); }

const std::string& CFile::Error() const { return error_; }

bool CFile::Flush() {
  const std::size_t pending = used_;
  used_ = 0;  // after a failure the bytes are dropped, as every later write is
  if (Failed()) return false;
  return pending == 0 || WriteThrough(buffer_.data(), pending);
}

bool CFile::WriteThrough(const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd_, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // write(2) returning 0 for a non-empty request means no progress is possible.
      RecordFailure("write", n < 0 ? errno : EIO);
      return false;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

void CFile::RecordFailure(const std::string& what, int err) {
  if (Failed()) return;
  error_ = what + (path_.empty() ? "" : " '" + path_ + "'") + ": " + std::system_category().message(err);
}
