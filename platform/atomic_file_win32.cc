// Whole-file reads and replacements on Windows. A save writes a hidden
// temporary file beside the target, flushes it to the disk and moves it
// over the target with MoveFileEx (MOVEFILE_REPLACE_EXISTING, and
// MOVEFILE_WRITE_THROUGH so that the move is on the disk when it returns).
// A temporary file is held open without leave to delete it while its save
// runs, so the temporary files an earlier save left behind are exactly those
// that can be deleted. Symbolic links are rare here and are not followed
// by hand: the system follows them.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/system/win32_text.h"

namespace {

// Hidden temporary files are named ".<name>.tmp-<pid>-<serial>" beside the file.
constexpr std::string_view kTemporaryMark = ".tmp-";
// Names tried for a file moved aside before giving up.
constexpr int kMaxAsideNames = 1000;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// errno for the last failed call, for the callers that report errno.
int ErrnoOfLastError() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryPrefix(const std::string& target) {
  std::string prefix = ".";
  prefix += BaseName(target);
  prefix += kTemporaryMark;
  return prefix;
}

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(WideFromUtf8(path).c_str()); }

bool IsFolder(const std::string& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& target) {
  const std::string prefix = TemporaryPrefix(target);
  WIN32_FIND_DATAW entry{};
  const HANDLE search = ::FindFirstFileW(WideFromUtf8(folder + "\\" + prefix + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // A save still running holds its file open and the deletion fails.
    ::DeleteFileW(WideFromUtf8(folder + "\\" + Utf8FromWide(entry.cFileName)).c_str());
  } while (::FindNextFileW(search, &entry));
  ::FindClose(search);
}

bool WriteAll(HANDLE file, const std::string& contents) {
  const char* data = contents.data();
  std::size_t size = contents.size();
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!::WriteFile(file, data, piece, &written, nullptr)) return false;
    if (written == 0) {
      ::SetLastError(ERROR_HANDLE_DISK_FULL);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  // The root of a drive ("C:\") or of the current drive ("\") keeps its separator.
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents, int* errorNumber) {
  contents.clear();
  const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const int error = ErrnoOfLastError();
    if (error == ENOENT) return FileRead::kMissing;
    if (errorNumber != nullptr) *errorNumber = error;
    return FileRead::kFailed;
  }
  FileRead outcome = FileRead::kRead;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    outcome = FileRead::kNotPlainFile;
  } else if (((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow) > maxBytes) {
    outcome = FileRead::kTooLarge;
  }
  char chunk[16384];
  while (outcome == FileRead::kRead) {
    DWORD got = 0;
    if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
      if (errorNumber != nullptr) *errorNumber = ErrnoOfLastError();
      outcome = FileRead::kFailed;
    }
    if (got == 0) break;
    contents.append(chunk, got);
    if (contents.size() > maxBytes) outcome = FileRead::kTooLarge;  // the file may grow while it is read
  }
  ::CloseHandle(file);
  if (outcome != FileRead::kRead) contents.clear();
  return outcome;
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t slash = path.find_first_of("\\/", 1);; slash = path.find_first_of("\\/", slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    const bool drive = prefix.size() == 2 && prefix[1] == ':';
    if (!drive && !IsSeparator(prefix.back()) && !::CreateDirectoryW(WideFromUtf8(prefix).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_ACCESS_DENIED) {
      errno = ErrnoOfLastError();
      return false;
    }
    if (slash == std::string::npos) break;
  }
  return IsFolder(path);
}

bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  return true;
}

bool MoveAside(const std::string& path, const std::string& suffix, std::string& keptAs) {
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    std::string name = path + suffix;
    if (n > 1) name += "-" + std::to_string(n);
    if (::MoveFileExW(WideFromUtf8(path).c_str(), WideFromUtf8(name).c_str(), MOVEFILE_WRITE_THROUGH)) {
      keptAs = name;
      return true;
    }
    errno = ErrnoOfLastError();
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

int CreateTemporaryBeside(const std::string& target, std::string& temp) {
  static std::atomic<unsigned> serial{0};
  const std::string folder = ParentFolder(target);
  const std::string prefix = folder + (IsSeparator(folder.back()) ? "" : "\\") + TemporaryPrefix(target) +
                             std::to_string(::GetCurrentProcessId()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = prefix + std::to_string(serial++);
    // Hidden by its attribute as well as by its name; others may read it
    // but not delete it while it is open.
    const HANDLE file = ::CreateFileW(WideFromUtf8(temp).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      errno = ErrnoOfLastError();
      return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      ::CloseHandle(file);
      ::DeleteFileW(WideFromUtf8(temp).c_str());
      errno = EMFILE;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& contents, const RenameFunction& rename,
                           std::string* error) {
  const auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  const std::string folder = ParentFolder(path);
  RemoveStaleTemporaryFiles(folder, path);
  const DWORD attributes = AttributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return fail("it is not a plain file");
  }

  std::string temp;
  const int fd = CreateTemporaryBeside(path, temp);
  if (fd < 0) return fail(std::generic_category().message(errno));
  const HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  bool ok = WriteAll(file, contents) && ::FlushFileBuffers(file);
  std::string why = ok ? "" : SystemErrorText(::GetLastError());
  ::_close(fd);
  if (ok) {
    // The hidden mark was for the temporary name only.
    ::SetFileAttributesW(WideFromUtf8(temp).c_str(), FILE_ATTRIBUTE_NORMAL);
    ok = rename(temp, path);
    if (!ok) why = "the new file could not take the old one's place";
  }
  if (!ok) ::DeleteFileW(WideFromUtf8(temp).c_str());
  return ok ? true : fail(why);
}

bool RenameOver(const std::string& from, const std::string& to) {
  return ::MoveFileExW(WideFromUtf8(from).c_str(), WideFromUtf8(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
