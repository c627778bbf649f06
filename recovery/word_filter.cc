#include "recovery/word_filter.h"

#include <algorithm>
#include <bit>
#include <cstdio>

const char kBanner[] = "-= Scrivlet =-\rThis version is BETA, so there may be some bugs\r";
static_assert(sizeof(kBanner) - 1 == kBannerLength);

namespace {

// A whole 1.44 MB disk (2 heads x 80 cylinders x 18 sectors x 512 bytes): no
// word read from one can be longer, so no buffer needs more up front.
constexpr std::int64_t kDiskBytes = 2 * 80 * 18 * 512;

// Class bits of a byte value, one table entry per value.
constexpr int kWordBit = 0;     // valid and not whitespace
constexpr int kDirtyBit = 1;    // a word byte that raises Dirtiness
constexpr int kEndBit = 2;      // whitespace: ends the word
constexpr int kInvalidBit = 3;  // rejected by the classifier
constexpr std::uint8_t kWordByte = 1 << kWordBit;
constexpr std::uint8_t kDirty = 1 << kDirtyBit;
constexpr std::uint8_t kEnd = 1 << kEndBit;
constexpr std::uint8_t kInvalid = 1 << kInvalidBit;

// The classes of up to 64 consecutive bytes as bit masks, byte k at bit k.
struct BlockMasks {
  std::uint64_t end = 0;
  std::uint64_t invalid = 0;
  std::uint64_t dirty = 0;
};

// Gathers bit `bit` of each of the eight bytes of `x` into one byte, byte 0
// into bit 0.
inline std::uint64_t PackBits(std::uint64_t x, int bit) {
  return (((x >> bit) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56;
}

inline BlockMasks Classify(const std::uint8_t* classes, const std::uint8_t* p, std::size_t n) {
  BlockMasks m;
  if (n == 64) {
    for (int k = 0; k < 64; k += 8) {
      std::uint64_t g = 0;
      for (int j = 0; j < 8; ++j) g |= std::uint64_t{classes[p[k + j]]} << (8 * j);
      m.end |= PackBits(g, kEndBit) << k;
      m.invalid |= PackBits(g, kInvalidBit) << k;
      m.dirty |= PackBits(g, kDirtyBit) << k;
    }
    return m;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint64_t c = classes[p[k]];
    m.end |= ((c >> kEndBit) & 1) << k;
    m.invalid |= ((c >> kInvalidBit) & 1) << k;
    m.dirty |= ((c >> kDirtyBit) & 1) << k;
  }
  return m;
}

// Bits 0 to p (none for p = -1).
inline std::uint64_t UpTo(int p) { return p < 0 ? 0 : ((std::uint64_t{1} << p) << 1) - 1; }

inline std::int64_t CountBits(std::uint64_t x) {
#ifdef __POPCNT__
  return std::popcount(x);
#else
  // Punctuation is sparse in text: usually no iteration at all.
  std::int64_t n = 0;
  for (; x != 0; x &= x - 1) ++n;
  return n;
#endif
}

// The unfinished word while a sector's blocks are read: its length, its
// dirt and whether an invalid byte tainted it.
struct WordSoFar {
  std::int64_t length;
  std::int64_t dirt;
  bool taint;
};

// Adds to `word` the bytes `span` of a block: those after position `last`
// (the block's whitespace byte before them, -1 for none) and before `end`.
// An invalid byte among them drops everything before it and taints.
inline void ExtendWord(const BlockMasks& m, std::uint64_t span, int last, int end, WordSoFar& word) {
  const std::uint64_t bad = m.invalid & span;
  if (bad != 0) {
    const int r = 63 - std::countl_zero(bad);  // r = end for an ignored whitespace byte
    word.length = std::max(end - r - 1, 0);
    word.dirt = CountBits(m.dirty & span & ~UpTo(r));
    word.taint = true;
  } else {
    word.length += end - last - 1;
    word.dirt += CountBits(m.dirty & span);
  }
}

// Pieces of output that lie side by side in a sector's data, gathered into
// one run [start, end) of it and written together.
class OutputRun {
 public:
  OutputRun(OutputSink& output, const std::uint8_t* data) : output_(output), data_(data) {}
  // Writes the run gathered so far; the run is then empty.
  void Flush() {
    if (end_ > start_) output_.Write(data_ + start_, end_ - start_);
    start_ = end_;
  }
  // The next piece starts at `from`: the run goes on if it ends there, or
  // else is written and a new one starts there.
  void ContinueAt(std::size_t from) {
    if (end_ != from) {
      Flush();
      start_ = from;
    }
  }
  // Starts a new run at `from` after something written apart (Flush first).
  void StartAt(std::size_t from) { start_ = from; }
  // The piece ends with byte `i`.
  void EndWith(std::size_t i) { end_ = i + 1; }

 private:
  OutputSink& output_;
  const std::uint8_t* data_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

WordFilter::WordFilter(const RecoverySettings& settings, OutputSink& output)
    : output_(output),
      writeSec_(settings.WriteSec != 0),
      maxWordSize_(settings.MaxWordSize),
      maxDirtyness_(settings.MaxDirtyness) {
  static_assert(kPlainWordByte == kWordByte);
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
  storable_ = size;
}

void WordFilter::WriteBanner() { output_.Write(kBanner, kBannerLength); }

void WordFilter::ProcessOtherByte(std::uint8_t b, std::uint16_t head, std::uint16_t cylinder,
                                  std::uint16_t sector) {
  const std::uint8_t cls = classes_[b];
  if (cls & kWordByte) {
    if (cls & kDirty) ++dirtiness_;
    if (wordLength_ <= maxWordSize_) {
      const auto index = static_cast<std::size_t>(wordLength_);
      if (index < wordBuffer_.size()) {
        wordBuffer_[index] = b;
      } else {
        StoreWordBytes(&b, 1, wordLength_);
      }
    }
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
  // Accepted words and whitespace bytes are written straight from `data`.
  OutputRun run(output_, data);

  // The state lives in locals while the loop runs.
  // Word lengths 1 to acceptLength pass the length test (none when
  // MaxWordSize < 1); tested unsigned as length - 1 < acceptLength.
  const auto acceptLength = static_cast<std::uint64_t>(std::max<std::int64_t>(maxWordSize_, 0));
  WordSoFar word{wordLength_, dirtiness_, tainted_};
  std::uint32_t bytes = bytesRecovered_;
  std::uint32_t words = wordsRecovered_;
  std::uint32_t spaces = spacesRecovered_;
  std::uint32_t ignored = wordsIgnored_;

  // Bytes are taken in blocks of 64 whose classes become bit masks; the
  // work is then done once per whitespace byte rather than once per byte.
  for (std::size_t base = 0; base < size; base += 64) {
    const std::size_t n = std::min<std::size_t>(64, size - base);
    const BlockMasks m = Classify(classes_.data(), data + base, n);
    std::uint64_t done = 0;  // bytes of the block up to its last whitespace byte
    int last = -1;           // that whitespace byte's position in the block
    for (std::uint64_t ends = m.end; ends != 0; ends &= ends - 1) {
      const int p = std::countr_zero(ends);
      // The bytes since the last whitespace byte, this one included.
      ExtendWord(m, UpTo(p) & ~done, last, p, word);
      done = UpTo(p);
      last = p;

      const std::size_t i = base + static_cast<std::size_t>(p);
      // The word, judged or not, and the whitespace byte count; as in
      // JudgeWord.
      bytes += static_cast<std::uint32_t>(word.length) + 1u;
      ++spaces;
      if (static_cast<std::uint64_t>(word.length - 1) < acceptLength && word.dirt <= maxDirtyness_ && !word.taint) {
        ++words;
        trackWritten_ = true;
        // The bytes of the word that came before this sector are in the
        // word buffer, the rest lie directly before the whitespace byte.
        const auto wordLength = static_cast<std::size_t>(word.length);
        if (wordLength <= i) {
          run.ContinueAt(i - wordLength);
        } else {
          run.Flush();
          output_.Write(wordBuffer_.data(), wordLength - i);
          run.StartAt(0);
        }
      } else {
        ++ignored;
        if (LabelDue()) {
          run.Flush();
          WriteLabel(head, cylinder, sector);
          run.StartAt(i);
        } else {
          run.ContinueAt(i);
        }
      }
      run.EndWith(i);
      word = WordSoFar{0, 0, false};
    }
    // The bytes after the block's last whitespace byte continue the word.
    const std::uint64_t rest = (n == 64 ? ~std::uint64_t{0} : UpTo(static_cast<int>(n) - 1)) & ~done;
    ExtendWord(m, rest, last, static_cast<int>(n), word);
  }
  run.Flush();

  wordLength_ = word.length;
  dirtiness_ = word.dirt;
  tainted_ = word.taint;
  bytesRecovered_ = bytes;
  wordsRecovered_ = words;
  spacesRecovered_ = spaces;
  wordsIgnored_ = ignored;
  // Keep what this sector holds of an unfinished word.
  const auto inSector =
      static_cast<std::size_t>(std::min<std::int64_t>(word.length, static_cast<std::int64_t>(size)));
  if (inSector != 0) {
    StoreWordBytes(data + size - inSector, inSector, word.length - static_cast<std::int64_t>(inSector));
  }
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
  storable_ = size;
}
