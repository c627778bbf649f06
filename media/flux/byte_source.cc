/*
 * Serves byte ranges of an image from a stream or a vector, checking each range against the total
 * size before reading.
 */
#include "media/flux/byte_source.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/system/path.h"

std::unique_ptr<FileByteSource> FileByteSource::Open(const std::string& path, std::string* error) {
  std::error_code ec;
  const std::filesystem::path file = PathFromUtf8(path);
  const auto status = std::filesystem::status(file, ec);
  if (ec) {
    if (error != nullptr) *error = "cannot open '" + path + "': " + ec.message();
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(status)) {
    if (error != nullptr) *error = "'" + path + "' is not a regular file";
    return nullptr;
  }
  // Taken once: ReadAt checks against this value, so bytes appended later stay out of reach.
  const std::uint64_t size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    if (error != nullptr) *error = "cannot open '" + path + "': " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<FileByteSource>(new FileByteSource(std::move(in), size));
}

bool FileByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) {
  // Subtracting only once offset <= size_ avoids unsigned wraparound: with size 100 and offset 98,
  // 3 bytes exceed the 2 left.
  if (offset > size_ || dst.size() > size_ - offset) return false;
  // A short read leaves failbit set, which would make the next seek and read fail too.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  in_.read(reinterpret_cast<char*>(dst.data()), static_cast<std::streamsize>(dst.size()));
  return in_.gcount() == static_cast<std::streamsize>(dst.size());
}

bool MemoryByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) {
  if (offset > bytes_.size() || dst.size() > bytes_.size() - offset) return false;
  // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
  if (dst.empty()) return true;
  std::memcpy(dst.data(), bytes_.data() + offset, dst.size());
  return true;
}
