#include "platform/block_device_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<BlockDeviceSource> BlockDeviceSource::Open(const std::string& path, std::string* error) {
  // Direct I/O reads the medium itself and only the 512 bytes asked for, so
  // a bad sector next to a good one cannot spoil the good one's read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
  bool direct = true;
  if (fd < 0 && errno == EINVAL) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    direct = false;
  }
  if (fd < 0) {
    if (error != nullptr) *error = CannotOpenMessage(path, errno);
    return nullptr;
  }
  UniqueFd owned(fd);
  ::posix_fadvise(owned.Get(), 0, 0, POSIX_FADV_RANDOM);  // no read-ahead
  return std::unique_ptr<BlockDeviceSource>(new BlockDeviceSource(std::move(owned), direct));
}

BlockDeviceSource::BlockDeviceSource(UniqueFd fd, bool direct) : fd_(std::move(fd)), direct_(direct) {}

bool BlockDeviceSource::UsesDirectIo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return direct_;
}

bool BlockDeviceSource::ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) {
  const off_t offset = static_cast<off_t>(sectorNumber) * kDriveSectorSize;
  std::lock_guard<std::mutex> lock(mutex_);
  if (direct_) {
    for (;;) {
      const ssize_t got = ::pread(fd_.Get(), bounce_, kDriveSectorSize, offset);
      if (got == static_cast<ssize_t>(kDriveSectorSize)) {
        std::memcpy(out, bounce_, kDriveSectorSize);
        return true;
      }
      if (got >= 0) return false;  // the medium ends inside this sector
      if (errno == EINTR) continue;
      if (errno != EINVAL) return false;
      // The device refuses 512-byte direct reads (larger logical sectors):
      // read through the page cache from now on.
      const int flags = ::fcntl(fd_.Get(), F_GETFL);
      if (flags < 0 || ::fcntl(fd_.Get(), F_SETFL, flags & ~O_DIRECT) != 0) return false;
      direct_ = false;
      break;
    }
  }
  return ReadBuffered(offset, out);
}

bool BlockDeviceSource::ReadBuffered(off_t offset, std::uint8_t* out) {
  // Drop the cached page holding the sector so the read goes to the medium.
  static const off_t page = static_cast<off_t>(::sysconf(_SC_PAGESIZE));
  const off_t pageStart = offset / page * page;
  ::posix_fadvise(fd_.Get(), pageStart, page, POSIX_FADV_DONTNEED);
  return ReadFullyAt(fd_.Get(), out, kDriveSectorSize, offset);
}
