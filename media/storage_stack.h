// Where the bytes of a file or a block device are kept underneath, as this
// machine's kernel tells it: a file lies on the block device of its file
// system, a partition on its whole disk, a loop device on the file (or
// device) behind it, which lies somewhere in turn. Used to tell whether a
// write at one place can change what another place holds.
#pragma once

#include <sys/stat.h>

#include <string>

class StorageStack {
 public:
  // Where the kernel's tables are read; tests give copies of their own.
  struct Tables {
    std::string sysDevBlock = "/sys/dev/block";         // MAJOR:MINOR entries of block devices
    std::string mountinfo = "/proc/self/mountinfo";     // for file systems that number their files apart
  };

  StorageStack() = default;
  explicit StorageStack(Tables tables) : tables_(std::move(tables)) {}

  // True when writing into `target` (a file or block device as stat(2)
  // describes it; for a file not yet made, the folder it goes into) can
  // change what `source` (a file or block device) holds: they are the same
  // file or device, or one is kept underneath the other (a file on the file
  // system of a device, a partition on its disk, a loop device on its file,
  // through any number of these). Two files side by side on one file
  // system do not reach each other. (Not on Windows, where only the paths
  // below tell.)
  bool WriteReaches(const struct stat& target, const struct stat& source) const;

  // The same for paths: `target` is where a file is to be written (an
  // existing file, device or symbolic link to one, or the name of a new
  // file), `source` an existing file or device. False when `source` does
  // not exist or `target` could not be created at all. On Windows: the same
  // file, or a file on the raw volume (\\.\A:) that is the other.
  bool WriteReaches(const std::string& target, const std::string& source) const;

 private:
  Tables tables_;
};

// True when `a` and `b` name the same file: both exist and are one file
// (under any name, through symbolic or hard links), or neither exists and
// both would be created at the same place.
bool SameFile(const std::string& a, const std::string& b);
