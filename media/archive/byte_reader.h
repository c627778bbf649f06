// Reads an archive's bytes front to back, little-endian, never past the end:
// every read that would go past it fails and leaves the position alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Offset() const { return at_; }
  std::size_t Remaining() const { return bytes_.size() - at_; }
  bool AtEnd() const { return at_ == bytes_.size(); }

  // The next `n` bytes.
  bool Take(std::size_t n, std::span<const std::uint8_t>& out) {
    if (n > Remaining()) return false;
    out = bytes_.subspan(at_, n);
    at_ += n;
    return true;
  }
  bool U8(std::uint8_t& value) {
    if (Remaining() < 1) return false;
    value = bytes_[at_++];
    return true;
  }
  bool U16(std::uint16_t& value) {
    if (Remaining() < 2) return false;
    value = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};
