// Windows-1252, the ANSI code page the recovery settings' byte strings are
// kept in, to and from Unicode for a toolkit that works in Unicode. Every
// byte has a character: the five bytes Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, so any
// byte string survives a round trip unchanged.
#pragma once

#include <string>

// The character byte `b` stands for.
char32_t Cp1252ToChar(unsigned char b);
// The byte that stands for `c`; false when there is none.
bool CharToCp1252(char32_t c, unsigned char& b);

// The whole byte string as Unicode characters.
std::u32string Cp1252ToUnicode(const std::string& bytes);

// Turns characters back into bytes. False when a character has no byte;
// `unmapped` (if given) then receives the first such character and `bytes`
// is left unchanged.
bool UnicodeToCp1252(const std::u32string& text, std::string& bytes, char32_t* unmapped = nullptr);
