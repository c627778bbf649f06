// std::filesystem paths from and to this program's UTF-8 strings. A path
// made from a plain std::string is read in the system's narrow encoding,
// which on Windows is not UTF-8 whatever the code page, so a path given by
// the user crosses over through these on every system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
