// CharClasses: what the word filter's rules make of one character, under one
// set of settings and one code page. ASCII characters keep exactly the
// classes the byte classifier gives their bytes; beyond ASCII, Alphabet takes
// letters (and the marks that accent them), Numeric takes decimal digits,
// Punctuation takes punctuation and symbols (other numbers among them), and
// the Unicode spaces end a word as the four whitespace bytes do. Format
// characters (soft hyphen, byte-order mark) are dropped. IgnoreChars and
// MoreValid are read in the code page (or in one given for them) and hold
// characters.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/code_pages.h"
#include "recovery/unicode_kinds.h"
#include "settings/recovery_settings.h"

// Whether `c` is a letter, mark, digit, space, punctuation or symbol in
// Unicode (tab, line feed and carriage return count as spaces): something
// text is made of.
bool IsUnicodeTextChar(char32_t c);
// Whether `c` is a letter or a mark.
bool IsUnicodeLetter(char32_t c);

// Class bits of a character.
inline constexpr std::uint8_t kCharWord = 1;     // valid and not whitespace: a word character
inline constexpr std::uint8_t kCharDirty = 2;    // a word character that raises Dirtiness
inline constexpr std::uint8_t kCharEnd = 4;      // whitespace: ends the word, and is written
inline constexpr std::uint8_t kCharInvalid = 8;  // rejected: spoils the word in progress
inline constexpr std::uint8_t kCharDrop = 16;    // a format character (soft hyphen, byte-order mark): no effect

class CharClasses {
 public:
  // Bytes are characters of `page`; the bytes of IgnoreChars and MoreValid
  // are characters of `listPage`.
  CharClasses(const RecoverySettings& settings, CodePage page, CodePage listPage);
  CharClasses(const RecoverySettings& settings, CodePage page) : CharClasses(settings, page, page) {}

  // The character byte `b` stands for in the code page, and its class.
  char32_t ByteChar(std::uint8_t b) const { return byteChars_[b]; }
  std::uint8_t ByteClass(std::uint8_t b) const { return byteClasses_[b]; }
  // The class of any character.
  std::uint8_t Of(char32_t c) const;
  // Whether `c` is text at all, whatever the settings: a letter, mark,
  // digit, punctuation, symbol or space (tab, line feed and carriage return
  // included), as opposed to the other controls, unassigned and private-use
  // characters and lone surrogates.
  bool IsText(char32_t c) const { return c < textBelow800_.size() ? textBelow800_[c] : IsUnicodeTextChar(c); }
  bool IsLetter(char32_t c) const { return c < letterBelow800_.size() ? letterBelow800_[c] : IsUnicodeLetter(c); }

 private:
  // The class of `c`, whose Unicode kind is `kind`.
  std::uint8_t Classify(char32_t c, UnicodeKind kind) const;

  bool alphabet_;
  bool numeric_;
  bool punctuation_;
  std::vector<char32_t> ignore_;
  std::vector<char32_t> moreValid_;
  std::array<char32_t, 256> byteChars_{};
  std::array<std::uint8_t, 256> byteClasses_{};
  std::array<std::uint8_t, 0x800> below800_{};  // classes of U+0000-U+07FF, the common ones
  std::array<bool, 0x800> textBelow800_{};
  std::array<bool, 0x800> letterBelow800_{};
};

