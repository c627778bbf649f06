#include "platform/system/raw_disk.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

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

// Reads exactly `size` bytes at `offset`, going on after interruptions and
// short reads.
bool ReadFullyAt(int fd, std::uint8_t* out, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::unique_ptr<RawDisk> RawDisk::Open(const std::string& path, std::string* reason) {
  // Direct I/O reads the medium itself and only the 512 bytes asked for, so
  // a bad sector next to a good one cannot spoil the good one's read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
  bool direct = true;
  if (fd < 0 && errno == EINVAL) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    direct = false;
  }
  if (fd < 0) {
    if (reason != nullptr) *reason = std::generic_category().message(errno);
    return nullptr;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);  // no read-ahead
  return std::unique_ptr<RawDisk>(new RawDisk(fd, direct, MediumBytes(fd)));
}

RawDisk::~RawDisk() { ::close(Fd(handle_)); }

bool RawDisk::ReadSector(std::uint64_t offset, std::uint8_t* out) {
  const off_t at = static_cast<off_t>(offset);
  if (direct_) {
    for (;;) {
      const ssize_t got = ::pread(Fd(handle_), bounce_, kSectorBytes, at);
      if (got == static_cast<ssize_t>(kSectorBytes)) {
        std::memcpy(out, bounce_, kSectorBytes);
        return true;
      }
      if (got >= 0) return false;  // the medium ends inside this sector
      if (errno == EINTR) continue;
      if (errno != EINVAL) return false;
      // The device refuses 512-byte direct reads (larger logical sectors):
      // read through the page cache from now on.
      const int flags = ::fcntl(Fd(handle_), F_GETFL);
      if (flags < 0 || ::fcntl(Fd(handle_), F_SETFL, flags & ~O_DIRECT) != 0) return false;
      direct_ = false;
      break;
    }
  }
  return ReadCached(offset, out);
}

bool RawDisk::ReadCached(std::uint64_t offset, std::uint8_t* out) {
  // Drop the cached page holding the sector so the read goes to the medium.
  static const off_t page = static_cast<off_t>(::sysconf(_SC_PAGESIZE));
  const off_t at = static_cast<off_t>(offset);
  ::posix_fadvise(Fd(handle_), at / page * page, page, POSIX_FADV_DONTNEED);
  return ReadFullyAt(Fd(handle_), out, kSectorBytes, at);
}
