/*
 * Turns settings and a code page into class bits for characters. The constructor runs Classify
 * over the characters below U+0800 and keeps the results in tables, then derives the class of each
 * of the 256 byte values through Of. Later lookups read the tables, and only characters from
 * U+0800 up are classified afresh.
 */
#include "recovery/char_classes.h"

#include <algorithm>

#include "recovery/char_classifier.h"
#include "recovery/unicode_kinds.h"

namespace {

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
  const UnicodeKind k = UnicodeKindOf(c);
  return k != UnicodeKind::kOther && k != UnicodeKind::kFormat;
}

bool IsUnicodeLetter(char32_t c) { return UnicodeKindOf(c) == UnicodeKind::kLetter; }

CharClasses::CharClasses(const RecoverySettings& settings, CodePage page, CodePage listPage)
    : alphabet_(settings.Alphabet != 0),
      numeric_(settings.Numeric != 0),
      punctuation_(settings.Punctuation != 0),
      ignore_(CharsOf(settings.IgnoreChars, listPage)), moreValid_(CharsOf(settings.MoreValid, listPage)) {
  for (char32_t c = 0; c < below800_.size(); ++c) {
    const UnicodeKind kind = UnicodeKindOf(c);
    below800_[c] = Classify(c, kind);
    textBelow800_[c] = kind != UnicodeKind::kOther && kind != UnicodeKind::kFormat;
    letterBelow800_[c] = kind == UnicodeKind::kLetter;
  }
  // Must follow the loop above: Of reads below800_, and before it is filled each byte whose
  // character lies below U+0800 would get class 0.
  for (int b = 0; b < 256; ++b) {
    byteChars_[static_cast<std::size_t>(b)] = CodePageChar(page, static_cast<std::uint8_t>(b));
    byteClasses_[static_cast<std::size_t>(b)] = Of(byteChars_[static_cast<std::size_t>(b)]);
  }
}

std::uint8_t CharClasses::Of(char32_t c) const {
  return c < below800_.size() ? below800_[c] : Classify(c, UnicodeKindOf(c));
}

// Settles validity first, then lets the lists override it, and builds the bits last. With Alphabet
// on and Punctuation off, the at sign gets kCharWord, 1; with Punctuation on as well it is also
// dirty, 1 | 2 = 3.
std::uint8_t CharClasses::Classify(char32_t c, UnicodeKind kind) const {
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
    switch (kind) {
      case UnicodeKind::kLetter: valid = alphabet_; break;
      case UnicodeKind::kDigit: valid = numeric_; break;
      case UnicodeKind::kPunctuation:
        valid = punctuation_;
        dirty = valid;
        break;
      case UnicodeKind::kSpace:
        valid = true;
        end = true;
        break;
      case UnicodeKind::kFormat: drop = true; break;
      case UnicodeKind::kOther: break;
    }
  }
  // Being listed makes a character valid but not dirty: an exclamation mark listed here while
  // Punctuation is off gets 1, not 3.
  if (Lists(moreValid_, c)) {
    valid = true;
    drop = false;
  }
  // Comes after MoreValid, so a character in both lists is rejected. Clearing drop makes an
  // ignored soft hyphen invalid (8), where unlisted it would have no effect (16).
  if (Lists(ignore_, c)) {
    valid = false;
    drop = false;
  }
  if (drop) return kCharDrop;
  std::uint8_t cls = valid ? 0 : kCharInvalid;
  // The lists leave `end` alone, so a space in IgnoreChars gets 8 | 4 = 12: invalid, and still the
  // end of a word.
  if (end) {
    cls |= kCharEnd;
  } else if (valid) {
    cls |= kCharWord;
    if (dirty) cls |= kCharDirty;
  }
  return cls;
}
