/*
 * Reads sectors of a regular file through a cache of one track. Open checks the file and hands its
 * descriptor to the new object. ReadSector answers from the cached track, has LoadTrack replace it
 * when another is wanted, and reads the single sector directly when that load fails.
 */
#include "platform/image_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<ImageFileSource> ImageFileSource::Open(const std::string& path, std::string* error) {
  // O_NONBLOCK keeps a FIFO put in the image's place from blocking the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) {
    if (error != nullptr) *error = CannotOpenMessage(path, errno);
    return nullptr;
  }
  struct stat info {};
  // Tests the open descriptor, not the path, so the file checked is the one read later.
  if (::fstat(fd.Get(), &info) != 0) {
    if (error != nullptr) *error = CannotOpenMessage(path, errno);
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) {
    if (error != nullptr) *error = "'" + path + "' is a directory";
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    if (error != nullptr) *error = "'" + path + "' is neither a disk image nor a block device";
    return nullptr;
  }
  return std::unique_ptr<ImageFileSource>(new ImageFileSource(std::move(fd)));
}

namespace {
constexpr std::uint32_t kSectorsPerTrack = 18;
constexpr std::size_t kTrackBytes = kSectorsPerTrack * kDriveSectorSize;
}  // namespace

bool ImageFileSource::LoadTrack(std::uint32_t track) {
  trackData_.resize(kTrackBytes);
  const off_t start = static_cast<off_t>(track) * static_cast<off_t>(kTrackBytes);
  std::size_t have = 0;
  while (have < kTrackBytes) {
    const ssize_t n = ::pread(fd_.Get(), trackData_.data() + have, kTrackBytes - have, start + static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // trackData_ may be partly overwritten by now, so the previous track must not count as
      // cached either.
      cachedTrack_ = -1;  // a read error: read the sectors one by one instead
      return false;
    }
    // End of file: a short or empty track is still cached, and cachedBytes_ marks where its data
    // stops.
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  cachedTrack_ = track;
  cachedBytes_ = have;
  return true;
}

bool ImageFileSource::ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) {
  const std::uint32_t track = sectorNumber / kSectorsPerTrack;
  if (cachedTrack_ == track || LoadTrack(track)) {
    // Sector 40 lies in track 2, at offset 4 * 512 = 2048.
    const std::size_t offset = (sectorNumber % kSectorsPerTrack) * kDriveSectorSize;
    if (offset + kDriveSectorSize > cachedBytes_) return false;  // past the end of the image
    std::memcpy(out, trackData_.data() + offset, kDriveSectorSize);
    return true;
  }
  // Reached only after LoadTrack failed, so one unreadable sector does not cost the others in its
  // track.
  const off_t offset = static_cast<off_t>(sectorNumber) * kDriveSectorSize;
  return ReadFullyAt(fd_.Get(), out, kDriveSectorSize, offset);
}
