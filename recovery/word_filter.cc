#include "recovery/word_filter.h"

#include <algorithm>
#include <cstdio>

const char kBanner[] = "-= Scrivlet =-\rThis version is BETA, so there may be some bugs\r";
static_assert(sizeof(kBanner) - 1 == kBannerLength);

namespace {

// A whole 1.44 MB disk (2 heads x 80 cylinders x 18 sectors x 512 bytes): no
// word read from one can be longer, so no buffer needs more up front.
constexpr std::int64_t kDiskBytes = 2 * 80 * 18 * 512;

}  // namespace

WordFilter::WordFilter(const RecoverySettings& settings, OutputSink& output)
    : output_(output),
      writeSec_(settings.WriteSec != 0),
      maxWordSize_(settings.MaxWordSize),
      maxDirtyness_(settings.MaxDirtyness) {
  const CharClassTable table(settings);
  const bool punctuation = settings.Punctuation != 0;
  for (int i = 0; i < 256; ++i) {
    const auto b = static_cast<std::uint8_t>(i);
    const bool valid = table.IsValid(b);
    std::uint8_t cls = valid ? 0 : kInvalid;
    if (IsWhitespaceByte(b)) {
      cls |= kEnd;
    } else if (valid) {
      cls |= kWordByte;
      if (punctuation && IsPunctuationByte(b)) cls |= kDirty;
    }
    classes_[b] = cls;
  }
  // MaxWordSize + 1 is computed wide so that the largest int cannot
  // overflow; a negative size means nothing is ever stored.
  const std::int64_t size = std::clamp<std::int64_t>(maxWordSize_ + 1, 0, kDiskBytes + 1);
  wordBuffer_.resize(static_cast<std::size_t>(size));
}

void WordFilter::WriteBanner() { output_.Write(kBanner, kBannerLength); }

void WordFilter::ProcessByte(std::uint8_t b, std::uint16_t head, std::uint16_t cylinder, std::uint16_t sector) {
  const std::uint8_t cls = classes_[b];
  if (cls & kWordByte) {
    if (cls & kDirty) ++dirtiness_;
    if (wordLength_ <= maxWordSize_) StoreWordBytes(&b, 1, wordLength_);
    ++wordLength_;
    return;
  }
  if (cls & kInvalid) {
    wordLength_ = 0;
    dirtiness_ = 0;
    tainted_ = true;
  }
  if (!(cls & kEnd)) return;

  const auto length = static_cast<std::size_t>(wordLength_);
  if (JudgeWord()) {
    // An accepted word fits the buffer, and usually so does the whitespace
    // byte after it: then both go out in one write.
    if (length < wordBuffer_.size()) {
      wordBuffer_[length] = b;
      output_.Write(wordBuffer_.data(), length + 1);
    } else {
      output_.Write(wordBuffer_.data(), length);
      output_.Write(&b, 1);
    }
    return;
  }
  if (LabelDue()) WriteLabel(head, cylinder, sector);
  output_.Write(&b, 1);
}

