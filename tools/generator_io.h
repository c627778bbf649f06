// What the sample generators share: laying little-endian fields and text
// into a byte buffer, and reading their inputs and writing their outputs
// whole, with a GeneratorFailure naming the file when that fails.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// What ends a generator: one line for the user.
struct GeneratorFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void PutText(std::vector<std::uint8_t>& b, std::size_t at, const std::string& s) {
  std::copy(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

inline std::vector<std::uint8_t> ReadInputFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw GeneratorFailure("cannot read " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw GeneratorFailure("cannot read " + path);
  return bytes;
}

inline std::string ReadInputText(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadInputFile(path);
  return std::string(bytes.begin(), bytes.end());
}

inline void WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw GeneratorFailure("cannot write " + path);
}
