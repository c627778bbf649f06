// Little-endian byte output for the resource generators: numbers, four-letter
// codes, and RIFF chunks whose sizes are filled in when they are closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class RiffWriter {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void Code(const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) U8(static_cast<std::uint8_t>(text[i]));
  }
  void Bytes(const std::vector<std::uint8_t>& data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

  // Starts a chunk (and, for lists, writes the list type); returns its mark.
  std::size_t Begin(const char (&id)[5]) {
    Code(id);
    const std::size_t mark = bytes_.size();
    U32(0);
    return mark;
  }
  std::size_t BeginList(const char (&id)[5], const char (&type)[5]) {
    const std::size_t mark = Begin(id);
    Code(type);
    return mark;
  }
  // Fills in the size of the chunk begun at `mark` and pads it to even length.
  void End(std::size_t mark) {
    const std::size_t size = bytes_.size() - mark - 4;
    for (int i = 0; i < 4; ++i) bytes_[mark + i] = static_cast<std::uint8_t>(size >> (8 * i));
    if (size % 2 != 0) U8(0);
  }

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Data() const { return bytes_; }

  bool Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    return static_cast<bool>(out);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};