void WordFilter::ProcessSector(const std::uint8_t* data, std::size_t size, std::uint16_t head,
                               std::uint16_t cylinder, std::uint16_t sector) {
  // Accepted words and whitespace bytes are written straight from `data`:
  // consecutive pieces of output that lie side by side in the sector are
  // gathered into one run [runStart, runEnd) and written together.
  std::size_t runStart = 0;
  std::size_t runEnd = 0;
  auto flush = [&] {
    if (runEnd > runStart) output_.Write(data + runStart, runEnd - runStart);
  };

  const std::uint8_t* const classes = classes_.data();
  std::int64_t length = wordLength_;
  std::int64_t dirt = dirtiness_;
  unsigned taint = tainted_ ? kInvalid : 0u;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned cls = classes[data[i]];
    if (!(cls & kEnd)) {
      // A word byte extends the word; an invalid one drops and taints it.
      const std::int64_t keep = -static_cast<std::int64_t>(cls & kWordByte);
      length = (length + 1) & keep;
      dirt = (dirt + ((cls & kDirty) >> 1)) & keep;
      taint |= cls & kInvalid;
      continue;
    }
    if (cls & kInvalid) {
      length = 0;
      dirt = 0;
      taint = kInvalid;
    }
    // The word's bytes since the sector began lie in `data`; any before
    // that are in the word buffer. (Since the last reset every byte of the
    // word counted, so the part in this sector is at most i bytes long.)
    const auto inSector = static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(i)));
    const std::size_t carried = static_cast<std::size_t>(length) - inSector;
    wordLength_ = length;
    dirtiness_ = dirt;
    tainted_ = taint != 0;
    if (JudgeWord()) {
      const std::size_t wordStart = i - inSector;
      if (carried != 0) {
        flush();
        output_.Write(wordBuffer_.data(), carried);
        runStart = wordStart;
      } else if (runEnd != wordStart) {
        flush();
        runStart = wordStart;
      }
    } else if (LabelDue()) {
      flush();
      WriteLabel(head, cylinder, sector);
      runStart = i;
    } else if (runEnd != i) {
      flush();
      runStart = i;
    }
    runEnd = i + 1;
    length = 0;
    dirt = 0;
    taint = 0;
  }
  flush();

  wordLength_ = length;
  dirtiness_ = dirt;
  tainted_ = taint != 0;
  // Keep what this sector holds of an unfinished word.
  const auto inSector = static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(size)));
  if (inSector != 0) StoreWordBytes(data + size - inSector, inSector, length - static_cast<std::int64_t>(inSector));
}

void WordFilter::EndTrack() { trackWritten_ = false; }

bool WordFilter::JudgeWord() {
  const bool ignored =
      wordLength_ > maxWordSize_ || dirtiness_ > maxDirtyness_ || wordLength_ == 0 || tainted_;
  if (ignored) {
    ++wordsIgnored_;
  } else {
    ++wordsRecovered_;
    trackWritten_ = true;
  }
  // The word, accepted or not, and the whitespace byte that ends it.
  bytesRecovered_ += static_cast<std::uint32_t>(wordLength_) + 1u;
  ++spacesRecovered_;
  wordLength_ = 0;
  dirtiness_ = 0;
  tainted_ = false;
  return !ignored;
}

bool WordFilter::LabelDue() {
  if (trackWritten_ || !writeSec_) return false;
  trackWritten_ = true;
  return true;
}

void WordFilter::WriteLabel(std::uint16_t head, std::uint16_t cylinder, std::uint16_t sector) {
  char label[64];
  const int n = std::snprintf(label, sizeof label, "\rHead: %d Cylinder: %d Sector: %d\r", static_cast<int>(head),
                              static_cast<int>(cylinder), static_cast<int>(sector));
  output_.Write(label, static_cast<std::size_t>(n));
}

void WordFilter::StoreWordBytes(const std::uint8_t* bytes, std::size_t count, std::int64_t first) {
  // Only bytes with a word index up to MaxWordSize are kept.
  const std::int64_t end = std::min(first + static_cast<std::int64_t>(count), maxWordSize_ + 1);
  if (end <= first) return;
  if (end > static_cast<std::int64_t>(wordBuffer_.size())) GrowBuffer(end);
  std::copy(bytes, bytes + (end - first), wordBuffer_.begin() + first);
}

void WordFilter::GrowBuffer(std::int64_t needed) {
  // Reached only by a word longer than a whole disk, which can be accepted
  // only when MaxWordSize allows it; never beyond MaxWordSize + 1.
  const auto doubled = static_cast<std::int64_t>(wordBuffer_.size()) * 2;
  const std::int64_t size = std::min(std::max(needed, doubled), maxWordSize_ + 1);
  wordBuffer_.resize(static_cast<std::size_t>(size));
}
