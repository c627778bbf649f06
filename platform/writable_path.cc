#include "platform/writable_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

bool Refuse(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

std::string FolderOf(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// Why writing to `path` failed with `err`, for the user.
std::string Reason(int err, const std::string& path) {
  switch (err) {
    case ENAMETOOLONG: return "The name '" + path + "' is too long for its folder.";
    case ENOENT:
    case ENOTDIR: return "The folder of '" + path + "' does not exist.";
    case EROFS: return "'" + path + "' cannot be written: its disk is read-only.";
    case EACCES:
    case EPERM: return "'" + path + "' cannot be written: you may not write to it or to its folder.";
    case ENOSPC:
    case EDQUOT: return "'" + path + "' cannot be written: its disk is full.";
    case EISDIR: return "'" + path + "' is a folder.";
    default: return "'" + path + "' cannot be written: " + std::strerror(err) + ".";
  }
}

}  // namespace

bool CheckFileWritable(const std::string& path, std::string* error) {
  if (path.empty()) return Refuse(error, "No file was named.");
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return Refuse(error, Reason(EISDIR, path));
    // A pipe, a terminal or a device is written as a stream: nothing to
    // check without touching it.
    if (!S_ISREG(info.st_mode)) return true;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Refuse(error, Reason(errno, path));
    ::close(fd);
  } else {
    if (errno != ENOENT) return Refuse(error, Reason(errno, path));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return Refuse(error, Reason(errno, path));
    ::close(fd);
    ::unlink(path.c_str());
  }
  // Root may fill a file system past the users' share; what is left for
  // everyone else is what counts.
  struct statvfs room {};
  if (::statvfs(FolderOf(path).c_str(), &room) == 0 && room.f_bavail == 0) {
    return Refuse(error, Reason(ENOSPC, path));
  }
  return true;
}
