// What CFile does the same on every system: opening in order, the buffer,
// closing with the replacement or removal that follows, and the record of
// the first failure. The calls to the system are in output_file.cc (POSIX)
// and output_file_win32.cc.
#include "platform/output_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/atomic_file.h"

CFile::CFile() = default;

CFile::~CFile() { Close(); }

bool CFile::Open(const std::string& path, unsigned flags) {
  Close();
  error_.clear();
  readerGone_ = false;
  written_ = 0;
  path_ = path;
  if ((flags & modeWrite) == 0) {
    RecordFailure("open", EINVAL);
    return false;
  }
  if (!OpenDescriptor(path, flags)) return false;
  if (!LearnKind()) {
    Close();  // a file this Open made goes again
    return false;
  }
  buffer_.resize(kBufferSize);
  used_ = 0;
  return true;
}

std::optional<int> CFile::InheritedDescriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string prefix = "/dev/fd/";
  if (path.size() <= prefix.size() || path.size() > prefix.size() + 9 || path.compare(0, prefix.size(), prefix) != 0 ||
      path.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
    return std::nullopt;
  }
  return std::stoi(path.substr(prefix.size()));
}

bool CFile::OpenReplacement(const std::string& target) {
  std::string temp;
  fd_ = CreateTemporaryBeside(target, temp);
  if (fd_ < 0) {
    RecordFailure("open", "no new file can be made beside it to replace it with (" +
                              std::generic_category().message(errno) + ")");
    return false;
  }
  replaces_ = target;
  temporary_ = temp;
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

bool CFile::Flush() {
  const std::size_t pending = used_;
  used_ = 0;  // after a failure the bytes are dropped, as every later write is
  if (Failed()) return false;
  return pending == 0 || WriteThrough(buffer_.data(), pending);
}

bool CFile::Close() {
  if (fd_ < 0) return !Failed();
  Flush();
  SyncAndRelease();
  if (!temporary_.empty()) {
    // The new text takes the old file's place only when it is whole.
    if (!Failed()) PutReplacementInPlace();
    if (Failed()) RemoveFile(temporary_);
  } else if (!created_.empty() && Failed() && written_ == 0) {
    RemoveFile(created_);  // a new file that never received a byte is not left behind
  }
  temporary_.clear();
  replaces_.clear();
  created_.clear();
  used_ = 0;
  buffer_.clear();
  buffer_.shrink_to_fit();
  return !Failed();
}

bool CFile::IsOpen() const { return fd_ >= 0; }

bool CFile::Failed() const { return !error_.empty(); }

const std::string& CFile::Error() const { return error_; }

void CFile::RecordFailure(const std::string& what, int err) {
  RecordFailure(what, std::generic_category().message(err));
}

void CFile::RecordFailure(const std::string& what, const std::string& reason) {
  if (Failed()) return;
  error_ = what + (path_.empty() ? "" : " '" + path_ + "'") + ": " + reason;
}
