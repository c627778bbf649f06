// EncodedTextFilter: reads the disk as text in the encoding it was written
// in and applies the word filter's rules to its characters, writing UTF-8.
// Bytes are characters of the chosen code page (or, when none is chosen, of
// the page each stretch of text reads best in: CodePagePlan), except where
// the text's own structure shows another encoding, wherever it stands on the
// disk:
//   - UTF-16LE runs: four code units of text in a row, two of them letters,
//     from Latin-1 (the first one, unless a byte-order mark stands before
//     it), general punctuation and at most one other script block below
//     U+2000; the run lasts for as long as the units stay text;
//   - UTF-8 sequences: a well-formed multi-byte sequence is one character,
//     unless the nearest high byte on one side within 256 bytes is not
//     UTF-8 and the nearest on the other side is no UTF-8 sequence either
//     (then the text is in the code page);
//   - WordStar text: from a word-final byte with bit 7 set or a print
//     control that a soft return (0x8D 0x0A) follows within 256 bytes, with
//     no byte between that WordStar would not write, until such a byte
//     (a high byte inside a word, a zero, ^Z): bit 7 is stripped, so 0xA0
//     is a (soft) space and 0x8D a carriage return; soft hyphens (0x1E,
//     0x1F) are dropped and join the word, with the soft return after one;
//     print controls (bold, underline...) are dropped inside the word;
//   - Word document text (the text range a Word file information block
//     names, and every UTF-16 run): cell marks (0x07) are tabs, line breaks
//     (0x0B) line feeds, field marks (0x13-0x15), page breaks and anchors end
//     the word without being written, the non-breaking hyphen (0x1E) is a
//     hyphen and the optional hyphen (0x1F) is dropped;
//   - WordPerfect 5 document text (from the document area a WordPerfect 5
//     header names, for as long as the bytes are such text): the
//     single-byte format codes 0x80-0xBF end the word without being
//     written (the hard space is a space, hard hyphens are hyphens, soft
//     hyphens are dropped), and so do the multi-byte codes 0xC0-0xFE, which
//     are passed over whole; an extended character of WordPerfect's ASCII
//     set is that character, one of its other sets spoils the word.
// Sector and track boundaries break nothing: the filter reads up to 288
// bytes ahead (and, finding the code pages, as far as CodePagePlan must to
// settle a byte's page), holds them back until the next sector comes, and
// writes them at Finish. The counters count characters.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/code_pages.h"
#include "platform/output_sink.h"
#include "recovery/char_classes.h"
#include "recovery/char_word_filter.h"
#include "recovery/code_page_plan.h"
#include "recovery/text_filter.h"
#include "settings/recovery_settings.h"

class EncodedTextFilter final : public TextFilter {
 public:
  // Takes the settings once and writes to `output`, which must outlive it.
  // Without a `page` each stretch of text is read in the page it reads best
  // in, and IgnoreChars and MoreValid are read in Windows-1252, the code page
  // the settings are kept in, so that they are the same characters in every
  // stretch; with a page they are read in it.
  EncodedTextFilter(const RecoverySettings& settings, std::optional<CodePage> page, OutputSink& output);

  void WriteBanner() override;
  void ProcessSector(const std::uint8_t* data, std::size_t size, std::uint16_t head, std::uint16_t cylinder,
                     std::uint16_t sector) override;
  void EndTrack() override;
  void Finish() override;

  std::int32_t BytesRecovered() const override { return words_.CharsRecovered(); }
  std::int32_t WordsRecovered() const override { return words_.WordsRecovered(); }
  std::int32_t SpacesRecovered() const override { return words_.SpacesRecovered(); }
  std::int32_t WordsIgnored() const override { return words_.WordsIgnored(); }

  // How far the filter reads ahead of the byte it decodes.
  static constexpr std::size_t kLookahead = 256;

 private:
  enum class Mode : std::uint8_t { kCodePage, kUtf16, kWordStar, kWordPerfect };

  // A sector's first byte or a track's end, at an offset into the stream.
  struct Mark {
    std::uint64_t offset;
    SectorPosition at;
    bool trackEnd;
  };

