// The single-byte code pages of the disks this program reads: the two DOS
// code pages of Western Europe, Windows' ANSI code page, the Macintosh's and
// the two ISO Latin pages. One table per code page, kept here only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

enum class CodePage : std::uint8_t { kCp437, kCp850, kCp1252, kMacRoman, kIso8859_1, kIso8859_15 };

inline constexpr CodePage kAllCodePages[] = {CodePage::kCp437,    CodePage::kCp850,     CodePage::kCp1252,
                                             CodePage::kMacRoman, CodePage::kIso8859_1, CodePage::kIso8859_15};
// Each page's place in kAllCodePages is its enumerator's value.
inline constexpr std::size_t kCodePageCount = std::size(kAllCodePages);
static_assert([] {
  for (std::size_t i = 0; i < kCodePageCount; ++i) {
    if (static_cast<std::size_t>(kAllCodePages[i]) != i) return false;
  }
  return true;
}());

// The Unicode character byte `b` stands for in `page`. Bytes below 0x80 are
// ASCII in every page (0x00-0x1F and 0x7F the controls). A byte the page
// leaves undefined (five in Windows-1252) stands for the C1 control of the
// same value, so every byte has exactly one character.
char32_t CodePageChar(CodePage page, std::uint8_t b);

// The name used on the command line ("cp437", "cp850", "cp1252", "macroman",
// "iso8859-1", "iso8859-15"), and back; nullopt for an unknown name.
std::string_view CodePageName(CodePage page);
std::optional<CodePage> CodePageByName(std::string_view name);
