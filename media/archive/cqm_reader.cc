/*
 * Turns the bytes of one CopyQM file into a RecordedDisk. The parser checks the header and fixes
 * the layout, then walks cylinders, heads and sectors in nested loops, expanding one sector at a
 * time and feeding it to the running CRC. The coded stream knows nothing of sectors, so the state
 * of the current run lives in the parser and carries over from one sector to the next. The first
 * failure stores a message and ends the parse with false; a CRC mismatch or left-out cylinders
 * merely add notes.
 */
#include "media/archive/cqm_reader.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "media/archive/archive_opener.h"
#include "media/archive/byte_reader.h"
#include "media/archive/copyqm_crc.h"

namespace {

constexpr char kSignature[] = "CQ\x14";
constexpr std::size_t kSignatureBytes = 3;
constexpr std::size_t kHeaderBytes = 133;

// Header fields: offsets.
constexpr std::size_t kSectorSizeAt = 0x03;
constexpr std::size_t kSectorsPerTrackAt = 0x10;
constexpr std::size_t kHeadsAt = 0x12;
constexpr std::size_t kUsedCylindersAt = 0x5A;
constexpr std::size_t kCylindersAt = 0x5B;
constexpr std::size_t kDataCrcAt = 0x5C;
constexpr std::size_t kCommentBytesAt = 0x6F;
constexpr std::size_t kFirstSectorLessOneAt = 0x71;

constexpr std::uint32_t kSmallestSector = 128;
constexpr std::uint32_t kLargestSector = 8192;

bool HasSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kSignatureBytes && std::memcmp(bytes.data(), kSignature, kSignatureBytes) == 0;
}

// The caller must pass at least 133 bytes, since the sum runs over that many without a check. The
// total is at most 133 * 255 = 33915, so it cannot overflow.
bool HeaderSumsToZero(std::span<const std::uint8_t> header) {
  return std::accumulate(header.begin(), header.begin() + kHeaderBytes, 0u) % 256 == 0;
}

unsigned Word(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }

// The layout the header gives.
struct Layout {
  std::uint32_t sectorSize = 0;
  unsigned sectorsPerTrack = 0;
  unsigned heads = 0;
  unsigned usedCylinders = 0;
  unsigned cylinders = 0;
  unsigned firstSector = 0;
  std::size_t TrackBytes() const { return std::size_t{sectorSize} * sectorsPerTrack; }
};

// One CopyQM file read front to back into a RecordedDisk.
class CqmParser {
 public:
  CqmParser(std::span<const std::uint8_t> file, RecordedDisk& disk) : file_(file), in_(file), disk_(disk) {}

  // The CRC starts at 0 and is chained from sector to sector, which gives the same value as one
  // pass over the whole expanded data. On failure, tracks already finished stay in the disk.
  bool Run() {
    if (!ReadHeader()) return false;
    std::vector<std::uint8_t> sector(layout_.sectorSize);
    std::uint32_t crc = 0;
    for (unsigned cylinder = 0; cylinder < layout_.usedCylinders; ++cylinder) {
      for (unsigned head = 0; head < layout_.heads; ++head) {
        RecordedTrack track;
        track.cylinder = static_cast<std::uint8_t>(cylinder);
        track.head = static_cast<std::uint8_t>(head);
        for (unsigned s = 0; s < layout_.sectorsPerTrack; ++s) {
          if (!Expand(sector)) return false;
          crc = CopyQmCrc(sector, crc);
          RecordedSector recorded;
          recorded.id = static_cast<std::uint8_t>(layout_.firstSector + s);
          recorded.size = layout_.sectorSize;
          recorded.status = SectorStatus::kGood;
          if (!disk_.SetData(recorded, sector)) return Fail("holds more sector data than any floppy disk");
          track.sectors.push_back(recorded);
        }
        disk_.tracks.push_back(std::move(track));
      }
    }
    if (storedCrc_ != 0 && crc != storedCrc_) {
      disk_.notes.push_back("its data fails the archive's own check (the sectors are read as they are)");
    }
    // Makes the disk as tall as the header says even where the file has no tracks: with 30 of 80
    // cylinders held, it still shows 80.
    disk_.minCylinders = static_cast<std::uint16_t>(layout_.cylinders);
    if (layout_.usedCylinders < layout_.cylinders) {
      disk_.notes.push_back("cylinders " + std::to_string(layout_.usedCylinders) + "-" +
                            std::to_string(layout_.cylinders - 1) +
                            " are not in the image (CopyQM leaves unused ones out) and read as unreadable");
    }
    return true;
  }

  const std::string& Problem() const { return problem_; }

