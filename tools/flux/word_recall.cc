/*
 * Splits both byte runs into words, counts how often each word occurs, and compares the two counts
 * word by word to fill a WordCount.
 */
#include "tools/flux/word_recall.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

constexpr std::size_t kShortestWord = 2;

std::map<std::string, std::size_t> Words(std::span<const std::uint8_t> bytes) {
  std::map<std::string, std::size_t> words;
  std::string word;
  auto flush = [&] {
    if (word.size() >= kShortestWord) ++words[word];
    word.clear();
  };
  for (std::uint8_t b : bytes) {
    const bool text = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
    if (text) {
      word.push_back(static_cast<char>(b));
    } else {
      flush();
    }
  }
  // A word that runs up to the last byte has no separator to end it.
  flush();
  return words;
}

}  // namespace

WordCount CountWords(std::span<const std::uint8_t> original, std::span<const std::uint8_t> recovered) {
  const auto before = Words(original);
  const auto after = Words(recovered);
  WordCount count;
  for (const auto& [word, n] : before) count.original += n;
  for (const auto& [word, n] : after) {
    count.recovered += n;
    // A word found 3 times before and 5 times after matches 3 times, so repeats cannot inflate the
    // score.
    if (auto it = before.find(word); it != before.end()) count.matched += std::min(n, it->second);
  }
  return count;
}
