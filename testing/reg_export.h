// Test helpers: registry export text in the encodings regedit and editors
// write, encoded plainly here so that the code under test is not its own
// oracle. Only characters of the Basic Multilingual Plane are handled.
#pragma once

#include <map>
#include <string>
#include <string_view>

inline const std::string kUtf8Bom = "\xEF\xBB\xBF";
inline const std::string kUtf16LeBom = "\xFF\xFE";

inline std::string Utf16LeOf(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

inline std::string Utf8Of(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    if (c < 0x80) {
      bytes += static_cast<char>(c);
    } else if (c < 0x800) {
      bytes += static_cast<char>(0xC0 | c >> 6);
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes += static_cast<char>(0xE0 | c >> 12);
      bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return bytes;
}

// Windows-1252: Latin-1 and the curly quotes, bullet and dashes 0x91..0x97.
inline std::string AnsiOf(std::u16string_view text) {
  static const std::map<char16_t, char> kHigh = {{u'\u2018', '\x91'}, {u'\u2019', '\x92'}, {u'\u201C', '\x93'},
                                                 {u'\u201D', '\x94'}, {u'\u2022', '\x95'}, {u'\u2013', '\x96'},
                                                 {u'\u2014', '\x97'}};
  std::string bytes;
  for (char16_t c : text) bytes += c < 0x100 ? static_cast<char>(c) : kHigh.at(c);
  return bytes;
}
