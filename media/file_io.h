// Small POSIX file helpers shared by the sector sources: an owning file
// descriptor and complete positioned reads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// Owns one open file descriptor and closes it when destroyed.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd();
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release();

 private:
  int fd_ = -1;
};

// Reads exactly `size` bytes at `offset`, retrying after interruptions and
// partial reads. False on an error or when the file ends first.
bool ReadFullyAt(int fd, void* buffer, std::size_t size, off_t offset);

// "cannot open 'PATH': REASON", REASON being the text of `errorNumber` (an
// errno value).
std::string CannotOpenMessage(const std::string& path, int errorNumber);
