/*
 * Judges a path by its kind and size first, and opens it only when it is a regular file with
 * content, to compare its head with the banner.
 */
#include "recovery/existing_output.h"

#include <cstring>

#include "platform/system/file.h"
#include "recovery/word_filter.h"

bool MayReplaceUnasked(const std::string& path) {
  FileInfo info;
  if (!DescribePath(path, info)) return true;
  if (info.kind == FileKind::kBlockDevice) return false;
  if (info.kind != FileKind::kRegular || info.size == 0) return true;

  // "-= Scrivlet =-\r": the banner's first line, the same in every version.
  const std::size_t mark = static_cast<std::size_t>(std::strchr(kBanner, '\r') - kBanner) + 1;
  ReadOnlyFile file;
  if (!file.Open(path)) return true;
  std::string head(mark, '\0');
  // A file shorter than `mark` (15 bytes) cannot fill `head`, so the answer is false.
  return file.ReadFullyAt(head.data(), mark, 0) && head.compare(0, mark, kBanner, mark) == 0;
}
