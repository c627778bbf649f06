// CFile on Windows: the file is a handle of the system's (kept as a C
// runtime descriptor), written with WriteFile. A file already there is
// replaced by moving the new one over it with MoveFileExW, one rename as on
// the POSIX systems, once the new file took over its attributes. (Not
// ReplaceFileW: Wine's moves the old file away and deletes it before the new
// one is moved in, and leaves a file of its own behind when it fails.) A
// pipe's reader cannot be waited for with a time limit here, so writes to a
// pipe or console wait as long as their reader takes: a stop flag changes
// nothing.
#include "platform/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <optional>

#include "platform/system/win32_text.h"

namespace {

// The attributes a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Others may read and write the file meanwhile, as they may on the POSIX
// systems.
constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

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

// Whether the open `file`, named `path`, is a plain file on a disk (not a
// folder, a console, a pipe, nor a device such as "NUL" or "\\.\A:"); its
// attributes go to `attributes`.
bool IsPlainFile(HANDLE file, const std::string& path, DWORD& attributes) {
  if (path.starts_with("\\\\.\\") || path.starts_with("//./")) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info)) return false;
  attributes = info.dwFileAttributes;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The full name of the plain file `file`, opened as `path`: through a
// symbolic link, the file it leads to. Empty (with the last error set) when
// the system cannot tell.
std::wstring ReplacedName(HANDLE file, const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  const bool link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(name.size());
    // Either call gives the size it needs, its closing null included, when
    // the room is too small.
    const DWORD length =
        link ? ::GetFinalPathNameByHandleW(file, name.data(), size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)
             : ::GetFullPathNameW(path.c_str(), size, name.data(), nullptr);
    if (length == 0) return {};
    name.resize(length);
    if (length < size) return name;
  }
}

}  // namespace

bool CFile::LearnKind() {
  const DWORD type = ::GetFileType(HandleOf(fd_));
  stream_ = type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
  pipe_ = type == FILE_TYPE_PIPE;
  return true;
}

bool CFile::OpenDescriptor(const std::string& path, unsigned flags) {
  if (const std::optional<int> inherited = InheritedDescriptor(path)) {
    fd_ = ::_dup(*inherited);
    if (fd_ < 0) RecordFailure("open", errno);
    return fd_ >= 0;
  }
  // Opened as it is, never emptied: a plain file is then replaced whole,
  // anything else written as it is.
  const std::wstring wide = WideFromUtf8(path);
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  DWORD attributes = 0;
  if (file == INVALID_HANDLE_VALUE) {
    if ((flags & modeCreate) == 0 || ::GetLastError() != ERROR_FILE_NOT_FOUND) {
      RecordFailure("open", LastErrorText());
      return false;
    }
    // Nothing there yet: a new file, written in place.
    file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, kShareMode, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      RecordFailure("open", LastErrorText());
      return false;
    }
    created_ = path;
  } else if ((flags & modeCreate) != 0 && IsPlainFile(file, path, attributes)) {
    const std::wstring replaced = ReplacedName(file, wide);
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    // A read-only file is not written over, as a write to it would fail
    // (Wine lets its administrator write it even so).
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 || replaced.empty()) {
      RecordFailure("open", SystemErrorText(replaced.empty() ? error : ERROR_ACCESS_DENIED));
      return false;
    }
    return OpenReplacement(Utf8FromWide(replaced));
  }
  fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd_ < 0) {
    RecordFailure("open", errno);
    ::CloseHandle(file);
    if (!created_.empty()) RemoveFile(created_);
    created_.clear();
    return false;
  }
  return true;
}

void CFile::SyncAndRelease() {
  // One flush to the disk at the end: a write the system took but could not
  // store fails here rather than unseen. Pipes and consoles have nothing to
  // flush.
  if (!Failed() && !stream_ && !::FlushFileBuffers(HandleOf(fd_)) && ::GetLastError() != ERROR_INVALID_FUNCTION) {
    RecordFailure("write", LastErrorText());
  }
  if (::_close(fd_) != 0) RecordFailure("close", errno);
  fd_ = -1;
}

void CFile::PutReplacementInPlace() {
  const std::wstring from = WideFromUtf8(temporary_);
  const std::wstring to = WideFromUtf8(replaces_);
  // The old file's attributes, which also takes the hidden mark away
  // (unless the old file had it).
  const DWORD old = ::GetFileAttributesW(to.c_str());
  const DWORD kept = old == INVALID_FILE_ATTRIBUTES ? 0 : old & kKeptAttributes;
  ::SetFileAttributesW(from.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL);
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    RecordFailure("rename", SystemErrorText(::GetLastError()));
  }
}

void CFile::RemoveFile(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);  // a read-only mark would stop the deletion
  ::DeleteFileW(wide.c_str());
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
    written_ += written;
  }
  return true;
}

bool CFile::WaitForReader() { return true; }
