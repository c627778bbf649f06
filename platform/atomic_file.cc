#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Hidden temporary files are named ".<name>.tmp-<pid>-<serial>" beside the file.
constexpr std::string_view kTemporaryMark = ".tmp-";
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
// Names tried for a file moved aside before giving up.
constexpr int kMaxAsideNames = 1000;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


// Appended piece by piece: GCC 12's -Wrestrict misreads `"." + std::string`
// in an optimised build (a false positive).
std::string TemporaryPrefix(const std::string& target) {
  std::string prefix = ".";
  prefix += BaseName(target);
  prefix += kTemporaryMark;
  return prefix;
}

// The process id in a temporary name "<prefix><pid>-<serial>", or 0.
pid_t WriterOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  name.remove_prefix(prefix.size());
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == name.npos || dash > 9 || dash + 1 == name.size()) return 0;
  if (name.find_first_not_of("0123456789-") != name.npos || name.find('-', dash + 1) != name.npos) return 0;
  pid_t pid = 0;
  for (char c : name.substr(0, dash)) pid = pid * 10 + (c - '0');
  return pid;
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A save holds a lock on its temporary file until it ends; a process that
// died holds none. The lock also guards saves in other process namespaces
// or on other machines sharing the folder.
bool NobodyWrites(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  const bool unused = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      (::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK);
  ::close(fd);
  return unused;
}

void RemoveStaleTemporaryFiles(const std::string& folder, const std::string& target) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const std::string prefix = TemporaryPrefix(target);
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = WriterOf(entry->d_name, prefix);
    if (writer <= 0 || writer == self || !ProcessIsGone(writer)) continue;
    if (NobodyWrites(::dirfd(dir), entry->d_name)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// rename(2) that fails with EEXIST rather than replace `to`.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // A file system without the flag: a hard link claims the name atomically.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());  // should this fail, the file has both names, and the new one is what counts
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string Reason(int errorNumber) { return std::strerror(errorNumber); }

}  // namespace

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& contents, int* errorNumber) {
  contents.clear();
  const auto failed = [errorNumber](int error) {
    if (errorNumber != nullptr) *errorNumber = error;
    return FileRead::kFailed;
  };
  // O_NONBLOCK keeps a FIFO at the path from blocking the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileRead::kMissing : failed(errno);
  struct stat st {};
  FileRead outcome = FileRead::kRead;
  if (::fstat(fd, &st) != 0) {
    outcome = failed(errno);
  } else if (!S_ISREG(st.st_mode)) {
    outcome = FileRead::kNotPlainFile;
  } else if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    outcome = FileRead::kTooLarge;
  }
  if (outcome == FileRead::kRead) contents.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[16384];
  while (outcome == FileRead::kRead) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) outcome = failed(errno);
    if (n <= 0) break;
    contents.append(chunk, static_cast<std::size_t>(n));
    if (contents.size() > maxBytes) outcome = FileRead::kTooLarge;  // the file may grow while it is read
  }
  ::close(fd);
  if (outcome != FileRead::kRead) contents.clear();
  return outcome;
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(path);
}

bool FollowLinks(const std::string& path, std::string& target) {
  std::string at = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = at;
      return true;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), link, sizeof link);
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) == sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(link, static_cast<std::size_t>(n));
    at = to.starts_with('/') ? to : ParentFolder(at) + "/" + to;
  }
  errno = ELOOP;
  return false;
}

bool MoveAside(const std::string& path, const std::string& suffix, std::string& keptAs) {
  std::string target;
  if (!FollowLinks(path, target)) return false;
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    std::string name = target + suffix;
    if (n > 1) {  // appended piece by piece, as in TemporaryPrefix
      name += '-';
      name += std::to_string(n);
    }
    if (MoveWithoutReplacing(target, name)) {
      keptAs = name;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems refuse; the file itself is on the disk already
  ::close(fd);
}

int CreateTemporaryBeside(const std::string& target, std::string& temp) {
  static std::atomic<unsigned> serial{0};
  const std::string prefix =
      ParentFolder(target) + "/" + TemporaryPrefix(target) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = prefix + std::to_string(serial++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

bool ReplaceFileAtomically(const std::string& path, const std::string& contents, const RenameFunction& rename,
                           std::string* error) {
  const auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  std::string target;
  if (!FollowLinks(path, target)) return fail(Reason(errno));
  const std::string folder = ParentFolder(target);
  RemoveStaleTemporaryFiles(folder, target);
  struct stat st {};
  mode_t mode = 0600;
  if (::stat(target.c_str(), &st) == 0) {
    // A device, a FIFO or a socket would be replaced by a plain file.
    if (!S_ISREG(st.st_mode)) return fail("it is not a plain file");
    mode = st.st_mode & 07777;
  }

  std::string temp;
  const int fd = CreateTemporaryBeside(target, temp);
  if (fd < 0) return fail(Reason(errno));
  // The lock marks the file as in use (see NobodyWrites) until `lock` is
  // closed, after the rename.
  const int lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (lock >= 0) ::flock(lock, LOCK_EX | LOCK_NB);
  ::fchmod(fd, mode);  // best effort: a profile with other permission bits still works
  bool ok = WriteAll(fd, contents.data(), contents.size()) && ::fsync(fd) == 0;
  int why = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = errno;
  }
  if (ok) {
    errno = 0;
    ok = rename(temp, target);
    why = errno;
  }
  if (!ok) ::unlink(temp.c_str());
  if (lock >= 0) ::close(lock);
  if (!ok) return fail(why != 0 ? Reason(why) : "the new file could not take the old one's place");
  SyncFolder(folder);
  return true;
}

bool RenameOver(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
