#include "recovery/char_classes.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "recovery/char_classifier.h"

namespace {

enum class Kind { kLetter, kDigit, kPunctuation, kSpace, kFormat, kOther };

Kind KindOf(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
      return Kind::kLetter;
    case U_DECIMAL_DIGIT_NUMBER:
      return Kind::kDigit;
    case U_LETTER_NUMBER:  // Roman numerals, fractions, superscripts: symbols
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
      return Kind::kPunctuation;
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return Kind::kSpace;
    case U_FORMAT_CHAR:
      return Kind::kFormat;
    default:
      return Kind::kOther;
  }
}

bool Lists(const std::vector<char32_t>& list, char32_t c) { return std::find(list.begin(), list.end(), c) != list.end(); }

std::vector<char32_t> CharsOf(const std::string& bytes, CodePage page) {
  std::vector<char32_t> chars;
  for (char x : bytes) {
    // A zero byte in a list never counts, as with the byte classifier.
    if (x != '\0') chars.push_back(CodePageChar(page, static_cast<std::uint8_t>(x)));
  }
  return chars;
}

}  // namespace

bool IsUnicodeTextChar(char32_t c) {
  if (c == 0x09 || c == 0x0A || c == 0x0D) return true;
  const Kind k = KindOf(c);
  return k == Kind::kLetter || k == Kind::kDigit || k == Kind::kPunctuation || k == Kind::kSpace;
}

bool IsUnicodeLetter(char32_t c) {
  const auto t = u_charType(static_cast<UChar32>(c));
  return t == U_UPPERCASE_LETTER || t == U_LOWERCASE_LETTER || t == U_TITLECASE_LETTER || t == U_OTHER_LETTER;
}

CharClasses::CharClasses(const RecoverySettings& settings, CodePage page)
    : alphabet_(settings.Alphabet != 0),
      numeric_(settings.Numeric != 0),
      punctuation_(settings.Punctuation != 0),
      ignore_(CharsOf(settings.IgnoreChars, page)), moreValid_(CharsOf(settings.MoreValid, page)) {
  for (char32_t c = 0; c < below800_.size(); ++c) {
    below800_[c] = Classify(c);
    textBelow800_[c] = IsUnicodeTextChar(c);
    letterBelow800_[c] = IsUnicodeLetter(c);
  }
  for (int b = 0; b < 256; ++b) {
    byteChars_[static_cast<std::size_t>(b)] = CodePageChar(page, static_cast<std::uint8_t>(b));
    byteClasses_[static_cast<std::size_t>(b)] = Of(byteChars_[static_cast<std::size_t>(b)]);
  }
}

std::uint8_t CharClasses::Of(char32_t c) const { return c < below800_.size() ? below800_[c] : Classify(c); }

std::uint8_t CharClasses::Classify(char32_t c) const {
  // ASCII follows the byte rules exactly: the at sign is a letter and
  // punctuation, DEL and the controls other than the four whitespace bytes
  // are invalid.
  bool valid = false;
  bool end = false;
  bool dirty = false;
  bool drop = false;
  if (c < 0x80) {
    const auto b = static_cast<std::uint8_t>(c);
    valid = (alphabet_ && ((b >= 0x40 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A))) ||
            (numeric_ && b >= 0x30 && b <= 0x39) ||
            (punctuation_ && IsPunctuationByte(b)) || IsWhitespaceByte(b);
    end = IsWhitespaceByte(b);
    dirty = punctuation_ && IsPunctuationByte(b);
  } else {
    switch (KindOf(c)) {
      case Kind::kLetter: valid = alphabet_; break;
      case Kind::kDigit: valid = numeric_; break;
      case Kind::kPunctuation:
        valid = punctuation_;
        dirty = valid;
        break;
      case Kind::kSpace:
        valid = true;
        end = true;
        break;
      case Kind::kFormat: drop = true; break;
      case Kind::kOther: break;
    }
  }
  if (Lists(moreValid_, c)) {
    valid = true;
    drop = false;
  }
  if (Lists(ignore_, c)) {
    valid = false;
    drop = false;
  }
  if (drop) return kCharDrop;
  std::uint8_t cls = valid ? 0 : kCharInvalid;
  if (end) {
    cls |= kCharEnd;
  } else if (valid) {
    cls |= kCharWord;
    if (dirty) cls |= kCharDirty;
  }
  return cls;
}
