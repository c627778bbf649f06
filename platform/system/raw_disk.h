// A disk read sector by sector below its file system and past the system's
// caches, so that every read reaches the medium and a sector that failed
// can succeed on a later attempt: a floppy drive or a USB floppy drive
// (/dev/fd0, /dev/sdX; \\.\A: on Windows). A plain file opens too and is
// read the same way. raw_disk_linux.cc or raw_disk_win32.cc is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class RawDisk {
 public:
  static constexpr std::size_t kSectorBytes = 512;

  // Opens `path` read-only. Null when it cannot be opened or holds no
  // medium; then `reason` (if given) says why, as a phrase for the user.
  static std::unique_ptr<RawDisk> Open(const std::string& path, std::string* reason);
  ~RawDisk();
  RawDisk(const RawDisk&) = delete;
  RawDisk& operator=(const RawDisk&) = delete;

  // The size of the medium in bytes; 0 when the system cannot tell.
  std::uint64_t Bytes() const { return bytes_; }

  // Reads the kSectorBytes bytes at `offset` (a multiple of kSectorBytes)
  // from the medium into `out`. False on a device error or when the medium
  // ends inside them. Not for two threads at once.
  bool ReadSector(std::uint64_t offset, std::uint8_t* out);

  // True while reads bypass the system's cache; false after falling back to
  // cached reads whose cached copy is dropped before each read.
  bool UsesDirectIo() const { return direct_; }

 private:
  RawDisk(std::intptr_t handle, bool direct, std::uint64_t bytes) : handle_(handle), direct_(direct), bytes_(bytes) {}
  bool ReadCached(std::uint64_t offset, std::uint8_t* out);

  std::intptr_t handle_;  // this system's descriptor or handle
  bool direct_;
  std::uint64_t bytes_;
  alignas(4096) std::uint8_t bounce_[kSectorBytes];  // aligned as direct reads need
};
