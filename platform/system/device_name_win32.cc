/*
 * Accepts a path only when a four-character device prefix is followed by a letter and a colon, or
 * by physicaldrive in upper or lower case and digits to the end.
 */
#include "platform/system/device_name_win32.h"

#include <cctype>

bool IsDiskDeviceName(const std::string& path) {
  if (path.size() < 5 || (path[0] != '\\' && path[0] != '/') || path[1] != path[0] || path[2] != '.' ||
      path[3] != path[0]) {
    return false;
  }
  const std::string name = path.substr(4);
  if (name.size() == 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return true;
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string drive = "physicaldrive";
  // The size test refuses the bare prefix, in which the search for a non-digit would find nothing
  // wrong.
  return lower.size() > drive.size() && lower.compare(0, drive.size(), drive) == 0 &&
         lower.find_first_not_of("0123456789", drive.size()) == std::string::npos;
}
