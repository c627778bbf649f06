#include "recovery/existing_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "media/file_io.h"
#include "recovery/word_filter.h"

bool MayReplaceUnasked(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return true;
  if (S_ISBLK(info.st_mode)) return false;
  if (!S_ISREG(info.st_mode) || info.st_size == 0) return true;

  // "-= Scrivlet =-\r": the banner's first line, the same in every version.
  const std::size_t mark = static_cast<std::size_t>(std::strchr(kBanner, '\r') - kBanner) + 1;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.Valid()) return true;
  std::string head(mark, '\0');
  return ReadFullyAt(fd.Get(), head.data(), mark, 0) && head.compare(0, mark, kBanner, mark) == 0;
}
