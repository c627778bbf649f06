#include "media/block_device_source.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "media/raw_image_source.h"

namespace {

// The size of the medium behind `fd`: a block device's, or a file's.
std::uint64_t MediumBytes(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return 0;
  if (S_ISBLK(info.st_mode)) {
    std::uint64_t bytes = 0;
    return ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 ? bytes : 0;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

std::unique_ptr<BlockDeviceSource> BlockDeviceSource::Open(const std::string& path, const MediaOptions& options,
                                                           std::string* error, std::string* warning) {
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
  DiskGeometry geometry = GeometryForSize(path, MediumBytes(owned.Get()), options, warning);
  geometry.BytesPerSector = kSectorBytes;
  return std::unique_ptr<BlockDeviceSource>(new BlockDeviceSource(std::move(owned), direct, geometry));
}

BlockDeviceSource::BlockDeviceSource(UniqueFd fd, bool direct, DiskGeometry geometry)
    : fd_(std::move(fd)), direct_(direct), geometry_(geometry) {}

bool BlockDeviceSource::UsesDirectIo() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return direct_;
}

SectorStatus BlockDeviceSource::ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector,
                                           int /*attempt*/, std::uint8_t* out) {
  const DiskGeometry& g = geometry_;
  if (cylinder >= g.Cylinders || head >= g.Heads || sector >= g.SectorsPerTrack) return SectorStatus::kNoData;
  const off_t offset = static_cast<off_t>(ImageSectorNumber(g, cylinder, head, sector)) * static_cast<off_t>(kSectorBytes);
  return ReadAt(offset, out) ? SectorStatus::kGood : SectorStatus::kNoData;
}

bool BlockDeviceSource::ReadAt(off_t offset, std::uint8_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (direct_) {
    for (;;) {
      const ssize_t got = ::pread(fd_.Get(), bounce_, kSectorBytes, offset);
      if (got == static_cast<ssize_t>(kSectorBytes)) {
        std::memcpy(out, bounce_, kSectorBytes);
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
  return ReadFullyAt(fd_.Get(), out, kSectorBytes, offset);
}
