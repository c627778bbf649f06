/*
 * Describes and reads files through the wide Windows calls, converting each path from UTF-8 on the
 * way. Disk device names take their own route: DescribePath opens the device to see that it is
 * there, and Open notes it in device_, from which Describe answers. Other open handles are classed
 * by type first, then by attributes. handle_ is -1 when closed, the same value as
 * INVALID_HANDLE_VALUE. Failures end in Fail, which depends on the last error still being that of
 * the failed call.
 */
#include "platform/system/file.h"

#include <windows.h>

#include <algorithm>

#include "platform/system/device_name_win32.h"
#include "platform/system/win32_text.h"

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A name that Windows does not allow cannot exist, so ERROR_INVALID_NAME counts as missing too.
bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
         error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE;
}

bool Fail(std::string* reason, bool* missing = nullptr) {
  // Taken before anything else, since fetching the text makes system calls that may change the
  // last error.
  const DWORD error = ::GetLastError();
  if (reason != nullptr) *reason = SystemErrorText(error);
  if (missing != nullptr) *missing = IsMissing(error);
  return false;
}

// Opens for reading, sharing with every other reader and writer; folders
// open too (so that they can be described).
HANDLE OpenForReading(const std::string& path) {
  return ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

bool DescribePath(const std::string& path, FileInfo& info, std::string* reason, bool* missing) {
  if (IsDiskDeviceName(path)) {
    // Asking for no access at all finds the device even with no disk in it.
    const HANDLE device = ::CreateFileW(WideFromUtf8(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return Fail(reason, missing);
    ::CloseHandle(device);
    info = {FileKind::kBlockDevice, 0};
    return true;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(WideFromUtf8(path).c_str(), GetFileExInfoStandard, &data)) return Fail(reason, missing);
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info = {FileKind::kDirectory, 0};
  } else {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301 bytes.
    info = {FileKind::kRegular, (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
  }
  return true;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle_(other.handle_), device_(other.device_) {
  // Without this the destructor of other would close the handle that now belongs here.
  other.handle_ = -1;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    device_ = other.device_;
    other.handle_ = -1;
  }
  return *this;
}

bool ReadOnlyFile::Open(const std::string& path, std::string* reason) {
  Close();
  const HANDLE file = OpenForReading(path);
  if (file == INVALID_HANDLE_VALUE) return Fail(reason);
  handle_ = reinterpret_cast<std::intptr_t>(file);
  // Close has cleared this above, so it stays false when the open fails.
  device_ = IsDiskDeviceName(path);
  return true;
}

bool ReadOnlyFile::IsOpen() const { return handle_ != -1; }

void ReadOnlyFile::Close() {
  if (handle_ != -1) ::CloseHandle(Handle(handle_));
  handle_ = -1;
  device_ = false;
}

bool ReadOnlyFile::Describe(FileInfo& info, std::string* reason) const {
  if (device_) {
    info = {FileKind::kBlockDevice, 0};
    return true;
  }
  ::SetLastError(ERROR_SUCCESS);
  const DWORD type = ::GetFileType(Handle(handle_));
  // FILE_TYPE_UNKNOWN can also be a valid answer; only an error set since the reset above makes it
  // a failure.
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != ERROR_SUCCESS) return Fail(reason);
  if (type != FILE_TYPE_DISK) {
    info = {FileKind::kOther, 0};
    return true;
  }
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(Handle(handle_), &data)) return Fail(reason);
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info = {FileKind::kDirectory, 0};
  } else {
    info = {FileKind::kRegular, (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
  }
  return true;
}

std::int64_t ReadOnlyFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset, std::string* reason) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    // The handle is not opened for overlapped use, so ReadFile still waits; the structure only
    // carries the offset. An offset of 0x100000200 splits into OffsetHigh 1 and Offset 0x200.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    // ReadFile counts in a DWORD, so large requests are cut: 3 GiB takes at least three rounds of
    // up to 1 GiB.
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(Handle(handle_), bytes + done, want, &got, &where)) {
      // With an offset given this way, a read starting at or past the end fails with this error.
      // It is the normal end of the file, so the count so far is returned.
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      Fail(reason);
      return -1;
    }
    if (got == 0) break;
    done += got;
  }
  return static_cast<std::int64_t>(done);
}