 private:
  bool Fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }

  // The signature is tested on the whole file before any byte is taken, so a short file of another
  // kind is named as such and not as a cut header. On success the reader stands at the first run
  // length, just past the comment.
  bool ReadHeader() {
    if (!HasSignature(file_)) return Fail("is not a CopyQM file (it does not begin with \"CQ\" 0x14)");
    std::span<const std::uint8_t> h;
    if (!in_.Take(kHeaderBytes, h)) return Fail("is cut short inside its header");
    if (!HeaderSumsToZero(h)) return Fail("is not a CopyQM file (its header fails its check)");
    layout_.sectorSize = Word(h, kSectorSizeAt);
    layout_.sectorsPerTrack = Word(h, kSectorsPerTrackAt);
    layout_.heads = Word(h, kHeadsAt);
    layout_.usedCylinders = h[kUsedCylindersAt];
    layout_.cylinders = std::max(h[kUsedCylindersAt], h[kCylindersAt]);
    layout_.firstSector = (h[kFirstSectorLessOneAt] + 1u) & 0xFF;  // 0xFF: sectors from 0
    storedCrc_ = static_cast<std::uint32_t>(Word(h, kDataCrcAt) | Word(h, kDataCrcAt + 2) << 16);

    const std::uint32_t size = layout_.sectorSize;
    // A power of two shares no bit with the number below it; 384 & 383 is 256, so 384 is refused.
    if (size < kSmallestSector || size > kLargestSector || (size & (size - 1)) != 0) {
      return Fail("has sectors of " + std::to_string(size) + " bytes, which no floppy disk has");
    }
    if (layout_.heads < 1 || layout_.heads > 2) {
      return Fail("gives the disk " + std::to_string(layout_.heads) + " heads");
    }
    // This and the head check above also keep CutShort from dividing by zero.
    if (layout_.sectorsPerTrack == 0) return Fail("gives tracks no sectors");
    // Ids run from firstSector, so 251 with 9 sectors would end at 259; a sum of 256 is still
    // allowed, as the last id is then 255.
    if (layout_.firstSector + layout_.sectorsPerTrack > 256) {
      return Fail("gives tracks sectors " + std::to_string(layout_.firstSector) + " to " +
                  std::to_string(layout_.firstSector + layout_.sectorsPerTrack - 1) +
                  ", which do not fit the sector ids 0-255");
    }
    if (layout_.usedCylinders == 0) return Fail("holds no sectors");
    // The checks above cap the product at 8192 * 256 * 2 * 255 = 1069547520, so it fits in 32
    // bits.
    if (layout_.TrackBytes() * layout_.heads * layout_.usedCylinders > kMaxArchiveDataBytes) {
      return Fail("claims more sector data than any floppy disk holds");
    }
    std::span<const std::uint8_t> comment;
    if (!in_.Take(Word(h, kCommentBytesAt), comment)) return Fail("is cut short inside its comment");
    return true;
  }

  // Fills `out` from the run-length coded stream: runs of one byte (a
  // negative 16-bit length, then the byte) and literal bytes (a positive
  // length, then the bytes), which may run across sectors.
  bool Expand(std::span<std::uint8_t> out) {
    // A run may outlast the sector: one of 700 bytes fills a 512-byte sector and leaves 188 in
    // runLeft_, which the next call uses up before it reads another length.
    std::size_t at = 0;
    while (at < out.size()) {
      if (runLeft_ == 0) {
        std::uint16_t word = 0;
        if (!in_.U16(word)) return CutShort(expanded_);
        const auto length = static_cast<std::int16_t>(word);
        if (length == 0) return Fail("has a run of no bytes in its data: corrupt");
        repeated_ = length < 0;
        runLeft_ = repeated_ ? static_cast<std::size_t>(-length) : static_cast<std::size_t>(length);
        if (repeated_ && !in_.U8(runByte_)) return CutShort(expanded_);
      }
      const std::size_t n = std::min(runLeft_, out.size() - at);
      if (repeated_) {
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), n, runByte_);
      } else {
        std::span<const std::uint8_t> bytes;
        // A failed Take leaves the position alone, so Remaining() still counts the literal bytes
        // present and the message names the track where the file really ends.
        if (!in_.Take(n, bytes)) return CutShort(expanded_ + in_.Remaining());
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
      }
      at += n;
      runLeft_ -= n;
      expanded_ += n;
    }
    return true;
  }

  // With 9 sectors of 512 bytes a track is 4608 bytes, so on two heads a cut after 18431 bytes
  // falls in track 3, which is cylinder 1 head 1.
  bool CutShort(std::size_t expanded) {
    const std::size_t track = expanded / layout_.TrackBytes();
    return Fail("is cut short inside the data of cylinder " + std::to_string(track / layout_.heads) + " head " +
                std::to_string(track % layout_.heads));
  }

  std::span<const std::uint8_t> file_;
  ByteReader in_;
  RecordedDisk& disk_;
  Layout layout_;
  std::uint32_t storedCrc_ = 0;
  // The run being expanded: bytes left of it, and whether it repeats runByte_.
  std::size_t runLeft_ = 0;
  bool repeated_ = false;
  std::uint8_t runByte_ = 0;
  std::size_t expanded_ = 0;  // bytes expanded so far, for messages
  std::string problem_;
};

}  // namespace

// The length test has to stay first because the sum reads the full header.
bool RecogniseCqm(const std::string& /*path*/, std::span<const std::uint8_t> head) {
  return head.size() >= kHeaderBytes && HasSignature(head) && HeaderSumsToZero(head);
}

std::unique_ptr<SectorSource> OpenCqm(const std::string& path, const MediaOptions& /*options*/, std::string* error,
                                      std::string* warning) {
  return OpenArchive(path, &ParseCqm, error, warning);
}

bool ParseCqm(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string* problem) {
  CqmParser parser(file, disk);
  if (parser.Run()) return true;
  if (problem != nullptr) *problem = parser.Problem();
  return false;
}
