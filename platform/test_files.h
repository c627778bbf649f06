// Helpers for tests that need files: a temporary directory removed at the
// end of the test, and disk images whose every sector says which it is.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TestTempDir {
 public:
  TestTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivlet-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TestTempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The path of `name` inside the directory.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void WriteTestFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteTestFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Byte `i` of sector `sector` in a stamped image: the first two bytes hold
// the sector number (little-endian), the rest a pattern that differs from
// sector to sector.
inline std::uint8_t StampedByte(std::uint32_t sector, std::uint32_t i) {
  if (i == 0) return static_cast<std::uint8_t>(sector);
  if (i == 1) return static_cast<std::uint8_t>(sector >> 8);
  return static_cast<std::uint8_t>((sector * 7 + i * 13) % 251);
}

// An image of `bytes` bytes, stamped sector by sector (the last may be cut).
inline std::vector<std::uint8_t> StampedImage(std::size_t bytes) {
  std::vector<std::uint8_t> image(bytes);
  for (std::size_t i = 0; i < bytes; ++i) {
    image[i] = StampedByte(static_cast<std::uint32_t>(i / 512), static_cast<std::uint32_t>(i % 512));
  }
  return image;
}

// True when `data` holds the 512 bytes of stamped sector `sector`.
inline bool IsStampedSector(const std::uint8_t* data, std::uint32_t sector) {
  for (std::uint32_t i = 0; i < 512; ++i) {
    if (data[i] != StampedByte(sector, i)) return false;
  }
  return true;
}
