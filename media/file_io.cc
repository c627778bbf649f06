/*
 * Gives a file descriptor a single owner that closes it once, and wraps pread in a loop that ends
 * only with the full count or a failure.
 */
#include "media/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check, a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

bool ReadFullyAt(int fd, void* buffer, std::size_t size, off_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Zero means end of file; retrying would loop forever.
    if (got == 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::string CannotOpenMessage(const std::string& path, int errorNumber) {
  return "cannot open '" + path + "': " + std::generic_category().message(errorNumber);
}
