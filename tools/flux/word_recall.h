// Word recall and precision of recovered bytes against the original: how
// much of a damaged sector's text a reader gets back, and how much of what
// comes back is real. A word is a run of two or more ASCII letters or
// digits; words are matched as multisets, sector by sector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct WordCount {
  std::size_t original = 0;   // words in the original sectors
  std::size_t recovered = 0;  // words in what was recovered
  std::size_t matched = 0;    // recovered words that are original ones

  double Recall() const { return original == 0 ? 0 : static_cast<double>(matched) / static_cast<double>(original); }
  double Precision() const {
    return recovered == 0 ? 0 : static_cast<double>(matched) / static_cast<double>(recovered);
  }
  WordCount& operator+=(const WordCount& o) {
    original += o.original;
    recovered += o.recovered;
    matched += o.matched;
    return *this;
  }
};

// Counts the words of one sector: `recovered` empty when nothing came back.
WordCount CountWords(std::span<const std::uint8_t> original, std::span<const std::uint8_t> recovered);
