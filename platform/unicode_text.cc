/*
 * Converts text between UTF-8, little-endian UTF-16 and CP1252. NextUtf8CodePoint is the strict
 * reader under IsUtf8 and both conversions out of UTF-8, and AppendUtf8 the writer for both
 * conversions into it. Conversions that can fail build a local string and move it out at the end,
 * so on false the caller's output is unchanged.
 */
#include "platform/unicode_text.h"

#include <cstdint>

#include "platform/cp1252.h"

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

// Needs pos < s.size(), as the lead byte is read unchecked. On false pos stays where it was, but c
// may hold a partial value.
bool NextUtf8CodePoint(std::string_view s, std::size_t& pos, char32_t& c) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  int trailing = 0;
  char32_t least = 0;  // the smallest code point the length may carry
  if (lead < 0x80) {
    c = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    c = lead & 0x1Fu;
    trailing = 1;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    c = lead & 0x0Fu;
    trailing = 2;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    c = lead & 0x07u;
    trailing = 3;
    least = 0x10000;
  } else {
    // Lands here for a continuation byte, for C0 and C1, which could only start overlong forms,
    // and for F5 and above, which lie past U+10FFFF.
    return false;
  }
  if (s.size() - pos - 1 < static_cast<std::size_t>(trailing)) return false;
  for (int i = 1; i <= trailing; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((b & 0xC0) != 0x80) return false;
    // E2 82 AC goes from 0x2 to 0x82 to 0x20AC, six bits per trailing byte.
    c = c << 6 | (b & 0x3Fu);
  }
  // E0 80 80 would decode to 0, below its least value of 0x800, and is refused as overlong.
  if (c < least || c > kMaxCodePoint || IsSurrogate(c)) return false;
  pos += static_cast<std::size_t>(trailing) + 1;
  return true;
}

namespace {

void AppendUtf16Unit(std::uint32_t unit, std::string& out) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8 & 0xFF);
}

}  // namespace

// Does not check c: a surrogate or a value above 0x10FFFF would be written as invalid UTF-8.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsUtf8(std::string_view bytes) {
  char32_t c = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (!NextUtf8CodePoint(bytes, pos, c)) return false;
  }
  return true;
}

bool Utf16LeToUtf8(std::string_view bytes, std::string& utf8) {
  if (bytes.size() % 2 != 0) return false;
  const auto unitAt = [&bytes](std::size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[i]) | static_cast<char32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = unitAt(i);
    if (c >= 0xDC00 && c <= 0xDFFF) return false;  // a low surrogate with no high one before it
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 2 == bytes.size()) return false;
      const char32_t low = unitAt(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(c, out);
  }
  utf8 = std::move(out);
  return true;
}

bool Utf8ToUtf16Le(std::string_view utf8, std::string& bytes) {
  std::string out;
  // Twice the input is enough: one, two or three bytes become one unit of two bytes, and four
  // bytes become a pair of four.
  out.reserve(2 * utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = 0;
    if (!NextUtf8CodePoint(utf8, pos, c)) return false;
    if (c < 0x10000) {
      AppendUtf16Unit(c, out);
    } else {
      // The reverse of the pairing in Utf16LeToUtf8: 0x1F600 less 0x10000 is 0xF600, giving D83D
      // and DE00.
      AppendUtf16Unit(0xD800 + ((c - 0x10000) >> 10), out);
      AppendUtf16Unit(0xDC00 + ((c - 0x10000) & 0x3FF), out);
    }
  }
  bytes = std::move(out);
  return true;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    // ASCII, most of any text, is the same in both: copied a run at a time.
    std::size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    out.append(bytes.substr(0, ascii));
    if (ascii == bytes.size()) break;
    AppendUtf8(Cp1252ToChar(static_cast<unsigned char>(bytes[ascii])), out);
    bytes.remove_prefix(ascii + 1);
  }
  return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& bytes) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = 0;
    unsigned char b = 0;
    // The order matters: c is complete only once the decoding has succeeded. One character that
    // CharToCp1252 refuses fails the whole text.
    if (!NextUtf8CodePoint(utf8, pos, c) || !CharToCp1252(c, b)) return false;
    out += static_cast<char>(b);
  }
  bytes = std::move(out);
  return true;
}
