/*
 * Finds what is mounted from a device by scanning the text of Linux's mountinfo for its
 * major:minor pair, then undoing the octal escapes in that line's source field.
 */
#include "media/mountinfo.h"

#include <vector>

namespace {

// The fields are views into `line`, valid only while its text lives. Runs of spaces separate only
// once.
std::vector<std::string_view> SplitSpaces(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Turns \040 into 4 * 8 = 32, a space. A backslash without three octal digits after it is kept as
// it stands.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1]) && IsOctal(field[i + 2]) &&
        IsOctal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

}  // namespace

std::string MountSourceOf(std::string_view mountinfo, unsigned major, unsigned minor) {
  const std::string wanted = std::to_string(major) + ":" + std::to_string(minor);
  while (!mountinfo.empty()) {
    const std::size_t newline = mountinfo.find('\n');
    const std::string_view line = mountinfo.substr(0, newline);
    mountinfo.remove_prefix(newline == std::string_view::npos ? mountinfo.size() : newline + 1);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const std::vector<std::string_view> fields = SplitSpaces(line);
    if (fields.size() < 3 || fields[2] != wanted) continue;
    // Optional fields vary in number, so the separator is searched for, starting after the six
    // fixed fields, where a mount point named "-" cannot be mistaken for it.
    for (std::size_t i = 6; i + 2 < fields.size(); ++i) {
      if (fields[i] == "-") return Unescape(fields[i + 2]);
    }
  }
  return "";
}
