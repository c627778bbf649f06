// The Unicode general categories this program needs, gathered into six
// kinds: whether a character is a letter (or a mark on one), a decimal digit,
// punctuation or a symbol (other numbers included), a space, a format
// character, or none of these (controls, private use, surrogates,
// unassigned). Unicode 15.0, as ICU 72 has it; the test compares every code
// point with ICU. The table is built into the program so that reading a disk
// as bytes does not pay for loading a Unicode library.
#pragma once

#include <cstdint>

enum class UnicodeKind : std::uint8_t { kOther, kLetter, kDigit, kPunctuation, kSpace, kFormat };

// Tab, line feed and carriage return are spaces; the other controls are not.
UnicodeKind UnicodeKindOf(char32_t c);
