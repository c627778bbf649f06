/*
 * Converts characters and strings between Windows-1252 and Unicode, taking what each byte means
 * from CodePageChar, which the reverse direction searches instead of keeping a second table.
 */
#include "platform/cp1252.h"

#include "platform/code_pages.h"

bool CharToCp1252(char32_t c, unsigned char& b) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    b = static_cast<unsigned char>(c);
    return true;
  }
  // Only bytes 0x80 to 0x9F can differ from Unicode. U+20AC is found at 0x80, while U+0080 matches
  // no byte and is refused.
  for (unsigned i = 0x80; i < 0xA0; ++i) {
    if (CodePageChar(CodePage::kCp1252, static_cast<std::uint8_t>(i)) == c) {
      b = static_cast<unsigned char>(i);
      return true;
    }
  }
  return false;
}

char32_t Cp1252ToChar(unsigned char b) { return CodePageChar(CodePage::kCp1252, b); }

std::u32string Cp1252ToUnicode(const std::string& bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (char c : bytes) text.push_back(Cp1252ToChar(static_cast<unsigned char>(c)));
  return text;
}

bool UnicodeToCp1252(const std::u32string& text, std::string& bytes, char32_t* unmapped) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    unsigned char b = 0;
    if (!CharToCp1252(c, b)) {
      if (unmapped) *unmapped = c;
      return false;
    }
    out.push_back(static_cast<char>(b));
  }
  bytes = std::move(out);
  return true;
}
