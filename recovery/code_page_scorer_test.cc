/*
 * Checks the scorer by ranking: text put into bytes in one code page must outscore its other
 * readings, and likely byte strings must outscore unlikely ones. Sentences go through Encode,
 * ScoreText and Decode, while the second test writes its bytes by hand and compares them within a
 * single page. The expectations are strict inequalities between sums, so weights can be retuned as
 * long as the order holds.
 */
#include "recovery/code_page_scorer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The bytes of `text` in `page`; nullopt when the page lacks one of its characters.
std::optional<std::string> Encode(std::u32string_view text, CodePage page) {
  std::string bytes;
  for (char32_t c : text) {
    int found = -1;
    // The search stops at the first match, so a character that two bytes stand for gets the lower
    // one.
    for (int b = 0; b < 256 && found < 0; ++b) {
      if (CodePageChar(page, static_cast<std::uint8_t>(b)) == c) found = b;
    }
    if (found < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(found));
  }
  return bytes;
}

std::u32string Decode(const std::string& bytes, CodePage page) {
  std::u32string text;
  for (char b : bytes) text.push_back(CodePageChar(page, static_cast<std::uint8_t>(b)));
  return text;
}

// A stretch's score: each high byte's between its neighbours.
CodePageScorer::Scores ScoreText(const CodePageScorer& scorer, const std::string& bytes) {
  CodePageScorer::Scores scores{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    // ASCII bytes add nothing themselves but still count as neighbours below.
    if (b < 0x80) continue;
    // The cast keeps a high byte from turning negative where char is signed, as Add uses the value
    // plus one as an index; -1 picks the entry for no byte.
    const int before = i > 0 ? static_cast<std::uint8_t>(bytes[i - 1]) : -1;
    const int after = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : -1;
    scorer.Add(before, b, after, scores);
  }
  return scores;
}

// A sentence of each language, written in every page that has its letters,
// scores higher in that page than in any page that reads it otherwise.
TEST(CodePageScorerTest, ASentenceScoresHighestInItsOwnPage) {
  // Only bytes above 0x7F add to a score, so a sentence without any could not tell pages apart.
  const std::u32string_view sentences[] = {
      U"Il a passé l'été à la fenêtre, où il écrivait à sa sœur.",
      U"Ma grand-mère était secrétaire ; elle tapait « la bête » très vite.",
      U"Die Bäckerei öffnet früh, und Jürgen grüßt jeden Kunden.",
      U"Über die Brücke fährt der Räumdienst schon um fünf Uhr.",
      U"El señor pidió café y churros; ¿quién pagó la cuenta?",
      U"A avó não sabia que as lições começavam às três.",
      U"På søndag gikk vi til fjellet, og været var nydelig.",
      U"Vi åt kräftor på ön och såg solen gå ner över sjön.",
      U"ÉCOLE PRIMAIRE – Année 1991, résultats d’été.",
  };
  const CodePageScorer scorer;
  for (std::size_t n = 0; n < std::size(sentences); ++n) {
    const std::u32string_view sentence = sentences[n];
    for (CodePage page : kAllCodePages) {
      const std::optional<std::string> bytes = Encode(sentence, page);
      if (!bytes) continue;
      const CodePageScorer::Scores scores = ScoreText(scorer, *bytes);
      for (CodePage other : kAllCodePages) {
        // Identical readings score the same, and the strict comparison would fail on the tie.
        if (Decode(*bytes, other) == sentence) continue;  // reads the same
        EXPECT_GT(scores[static_cast<std::size_t>(page)], scores[static_cast<std::size_t>(other)])
            << "sentence " << n << " written in " << CodePageName(page) << ", read in " << CodePageName(other);
      }
    }
  }
}

TEST(CodePageScorerTest, WhatABytesNeighboursMake) {
  // Each pair: the first reads as text, the second does not, in Windows-1252.
  struct Case {
    const char* what;
    std::string likely;
    std::string unlikely;
  };
  // In the first pair é scores 2 by itself and 2 for each neighbouring letter, 6 in all; É scores
  // 2 - 6 = -4 after a small letter. Literals are split where a following letter such as 'a' would
  // be read as part of the hex escape.
  const Case cases[] = {
      {"a small letter inside a word, a capital there", "caf\xe9" "s", "caf\xc9" "s"},
      {"an apostrophe between letters, a quote there", "l\x92\xe9t\xe9", "l\x94\xe9t\xe9"},
      {"a capital opening a word, one inside it", " \xc9t\xe9", " t\xc9t"},
      {"a letter between letters, a symbol there", "ma\xf1" "ana", "ma\xb1" "ana"},
      {"a common symbol beside a word, a rare one", "5 \x80 ", "5 \xa4 "},
      {"a letter of these languages, a control", "\xe9t\xe9", "\x81t\x81"},
  };
  const CodePageScorer scorer;
  const auto cp1252 = static_cast<std::size_t>(CodePage::kCp1252);
  for (const Case& c : cases) {
    EXPECT_GT(ScoreText(scorer, c.likely)[cp1252], ScoreText(scorer, c.unlikely)[cp1252]) << c.what;
  }
}

}  // namespace
