// ByteSource: random access to the bytes of an image, from a file or from
// memory (tests and fuzzers), so the readers never care which.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly dst.size() bytes at `offset`. False when they are not
  // all there or the read fails.
  virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) = 0;
};

class FileByteSource final : public ByteSource {
 public:
  // Opens the regular file at `path`. Null when that fails; then `error`
  // says why in one line naming the file.
  static std::unique_ptr<FileByteSource> Open(const std::string& path, std::string* error);

  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) override;

 private:
  FileByteSource(std::ifstream in, std::uint64_t size) : in_(std::move(in)), size_(size) {}
  std::ifstream in_;
  std::uint64_t size_;
};

class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) override;

 private:
  std::vector<std::uint8_t> bytes_;
};
