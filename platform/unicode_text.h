// Conversions between the character encodings a registry export file may be
// written in: UTF-8, UTF-16LE and Windows-1252 (the ANSI code page).
//
// Text held in UTF-8 here is always well formed: no surrogate code points,
// no overlong forms, nothing above U+10FFFF. Every decoder refuses input that
// would break that rule rather than guess, so that a decoded file encodes
// back to the very bytes it was read from.
#pragma once

#include <string>
#include <string_view>

// True when `bytes` is well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

// Reads the code point of the well-formed UTF-8 sequence (an ASCII byte
// included) at s[pos] and moves `pos` past it. False, with `pos` unchanged
// (and `c` unspecified), where no whole well-formed sequence starts there.
bool NextUtf8CodePoint(std::string_view s, std::size_t& pos, char32_t& c);

// Appends the UTF-8 bytes of `c` (a code point, not a surrogate) to `out`.
void AppendUtf8(char32_t c, std::string& out);

// UTF-16LE bytes (no byte-order mark) to UTF-8. False, leaving `utf8`
// unchanged, for an odd number of bytes or an unpaired surrogate.
bool Utf16LeToUtf8(std::string_view bytes, std::string& utf8);
// Well-formed UTF-8 to UTF-16LE bytes. False for text that is not UTF-8.
bool Utf8ToUtf16Le(std::string_view utf8, std::string& bytes);

// Windows-1252 bytes to UTF-8; every byte has a character (see cp1252.h).
std::string Cp1252ToUtf8(std::string_view bytes);
// UTF-8 to Windows-1252 bytes. False, leaving `bytes` unchanged, for text
// that is not UTF-8 or holds a character with no byte.
bool Utf8ToCp1252(std::string_view utf8, std::string& bytes);
