#include "recovery/code_page_scorer.h"

#include <string_view>

#include "recovery/unicode_kinds.h"

namespace {

// The accented letters of French, German, Spanish, Portuguese and the
// Nordic languages, small and capital; then those they use less. Other
// Latin letters of these pages (ÿ, ð, š...) are rarer still.
constexpr std::u32string_view kCommonLetters = U"àáâãäåæçèéêíîñóôõöøùúüßÀÁÂÃÄÅÆÇÈÉÊÍÑÓÔÕÖØÚÜ";
constexpr std::u32string_view kLessCommonLetters = U"ëïûìòœËÏÛÙÌÒÎŒ";
// Apostrophes (the acute accent typed for one), and the soft hyphen.
constexpr std::u32string_view kJoiners = U"\u2019\u2018\u00b4\u00ad";
// Quotes, dashes, the ellipsis, the bullet, Spanish question and exclamation marks.
constexpr std::u32string_view kTypography = U"“”„‚«»‹›–—…•·¿¡";
// Symbols that turn up in prose: money, paragraphs, degrees, fractions; and
// the spacing accents and the like that next to never do.
constexpr std::u32string_view kCommonSymbols = U"€£¢¥§¶°©®™±×÷½¼¾¹²³†‡‰";
constexpr std::u32string_view kStraySymbols = U"¤¦¨¯¸˘˙˚˛˝ˇ‗";

bool Lists(std::u32string_view list, char32_t c) { return list.find(c) != std::u32string_view::npos; }

// A letter of the Latin alphabet as these pages have them: ASCII, Latin-1
// (but the ordinals), and Œ œ Š š Ž ž Ÿ.
bool IsLatinLetter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) ||
         c == 0x152 || c == 0x153 || c == 0x160 || c == 0x161 || c == 0x17D || c == 0x17E || c == 0x178;
}

bool IsLatinCapital(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE) || c == 0x152 || c == 0x160 || c == 0x17D ||
         c == 0x178;
}

}  // namespace

int CodePageScorer::ContextScore(Kind k, Side left, Side right) {
  const bool afterLetter = left != kOther;
  const bool beforeLetter = right != kOther;
  switch (k) {
    case kLower:
      return (afterLetter ? 2 : 0) + (beforeLetter ? 2 : 0);
    case kUpper:
      if (left == kSmall) return -6;  // a capital inside a word
      if (left == kCapital || right == kCapital) return 2;  // a word in capitals
      return right == kSmall ? 1 : 0;                        // opening a word: rarer than a small letter
    case kJoiner:
      return afterLetter && beforeLetter ? 2 : 0;
    case kForeign:
      return afterLetter && beforeLetter ? -4 : afterLetter || beforeLetter ? -1 : 0;
    case kPunct:
    case kSymbol:
      return afterLetter && beforeLetter ? -5 : k == kSymbol && (afterLetter || beforeLetter) ? -1 : 0;
    default:
      return 0;
  }
}

CodePageScorer::Kind CodePageScorer::KindOf(char32_t c) {
  if (IsLatinLetter(c)) return IsLatinCapital(c) ? kUpper : kLower;
  if (Lists(kJoiners, c)) return kJoiner;
  if (c < 0x80 && c > 0x20 && c < 0x7F) return c >= '0' && c <= '9' ? kDigit : kPunct;
  if (Lists(kTypography, c)) return kPunct;
  switch (UnicodeKindOf(c)) {
    case UnicodeKind::kLetter: return kForeign;
    case UnicodeKind::kDigit: return kDigit;
    case UnicodeKind::kSpace: return kSpace;
    case UnicodeKind::kPunctuation: return kSymbol;
    case UnicodeKind::kFormat:
    case UnicodeKind::kOther: break;
  }
  return c == 0x0C ? kSpace : kControl;  // a form feed separates pages of text
}

std::int8_t CodePageScorer::WeightOf(char32_t c) {
  switch (KindOf(c)) {
    case kLower:
    case kUpper: return Lists(kCommonLetters, c) || c < 0x80 ? 2 : Lists(kLessCommonLetters, c) ? 1 : 0;
    case kForeign: return -2;
    case kJoiner: return c == 0x2019 || c == 0x2018 ? 0 : -1;
    case kSymbol: return Lists(kCommonSymbols, c) ? -1 : Lists(kStraySymbols, c) ? -5 : -3;
    case kControl: return -12;
    default: return 0;
  }
}

CodePageScorer::CodePageScorer() {
  for (CodePage page : kAllCodePages) {
    const auto p = static_cast<std::size_t>(page);
    for (std::size_t b = 0; b < 256; ++b) {
      const char32_t c = CodePageChar(page, static_cast<std::uint8_t>(b));
      const Kind kind = KindOf(c);
      sides_[b + 1][p] = kind == kLower ? kSmall : kind == kUpper ? kCapital : kOther;
      for (std::size_t left = 0; left < kSideCount; ++left) {
        for (std::size_t right = 0; right < kSideCount; ++right) {
          rows_[b][p][left * kSideCount + right] = static_cast<std::int8_t>(
              WeightOf(c) + ContextScore(kind, static_cast<Side>(left), static_cast<Side>(right)));
        }
      }
    }
  }
}
