#include "platform/system/raw_disk.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "platform/system/device_name_win32.h"
#include "platform/system/win32_text.h"

namespace {

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The size of the disk in the drive, from its geometry; false (with the
// system's error) when there is none, as in a floppy drive without a disk.
bool DiskBytes(HANDLE device, std::uint64_t& bytes) {
  DISK_GEOMETRY geometry{};
  DWORD returned = 0;
  if (!::DeviceIoControl(device, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof geometry, &returned,
                         nullptr)) {
    return false;
  }
  bytes = static_cast<std::uint64_t>(geometry.Cylinders.QuadPart) * geometry.TracksPerCylinder *
          geometry.SectorsPerTrack * geometry.BytesPerSector;
  return true;
}

}  // namespace

std::unique_ptr<RawDisk> RawDisk::Open(const std::string& path, std::string* reason) {
  const auto fail = [reason](HANDLE opened) -> std::unique_ptr<RawDisk> {
    if (reason != nullptr) *reason = SystemErrorText(::GetLastError());
    if (opened != INVALID_HANDLE_VALUE) ::CloseHandle(opened);
    return nullptr;
  };
  // A disk is read without the system's cache, each read reaching the
  // medium; a plain file (a stand-in in the tests) through it.
  const bool device = IsDiskDeviceName(path);
  const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    device ? FILE_FLAG_NO_BUFFERING : 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return fail(file);
  std::uint64_t bytes = 0;
  if (device) {
    // Lets reads reach every sector of the volume, also those a damaged
    // file system does not count as its own. Best effort.
    DWORD returned = 0;
    ::DeviceIoControl(file, FSCTL_ALLOW_EXTENDED_DASD_IO, nullptr, 0, nullptr, 0, &returned, nullptr);
    if (!DiskBytes(file, bytes)) return fail(file);
  } else {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) return fail(file);
    bytes = static_cast<std::uint64_t>(size.QuadPart);
  }
  return std::unique_ptr<RawDisk>(new RawDisk(reinterpret_cast<std::intptr_t>(file), device, bytes));
}

RawDisk::~RawDisk() { ::CloseHandle(Handle(handle_)); }

bool RawDisk::ReadSector(std::uint64_t offset, std::uint8_t* out) {
  if (!direct_) return ReadCached(offset, out);
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (::ReadFile(Handle(handle_), bounce_, kSectorBytes, &got, &where)) {
    if (got != kSectorBytes) return false;  // the medium ends inside this sector
    std::memcpy(out, bounce_, kSectorBytes);
    return true;
  }
  if (::GetLastError() != ERROR_INVALID_PARAMETER) return false;
  // The disk's sectors are larger than 512 bytes, which reads past the
  // cache cannot split: read through the cache from now on.
  const HANDLE cached = ::ReOpenFile(Handle(handle_), GENERIC_READ, kShareAll, 0);
  if (cached == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(Handle(handle_));
  handle_ = reinterpret_cast<std::intptr_t>(cached);
  direct_ = false;
  return ReadCached(offset, out);
}

bool RawDisk::ReadCached(std::uint64_t offset, std::uint8_t* out) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  return ::ReadFile(Handle(handle_), out, kSectorBytes, &got, &where) && got == kSectorBytes;
}