  void Decode(bool toEnd);
  // What happens at the offset of the next byte: a sector or track mark, a
  // change of code page, the start of a WordPerfect document area.
  void PassEvents();
  void PassMarks(std::uint64_t offset);
  // The offset of the next such event.
  std::uint64_t NextEvent() const { return std::min({nextMark_, nextPageChange_, wordPerfectFrom_}); }
  // Code page text up to `limit` or the next event: plain bytes in one go,
  // then one careful step.
  void CodePageRun(std::size_t limit);
  // Passes the bytes from the cursor up to `stop` that need no careful step
  // straight to the word filter; stops before the first that does.
  void PassPlainBytes(std::size_t stop);
  // One step in each mode: consumes at least one byte, or changes the mode.
  void CodePageStep();
  void Utf16Step();
  void WordStarStep();
  void WordPerfectStep();
  void WordMark(char32_t c);

  // The byte `i` places into the buffer, or -1 past its end.
  int At(std::size_t i) const { return i < buf_.size() ? buf_[i] : -1; }
  std::uint64_t Offset(std::size_t i) const { return base_ + i; }
  bool Utf16StartsAt(std::size_t i, std::size_t& textStart) const;
  // The length of the well-formed UTF-8 sequence at `i` (0 if none) and its character.
  std::size_t Utf8At(std::size_t i, char32_t& c) const;
  bool Utf8Trusted(std::size_t i, std::size_t length);
  void NoteHighByte(bool utf8) {
    lastHigh_ = Offset(cur_);
    sawHigh_ = true;
    lastHighUtf8_ = utf8;
  }
  // Whether WordStar text starts with the high byte at `i`, or lies ahead
  // of the print control at `i`: a soft return follows within the lookahead
  // with nothing between that WordStar would not write.
  bool WordStarStartsAt(std::size_t i);
  bool WordStarAhead(std::size_t i);
  // The offset of the first soft return at or after `i` in the buffer;
  // UINT64_MAX when there is none.
  std::uint64_t NextSoftReturn(std::size_t i);
  bool WordStarContinues(std::size_t i) const;
  void NoteWordFib(std::size_t i);
  // A WordPerfect 5 document's header at `i`: its document area will be
  // read as WordPerfect text.
  void NoteWordPerfectHeader(std::size_t i);
  bool InWordText(std::size_t i) const {
    const std::uint64_t o = Offset(i);
    return o >= wordTextStart_ && o < wordTextEnd_;
  }

  // What calls for the careful step in code page text: bits of careful_[b]
  // for the byte, matched against bits of nextIs_[next] for the byte after it.
  static constexpr std::uint8_t kAlways = 1;
  static constexpr std::uint8_t kNextZero = 2;
  static constexpr std::uint8_t kNextEndsWord = 4;   // only where WordStar can start
  static constexpr std::uint8_t kNextContinues = 8;
  static constexpr std::uint8_t kWordStar = 16;      // only where WordStar can start
  static constexpr std::uint8_t kWordMark = 32;      // only where Word's text can be

  OutputSink& output_;
  std::vector<CharClasses> pageClasses_;  // the chosen page's, or every page's by its number
  const CharClasses* classes_;            // the page of the text being decoded
  std::optional<CodePagePlan> plan_;      // when no page is chosen
  std::uint64_t nextPageChange_ = UINT64_MAX;
  std::array<std::uint8_t, 256> careful_{};
  std::array<std::uint8_t, 256> nextIs_{};
  CharWordFilter words_;

  std::vector<std::uint8_t> buf_;  // bytes not yet decoded, and the lookahead
  std::size_t cur_ = 0;            // the next byte to decode
  std::uint64_t base_ = 0;         // stream offset of buf_[0]
  std::deque<Mark> marks_;         // ahead of the cursor, in stream order
  std::uint64_t nextMark_ = UINT64_MAX;
  SectorPosition at_;

  Mode mode_ = Mode::kCodePage;
  // The last high byte decoded, and whether it began a well-formed UTF-8 sequence.
  std::uint64_t lastHigh_ = 0;
  bool sawHigh_ = false;
  bool lastHighUtf8_ = false;
  // WordStar cannot start before this offset: a byte it would not write lies there.
  std::uint64_t noWordStarBefore_ = 0;
  std::uint64_t softReturn_ = UINT64_MAX;  // the next soft return, as NextSoftReturn found it
  std::uint64_t searchedTo_ = 0;           // and how far it looked
  std::uint64_t wordTextStart_ = 0;
  std::uint64_t wordTextEnd_ = 0;
  std::uint64_t wordPerfectFrom_ = UINT64_MAX;  // where a WordPerfect document area begins
  std::uint32_t wordPerfectSkip_ = 0;           // bytes of a multi-byte code still to pass over
  std::uint8_t wordPerfectCode_ = 0;            // and the code, which its last byte repeats
};
