// WordFilter: turns the raw bytes of a disk, fed one at a time in scan order,
// into the recovered-text file: the banner, every accepted word, every
// whitespace byte and (with WriteSec) sector labels, plus four running
// counters. One filter lives for one scan. It holds nothing back: Finish
// writes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/output_sink.h"
#include "recovery/char_classifier.h"
#include "recovery/text_filter.h"
#include "settings/recovery_settings.h"

// "-= Scrivlet =-\rThis version is BETA, so there may be some bugs\r", 63 bytes.
extern const char kBanner[];
inline constexpr std::size_t kBannerLength = 63;

class WordFilter final : public TextFilter {
 public:
  // Takes the settings once (they do not change during a scan) and writes to
  // `output`, which must outlive the filter. The filter never opens, flushes
  // or closes it.
  WordFilter(const RecoverySettings& settings, OutputSink& output);
  WordFilter(const WordFilter&) = delete;
  WordFilter& operator=(const WordFilter&) = delete;

  // Writes the banner in one write.
  void WriteBanner() override;
  // Applies the filter rules to one byte from sector (head, cylinder, sector).
  void ProcessByte(std::uint8_t b, std::uint16_t head, std::uint16_t cylinder, std::uint16_t sector) {
    // The common case, a letter or digit inside a word, is settled inline.
    if (classes_[b] == kPlainWordByte && wordLength_ < storable_) {
      wordBuffer_[static_cast<std::size_t>(wordLength_)] = b;
      ++wordLength_;
      return;
    }
    ProcessOtherByte(b, head, cylinder, sector);
  }
  // Same as ProcessByte for each byte of `data` in order, all from one sector.
  void ProcessSector(const std::uint8_t* data, std::size_t size, std::uint16_t head, std::uint16_t cylinder,
                     std::uint16_t sector) override;
  // Clears TrackWritten; called after every track however it ended.
  void EndTrack() override;
  void Finish() override {}

  std::int32_t BytesRecovered() const override { return static_cast<std::int32_t>(bytesRecovered_); }
  std::int32_t WordsRecovered() const override { return static_cast<std::int32_t>(wordsRecovered_); }
  std::int32_t SpacesRecovered() const override { return static_cast<std::int32_t>(spacesRecovered_); }
  std::int32_t WordsIgnored() const override { return static_cast<std::int32_t>(wordsIgnored_); }

 private:
  // Class of a valid byte that is neither whitespace nor punctuation.
  static constexpr std::uint8_t kPlainWordByte = 1;

  void ProcessOtherByte(std::uint8_t b, std::uint16_t head, std::uint16_t cylinder, std::uint16_t sector);
  // Judges the word that the whitespace byte ends and updates the counters;
  // true when the word is accepted (the caller writes it).
  bool JudgeWord();
  // Label rule for the whitespace byte at (head, cylinder, sector): true
  // when the label must be written now.
  bool LabelDue();
  void WriteLabel(std::uint16_t head, std::uint16_t cylinder, std::uint16_t sector);
  // Stores `count` word bytes whose first has word index `first`, keeping
  // only those with an index up to MaxWordSize.
  void StoreWordBytes(const std::uint8_t* bytes, std::size_t count, std::int64_t first);
  void GrowBuffer(std::int64_t needed);

  OutputSink& output_;
  std::array<std::uint8_t, 256> classes_{};  // class bits of each byte value
  bool writeSec_;
  std::int64_t maxWordSize_;
  std::int64_t maxDirtyness_;
  // WordBuffer: MaxWordSize + 1 bytes, but never more than a whole disk's
  // worth up front; it grows only if a single word outgrows that.
  std::vector<std::uint8_t> wordBuffer_;
  // Word indexes below this are stored straight into wordBuffer_: the
  // smaller of its size and MaxWordSize + 1.
  std::int64_t storable_ = 0;
  // WordLength (WriteIndex always equals it) and Dirtiness, kept wide so
  // that no input length can overflow them.
  std::int64_t wordLength_ = 0;
  std::int64_t dirtiness_ = 0;
  bool tainted_ = false;       // Tainted
  bool trackWritten_ = false;  // TrackWritten
  // The counters, kept unsigned so that arithmetic wraps instead of
  // overflowing; a disk is far too small to reach the limit.
  std::uint32_t bytesRecovered_ = 0;
  std::uint32_t wordsRecovered_ = 0;
  std::uint32_t spacesRecovered_ = 0;
  std::uint32_t wordsIgnored_ = 0;
};
