// Files as this system keeps them, for reading: what a path names, and
// complete positioned reads of a file opened without waiting. The one seam
// for reading files: file_posix.cc or file_win32.cc is built. Paths are
// UTF-8 on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileKind {
  kRegular,      // a plain file
  kDirectory,    // a folder
  kBlockDevice,  // a disk read below its file system: /dev/fd0, /dev/sdb, \\.\A:
  kOther,        // a FIFO, a socket, a terminal, a character device
};

struct FileInfo {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;  // in bytes, for a plain file; 0 for anything else
};

// What `path` names, after symbolic links. False when there is nothing
// there or it cannot be looked at; then `reason` (if given) says why, as a
// phrase for the user ("No such file or directory"). `missing` (if given)
// tells the first case from the second.
bool DescribePath(const std::string& path, FileInfo& info, std::string* reason = nullptr, bool* missing = nullptr);

// A file open for reading; closed when destroyed.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens `path` (closing what was open before). Opening never waits (a
  // named pipe without a writer does not hold it up) and programs this one
  // starts do not inherit the file. False when it cannot be opened; then
  // `reason` (if given) says why, as DescribePath does.
  bool Open(const std::string& path, std::string* reason = nullptr);
  bool IsOpen() const;
  void Close();

  // What the open file is. False when the system cannot say; then `reason`
  // (if given) says why.
  bool Describe(FileInfo& info, std::string* reason = nullptr) const;

  // Reads up to `size` bytes at `offset`, going on after interruptions and
  // short reads until `size` bytes are read or the file ends. The number of
  // bytes read, or -1 on a read error (then `reason`, if given, says why).
  std::int64_t ReadAt(void* buffer, std::size_t size, std::uint64_t offset, std::string* reason = nullptr);

  // Reads exactly `size` bytes at `offset`: false on a read error or when
  // the file ends first.
  bool ReadFullyAt(void* buffer, std::size_t size, std::uint64_t offset);

 private:
  std::intptr_t handle_ = -1;  // this system's descriptor or handle; -1 when closed
  bool device_ = false;        // opened by a device name (Windows' \\.\A:)
};

// "cannot open 'PATH': REASON".
std::string CannotOpenMessage(const std::string& path, const std::string& reason);
