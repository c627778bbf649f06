// Windows: the same questions asked with the system's own calls. A file that
// did not exist is created with FILE_FLAG_DELETE_ON_CLOSE, so that it is gone
// again however the check ends.
#include "platform/writable_path.h"

#include <windows.h>

#include "platform/system/win32_text.h"

namespace {

bool Refuse(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return slash == 0 || (slash == 2 && path[1] == ':') ? path.substr(0, slash + 1) : path.substr(0, slash);
}

// Why writing to `path` failed with `code`, for the user.
std::string Reason(DWORD code, const std::string& path) {
  switch (code) {
    case ERROR_FILENAME_EXCED_RANGE:
      return "The name '" + path + "' is too long for its folder.";
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return "The folder of '" + path + "' does not exist.";
    case ERROR_WRITE_PROTECT:
      return "'" + path + "' cannot be written: its disk is read-only.";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "'" + path + "' cannot be written: you may not write to it or to its folder.";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "'" + path + "' cannot be written: its disk is full.";
    default:
      return "'" + path + "' cannot be written: " + SystemErrorText(code) + ".";
  }
}

}  // namespace

bool CheckFileWritable(const std::string& path, std::string* error) {
  if (path.empty()) return Refuse(error, "No file was named.");
  const std::wstring wide = WideFromUtf8(path);
  // No file system of Windows takes a name of more than 255 characters.
  constexpr std::size_t kLongestName = 255;
  if (wide.size() - (wide.find_last_of(L"\\/") + 1) > kLongestName) {
    return Refuse(error, Reason(ERROR_FILENAME_EXCED_RANGE, path));
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Refuse(error, "'" + path + "' is a folder.");
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) return Refuse(error, Reason(ERROR_ACCESS_DENIED, path));
  }
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // A pipe, a console or a device (NUL) is written as a stream: nothing
    // more to check.
    const bool stream = ::GetFileType(file) != FILE_TYPE_DISK;
    ::CloseHandle(file);
    if (stream) return true;
  } else if (::GetLastError() == ERROR_FILE_NOT_FOUND) {
    file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Refuse(error, Reason(::GetLastError(), path));
    ::CloseHandle(file);
  } else {
    return Refuse(error, Reason(::GetLastError(), path));
  }
  ULARGE_INTEGER available{};
  if (::GetDiskFreeSpaceExW(WideFromUtf8(FolderOf(path)).c_str(), &available, nullptr, nullptr) &&
      available.QuadPart == 0) {
    return Refuse(error, Reason(ERROR_DISK_FULL, path));
  }
  return true;
}
