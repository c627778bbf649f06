/*
 * Ends words: judges the word gathered by Char and WordChars, counts it, writes it if accepted and
 * clears the state for the next. Whitespace and Break both call Judge first and Reset last, since
 * Judge needs the length, dirtiness and taint that Reset clears.
 */
#include "recovery/char_word_filter.h"

#include <algorithm>
#include <cstdio>

CharWordFilter::CharWordFilter(const RecoverySettings& settings, OutputSink& output)
    : output_(output),
      writeSec_(settings.WriteSec != 0),
      maxWordSize_(settings.MaxWordSize),
      maxDirtyness_(settings.MaxDirtyness) {
  word_.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(maxWordSize_ + 1, 0, 1024) * 4));
}

void CharWordFilter::Whitespace(char32_t c, std::uint8_t cls, const SectorPosition& at) {
  if (cls & kCharInvalid) Taint();  // whitespace the settings reject
  const bool accepted = Judge();
  charsRecovered_ += static_cast<std::uint32_t>(wordLength_) + 1u;
  ++spacesRecovered_;
  // Judge sets trackWritten_ on acceptance, so a label appears at most once per track and only
  // before its first accepted word. With three five-digit numbers it takes 43 characters, within
  // the 64 of label.
  if (!accepted && !trackWritten_ && writeSec_) {
    trackWritten_ = true;
    char label[64];
    const int n = std::snprintf(label, sizeof label, "\rHead: %d Cylinder: %d Sector: %d\r", static_cast<int>(at.head),
                                static_cast<int>(at.cylinder), static_cast<int>(at.sector));
    output_.Write(label, static_cast<std::size_t>(n));
  }
  // The accepted word and the whitespace character go out in one write.
  if (!accepted) word_.clear();
  Store(c);
  output_.Write(word_.data(), word_.size());
  Reset();
}

void CharWordFilter::Break() {
  // A break with no word pending counts nothing, whereas whitespace there adds to WordsIgnored.
  if (wordLength_ == 0 && !tainted_) return;
  const bool accepted = Judge();
  charsRecovered_ += static_cast<std::uint32_t>(wordLength_);
  if (accepted) output_.Write(word_.data(), word_.size());
  Reset();
}

bool CharWordFilter::Judge() {
  const bool ignored = wordLength_ > maxWordSize_ || dirtiness_ > maxDirtyness_ || wordLength_ == 0 || tainted_;
  if (ignored) {
    ++wordsIgnored_;
  } else {
    ++wordsRecovered_;
    trackWritten_ = true;
  }
  return !ignored;
}

void CharWordFilter::Reset() {
  word_.clear();
  wordLength_ = 0;
  dirtiness_ = 0;
  tainted_ = false;
}
