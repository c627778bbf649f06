// WordFilter: turns the raw bytes of a disk, fed one at a time in scan order,
// into the recovered-text file: the banner, every accepted word, every
// whitespace byte and (with WriteSec) sector labels, plus four running
// counters. One filter lives for one scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/recovery_settings.h"
#include "platform/output_sink.h"
#include "recovery/char_classifier.h"

// "-= Scrivlet =-\rThis version is BETA, so there may be some bugs\r", 63 bytes.
extern const char kBanner[];
inline constexpr std::size_t kBannerLength = 63;

class WordFilter {
 public:
  // Takes the settings once (they do not change during a scan) and writes to
  // `output`, which must outlive the filter. The filter never opens, flushes
  // or closes it.
  WordFilter(const RecoverySettings& settings, OutputSink& output);
  WordFilter(const WordFilter&) = delete;
  WordFilter& operator=(const WordFilter&) = delete;

  // Writes the banner in one write.
  void WriteBanner();
  // Applies the filter rules to one byte from sector (head, cylinder, sector).
  void ProcessByte(std::uint8_t b, std::uint16_t head, std::uint16_t cylinder, std::uint16_t sector);
  // Same as ProcessByte for each byte of `data` in order, all from one sector.
  void ProcessSector(const std::uint8_t* data, std::size_t size, std::uint16_t head, std::uint16_t cylinder,
                     std::uint16_t sector);
  // Clears TrackWritten; called after every track however it ended.
  void EndTrack();

  std::int32_t BytesRecovered() const { return bytesRecovered_; }
  std::int32_t WordsRecovered() const { return wordsRecovered_; }
  std::int32_t SpacesRecovered() const { return spacesRecovered_; }
  std::int32_t WordsIgnored() const { return wordsIgnored_; }

 private:
  void EndWord(std::uint8_t b, std::uint16_t head, std::uint16_t cylinder, std::uint16_t sector);

  OutputSink& output_;
  CharClassTable table_;
  bool punctuation_;
  bool writeSec_;
  std::int32_t maxWordSize_;
  std::int32_t maxDirtyness_;
  std::unique_ptr<std::uint8_t[]> wordBuffer_;  // WordBuffer
  std::int32_t writeIndex_ = 0;                 // WriteIndex
  std::int32_t wordLength_ = 0;                 // WordLength
  std::int32_t dirtiness_ = 0;                  // Dirtiness
  bool tainted_ = false;                        // Tainted
  bool trackWritten_ = false;                   // TrackWritten
  std::int32_t bytesRecovered_ = 0;
  std::int32_t wordsRecovered_ = 0;
  std::int32_t spacesRecovered_ = 0;
  std::int32_t wordsIgnored_ = 0;
};
