/*
 * Converts text byte by byte, from Windows-1252 to a Unicode character and from there to a byte of
 * the target page.
 */
#include "ui/typed_characters.h"

#include <cstdint>

namespace {

std::string Convert(const std::string& ansi, CodePage page) {
  std::string out;
  for (char c : ansi) {
    const char32_t ch = CodePageChar(CodePage::kCp1252, static_cast<std::uint8_t>(c));
    // The lowest matching byte wins; without a match nothing is appended.
    for (int b = 0; b < 256; ++b) {
      if (CodePageChar(page, static_cast<std::uint8_t>(b)) == ch) {
        out += static_cast<char>(b);
        break;
      }
    }
  }
  return out;
}

}  // namespace

RecoverySettings TypedCharactersIn(const RecoverySettings& settings, CodePage page) {
  RecoverySettings converted = settings;
  converted.IgnoreChars = Convert(settings.IgnoreChars, page);
  converted.MoreValid = Convert(settings.MoreValid, page);
  return converted;
}
