/*
 * Checks the built-in kind table against ICU over the whole code space, surrogates and unassigned
 * values included. IcuKind folds ICU's general categories into the six kinds, and the test
 * compares the two answers one code point at a time. A category that no case names becomes kOther.
 */
#include "recovery/unicode_kinds.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

namespace {

// The kind ICU's general category gives a code point.
UnicodeKind IcuKind(char32_t c) {
  // ICU classes these three as control characters, so without this line they would end up as
  // kOther.
  if (c == 0x09 || c == 0x0A || c == 0x0D) return UnicodeKind::kSpace;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
      return UnicodeKind::kLetter;
    case U_DECIMAL_DIGIT_NUMBER:
      return UnicodeKind::kDigit;
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
      return UnicodeKind::kPunctuation;
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return UnicodeKind::kSpace;
    case U_FORMAT_CHAR:
      return UnicodeKind::kFormat;
    default:
      return UnicodeKind::kOther;
  }
}

TEST(UnicodeKindsTest, EveryCodePointAsIcuHasIt) {
  int differences = 0;
  // Stops after ten differences, so a wrong table cannot flood the log.
  for (char32_t c = 0; c <= 0x10FFFF && differences < 10; ++c) {
    if (UnicodeKindOf(c) != IcuKind(c)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
      ++differences;
    }
  }
  // One past the last code point: the lookup must still give an answer.
  EXPECT_EQ(UnicodeKindOf(0x110000), UnicodeKind::kOther);
}

}  // namespace
