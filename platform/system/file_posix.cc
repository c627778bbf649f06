/*
 * Describes and reads files through POSIX calls. A path and an open descriptor both yield a stat
 * record, which InfoOf turns into kind and size, so the two ways of asking agree. Open stores its
 * descriptor in handle_, the later calls work on it, and Close puts it back to -1. Failed calls
 * put errno into words through Reason.
 */
#include "platform/system/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

std::string Reason(int errorNumber) { return std::generic_category().message(errorNumber); }

FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::kRegular;
    info.size = static_cast<std::uint64_t>(st.st_size);
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::kDirectory;
  } else if (S_ISBLK(st.st_mode)) {
    info.kind = FileKind::kBlockDevice;
  }
  // A FIFO, a socket or a character device matched no branch and keeps the default kOther with
  // size 0.
  return info;
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

bool DescribePath(const std::string& path, FileInfo& info, std::string* reason, bool* missing) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (reason != nullptr) *reason = Reason(errno);
    // ENOTDIR means that a parent in the path is not a folder, so nothing can exist below it.
    if (missing != nullptr) *missing = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  info = InfoOf(st);
  return true;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

// device_ is left out because nothing in the POSIX implementation sets or reads it.
ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

bool ReadOnlyFile::Open(const std::string& path, std::string* reason) {
  Close();
  // O_NONBLOCK keeps a FIFO at the path from blocking the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (reason != nullptr) *reason = Reason(errno);
    return false;
  }
  handle_ = fd;
  return true;
}

bool ReadOnlyFile::IsOpen() const { return handle_ >= 0; }

void ReadOnlyFile::Close() {
  if (handle_ >= 0) ::close(Fd(handle_));
  handle_ = -1;
}

bool ReadOnlyFile::Describe(FileInfo& info, std::string* reason) const {
  struct stat st {};
  if (::fstat(Fd(handle_), &st) != 0) {
    if (reason != nullptr) *reason = Reason(errno);
    return false;
  }
  info = InfoOf(st);
  return true;
}

std::int64_t ReadOnlyFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset, std::string* reason) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // pread takes its own offset, so the descriptor's position neither matters nor moves.
    const ssize_t got = ::pread(Fd(handle_), bytes + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // An error after some bytes were read still gives -1; the partial count is dropped.
    if (got < 0) {
      if (reason != nullptr) *reason = Reason(errno);
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

