/*
 * Holds what is the same on every system: the exact read, judged by ReadAt's count, and the
 * wording of a failed open.
 */
#include "platform/system/file.h"

bool ReadOnlyFile::ReadFullyAt(void* buffer, std::size_t size, std::uint64_t offset) {
  return ReadAt(buffer, size, offset) == static_cast<std::int64_t>(size);
}

std::string CannotOpenMessage(const std::string& path, const std::string& reason) {
  return "cannot open '" + path + "': " + reason;
}
