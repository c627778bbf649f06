#include "recovery/char_classifier.h"

namespace {

// A byte as the classifier compares it: a signed 8-bit value widened to int,
// so 0x80-0xFF become -128..-1 and fall below every range.
int Signed(char ch) { return static_cast<signed char>(ch); }

// Whether `c` equals one of the bytes of `list`. The lists are text without
// an embedded terminator, so a zero byte stored in one never counts as a
// member: 0x00 stays invalid under every setting.
bool Lists(const std::string& list, int c) {
  for (char x : list) {
    if (x != '\0' && Signed(x) == c) return true;
  }
  return false;
}

bool InRange(int c, int lo, int hi) { return c >= lo && c <= hi; }

}  // namespace

bool RecoverySettings::IsValidChar(char ch) const {
  const int c = Signed(ch);
  if (Lists(IgnoreChars, c)) return false;
  if (Lists(MoreValid, c)) return true;
  if (Alphabet != 0 && (InRange(c, 0x40, 0x5A) || InRange(c, 0x61, 0x7A))) return true;
  if (Numeric != 0 && InRange(c, 0x30, 0x39)) return true;
  if (Punctuation != 0 && (InRange(c, 0x21, 0x2F) || InRange(c, 0x3A, 0x40) || InRange(c, 0x5B, 0x60) ||
                           InRange(c, 0x7B, 0x7E))) {
    return true;
  }
  return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20;
}

CharClassTable::CharClassTable(const RecoverySettings& settings) {
  // Rules 3 to 6 cover only bytes below 0x80; then the lists override, the
  // ignore list last since it wins over everything. Linear in the lists'
  // length, however long they are.
  for (int b = 0; b < 0x80; ++b) {
    const auto u = static_cast<std::uint8_t>(b);
    valid_[u] = (settings.Alphabet != 0 && ((b >= 0x40 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A))) ||
                (settings.Numeric != 0 && b >= 0x30 && b <= 0x39) ||
                (settings.Punctuation != 0 && IsPunctuationByte(u)) || IsWhitespaceByte(u);
  }
  for (char x : settings.MoreValid) {
    if (x != '\0') valid_[static_cast<std::uint8_t>(x)] = true;
  }
  for (char x : settings.IgnoreChars) valid_[static_cast<std::uint8_t>(x)] = false;
}
