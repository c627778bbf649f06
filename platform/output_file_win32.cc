// CFile on Windows: the file is a handle of the system's (kept as a C
// runtime descriptor), written with WriteFile. A pipe's reader cannot be
// waited for with a time limit here, so writes to a pipe or console wait as
// long as their reader takes: a stop flag changes nothing.
#include "platform/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/system/win32_text.h"

namespace {

// The descriptor a shell-style name stands for: /dev/stdout, /dev/stderr,
// /dev/fd/N.
std::optional<int> InheritedDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string prefix = "/dev/fd/";
  if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 || path.compare(0, prefix.size(), prefix) != 0 ||
      path.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(path.substr(prefix.size()));
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Whether a failed write's error says that the pipe's reader has gone: the
// pipe is being closed (Windows), or no longer connected (Wine).
bool ReaderGoneError(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

// The reason for the last failed call, as the POSIX systems say it for a
// pipe whose reader has gone.
std::string LastErrorText() {
  const DWORD error = ::GetLastError();
  if (ReaderGoneError(error)) return "Broken pipe";
  return SystemErrorText(error);
}

}  // namespace

CFile::CFile() = default;

CFile::~CFile() { Close(); }

bool CFile::Open(const std::string& path, unsigned flags) {
  Close();
  error_.clear();
  readerGone_ = false;
  path_ = path;
  if ((flags & modeWrite) == 0) {
    RecordFailure("open", EINVAL);
    return false;
  }
  if (!OpenDescriptor(path, flags)) return false;
  const DWORD type = ::GetFileType(HandleOf(fd_));
  stream_ = type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
  pipe_ = type == FILE_TYPE_PIPE;
  buffer_.resize(kBufferSize);
  used_ = 0;
  return true;
}

bool CFile::OpenDescriptor(const std::string& path, unsigned flags) {
  if (const std::optional<int> inherited = InheritedDescriptor(path)) {
    fd_ = ::_dup(*inherited);
    if (fd_ < 0) RecordFailure("open", errno);
    return fd_ >= 0;
  }
  // Created when missing, emptied with modeCreate; others may read it
  // meanwhile, as they may on the POSIX systems.
  const DWORD disposition = (flags & modeCreate) != 0 ? OPEN_ALWAYS : OPEN_EXISTING;
  const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    RecordFailure("open", LastErrorText());
    return false;
  }
  if ((flags & modeCreate) != 0 && ::GetFileType(file) == FILE_TYPE_DISK && !::SetEndOfFile(file)) {
    RecordFailure("open", LastErrorText());
    ::CloseHandle(file);
    return false;
  }
  fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd_ < 0) {
    RecordFailure("open", errno);
    ::CloseHandle(file);
    return false;
  }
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
  // One flush to the disk at the end: a write the system took but could not
  // store fails here rather than unseen. Pipes and consoles have nothing to
  // flush.
  if (!Failed() && !stream_ && !::FlushFileBuffers(HandleOf(fd_)) && ::GetLastError() != ERROR_INVALID_FUNCTION) {
    RecordFailure("write", LastErrorText());
  }
  if (::_close(fd_) != 0) RecordFailure("close", errno);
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
    const DWORD piece = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
    DWORD written = 0;
    if (!::WriteFile(HandleOf(fd_), data, piece, &written, nullptr)) {
      const DWORD error = ::GetLastError();
      if (ReaderGoneError(error) && !Failed()) readerGone_ = true;
      ::SetLastError(error);
      RecordFailure("write", LastErrorText());
      return false;
    }
    if (written == 0) {
      RecordFailure("write", EIO);  // no progress is possible
      return false;
    }
    data += written;
    count -= written;
  }
  return true;
}

bool CFile::WaitForReader() { return true; }

void CFile::RecordFailure(const std::string& what, int err) { RecordFailure(what, std::strerror(err)); }

void CFile::RecordFailure(const std::string& what, const std::string& reason) {
  if (Failed()) return;
  error_ = what + (path_.empty() ? "" : " '" + path_ + "'") + ": " + reason;
}
