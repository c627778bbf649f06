// CharWordFilter: the word filter's rules applied to characters rather than
// bytes. It gathers word characters into a word, judges the word when a
// whitespace character ends it (length in characters, Dirtiness, Tainted),
// writes accepted words and every whitespace character as UTF-8, and writes
// the same sector labels and keeps the same four counters as WordFilter,
// counting characters. Besides characters it takes word breaks: marks that
// end a word without being written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/output_sink.h"
#include "platform/unicode_text.h"
#include "recovery/char_classes.h"
#include "settings/recovery_settings.h"

// Where a character was read: for the sector label.
struct SectorPosition {
  std::uint16_t head = 0;
  std::uint16_t cylinder = 0;
  std::uint16_t sector = 0;
};

class CharWordFilter {
 public:
  // Takes the settings once and writes to `output`, which must outlive it.
  CharWordFilter(const RecoverySettings& settings, OutputSink& output);
  CharWordFilter(const CharWordFilter&) = delete;
  CharWordFilter& operator=(const CharWordFilter&) = delete;

  // Applies the rules to character `c` of class `cls` (kChar... bits; a
  // dropped character is never passed) read in sector `at`.
  void Char(char32_t c, std::uint8_t cls, const SectorPosition& at) {
    if (cls & kCharWord) {
      dirtiness_ += (cls & kCharDirty) != 0;
      // A tainted word is never written: only its length counts.
      if (!tainted_ && wordLength_ <= maxWordSize_) Store(c);
      ++wordLength_;
      return;
    }
    if (cls == kCharInvalid) {
      Taint();
      return;
    }
    Whitespace(c, cls, at);
  }
  // Char(c, cls, at) `count` times over, for a word character.
  void WordChars(char32_t c, std::uint8_t cls, std::int64_t count) {
    if (cls & kCharDirty) dirtiness_ += count;
    for (; count > 0 && !tainted_ && wordLength_ <= maxWordSize_; --count) {
      Store(c);
      ++wordLength_;
    }
    wordLength_ += count;
  }
  // Ends the word in progress, as whitespace would, but writes nothing of
  // its own: the word is judged (and written when accepted) if there is one.
  void Break();
  // Clears TrackWritten; called after every track.
  void EndTrack() { trackWritten_ = false; }

  std::int32_t CharsRecovered() const { return static_cast<std::int32_t>(charsRecovered_); }
  std::int32_t WordsRecovered() const { return static_cast<std::int32_t>(wordsRecovered_); }
  std::int32_t SpacesRecovered() const { return static_cast<std::int32_t>(spacesRecovered_); }
  std::int32_t WordsIgnored() const { return static_cast<std::int32_t>(wordsIgnored_); }

 private:
  // A whitespace character, valid or not: the word ends.
  void Whitespace(char32_t c, std::uint8_t cls, const SectorPosition& at);
  // An invalid character: the word so far is dropped and the rest of it tainted.
  void Taint() {
    word_.clear();
    wordLength_ = 0;
    dirtiness_ = 0;
    tainted_ = true;
  }
  void Store(char32_t c) {
    if (c < 0x80) {
      word_.push_back(static_cast<char>(c));
    } else {
      AppendUtf8(c, word_);
    }
  }
  // Judges the word; true when it is accepted. Counts it, not the whitespace.
  bool Judge();
  void Reset();

  OutputSink& output_;
  bool writeSec_;
  std::int64_t maxWordSize_;
  std::int64_t maxDirtyness_;
  std::string word_;  // UTF-8 of the first MaxWordSize + 1 characters of the word
  std::int64_t wordLength_ = 0;  // in characters; goes on counting past what is stored
  std::int64_t dirtiness_ = 0;
  bool tainted_ = false;
  bool trackWritten_ = false;
  std::uint32_t charsRecovered_ = 0;
  std::uint32_t wordsRecovered_ = 0;
  std::uint32_t spacesRecovered_ = 0;
  std::uint32_t wordsIgnored_ = 0;
};
