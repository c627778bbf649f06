// CodePageScorer: how plausibly a byte of 8-bit text reads in each code
// page. A byte above 0x7F is read as the character it stands for in the page
// and scored beside the bytes before and after it (read in the same page): a
// letter of the languages these pages were made for scores high, the more so
// inside a word; a capital right after a small letter, a symbol or a
// box-drawing piece between two letters, a letter of another script, and
// above all a control score low. Apostrophes and the soft hyphen may stand
// between letters. A stretch of text scores the sum of its bytes' scores.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/code_pages.h"

class CodePageScorer {
 public:
  // One score per code page, indexed as kAllCodePages: the higher, the
  // likelier the text is in that page.
  using Scores = std::array<std::int32_t, kCodePageCount>;

  CodePageScorer();

  // Adds what byte `b` (0x80 or above) scores in each page, between the
  // bytes `before` and `after` (-1 where there is none), to `scores`.
  void Add(int before, std::uint8_t b, int after, Scores& scores) const {
    const Sides& left = sides_[static_cast<std::size_t>(before + 1)];
    const Sides& right = sides_[static_cast<std::size_t>(after + 1)];
    const std::array<Row, kCodePageCount>& rows = rows_[b];
    for (std::size_t p = 0; p < kCodePageCount; ++p) scores[p] += rows[p][left[p] * kSideCount + right[p]];
  }

  // What a character is, for scoring.
  enum Kind : std::uint8_t {
    kSpace,    // whitespace, the no-break space too
    kLower,    // a small Latin letter
    kUpper,    // a Latin capital
    kForeign,  // a letter of another script, a ligature, an ordinal
    kDigit,
    kJoiner,   // may stand inside a word: apostrophes, the soft hyphen
    kPunct,    // quotes, dashes, the ellipsis and ASCII punctuation
    kSymbol,   // any other symbol: currency, box drawing, mathematics
    kControl,  // a control or a byte the page leaves undefined
  };
  // The kind of character `c`, and what it scores by itself (its frequency
  // in the text of these code pages, roughly).
  static Kind KindOf(char32_t c);
  static std::int8_t WeightOf(char32_t c);
  // What a character of kind `k` scores beside its neighbours, by what they
  // are: a small letter, a capital, or anything else (or nothing).
  enum Side : std::uint8_t { kOther, kSmall, kCapital, kSideCount };
  static int ContextScore(Kind k, Side left, Side right);

 private:
  // What each byte is as a neighbour in each page, one place up: sides_[0] is no byte.
  using Sides = std::array<std::uint8_t, kCodePageCount>;
  std::array<Sides, 257> sides_{};
  // What each byte scores in each page between neighbours [left * kSideCount + right].
  using Row = std::array<std::int8_t, kSideCount * kSideCount>;
  std::array<std::array<Row, kCodePageCount>, 256> rows_{};
};
