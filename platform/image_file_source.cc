#include "platform/image_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

std::unique_ptr<ImageFileSource> ImageFileSource::Open(const std::string& path, std::string* error) {
  // O_NONBLOCK keeps a FIFO put in the image's place from blocking the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) {
    if (error != nullptr) *error = CannotOpenMessage(path, errno);
    return nullptr;
  }
  struct stat info {};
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

bool ImageFileSource::ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) {
  const off_t offset = static_cast<off_t>(sectorNumber) * kDriveSectorSize;
  return ReadFullyAt(fd_.Get(), out, kDriveSectorSize, offset);
}
