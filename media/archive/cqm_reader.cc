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

  bool Run() {
    if (!ReadHeader() || !Expand()) return false;
    for (unsigned cylinder = 0; cylinder < layout_.usedCylinders; ++cylinder) {
      for (unsigned head = 0; head < layout_.heads; ++head) AddTrack(cylinder, head);
    }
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
    if (size < kSmallestSector || size > kLargestSector || (size & (size - 1)) != 0) {
      return Fail("has sectors of " + std::to_string(size) + " bytes, which no floppy disk has");
    }
    if (layout_.heads < 1 || layout_.heads > 2) return Fail("gives the disk " + std::to_string(layout_.heads) + " heads");
    if (layout_.sectorsPerTrack == 0) return Fail("gives tracks no sectors");
    if (layout_.firstSector + layout_.sectorsPerTrack > 256) {
      return Fail("gives tracks sectors " + std::to_string(layout_.firstSector) + " to " +
                  std::to_string(layout_.firstSector + layout_.sectorsPerTrack - 1) +
                  ", which do not fit the sector ids 0-255");
    }
    if (layout_.usedCylinders == 0) return Fail("holds no sectors");
    if (layout_.TrackBytes() * layout_.heads * layout_.usedCylinders > kMaxArchiveDataBytes) {
      return Fail("claims more sector data than any floppy disk holds");
    }
    std::span<const std::uint8_t> comment;
    if (!in_.Take(Word(h, kCommentBytesAt), comment)) return Fail("is cut short inside its comment");
    return true;
  }

  // Expands the run-length coded sectors into the disk's data.
  bool Expand() {
    const std::size_t total = layout_.TrackBytes() * layout_.heads * layout_.usedCylinders;
    std::vector<std::uint8_t> out;
    out.reserve(total);
    while (out.size() < total) {
      std::uint16_t word = 0;
      if (!in_.U16(word)) return CutShort(out.size());
      const auto length = static_cast<std::int16_t>(word);
      const std::size_t room = total - out.size();
      if (length == 0) return Fail("has a run of no bytes in its data: corrupt");
      if (length < 0) {
        std::uint8_t byte = 0;
        if (!in_.U8(byte)) return CutShort(out.size());
        out.insert(out.end(), std::min<std::size_t>(room, static_cast<std::size_t>(-length)), byte);
      } else {
        std::span<const std::uint8_t> bytes;
        if (!in_.Take(static_cast<std::size_t>(length), bytes)) return CutShort(out.size() + in_.Remaining());
        out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(room, bytes.size())));
      }
    }
    if (CopyQmCrc(out) != storedCrc_ && storedCrc_ != 0) {
      disk_.notes.push_back("its data fails the archive's own check (the sectors are read as they are)");
    }
    return disk_.AddData(out, dataStart_) || Fail("holds more sector data than any floppy disk");
  }

  bool CutShort(std::size_t expanded) {
    const std::size_t track = expanded / layout_.TrackBytes();
    return Fail("is cut short inside the data of cylinder " + std::to_string(track / layout_.heads) + " head " +
                std::to_string(track % layout_.heads));
  }

  void AddTrack(unsigned cylinder, unsigned head) {
    RecordedTrack track;
    track.cylinder = static_cast<std::uint8_t>(cylinder);
    track.head = static_cast<std::uint8_t>(head);
    std::size_t offset = dataStart_ + (cylinder * layout_.heads + head) * layout_.TrackBytes();
    for (unsigned s = 0; s < layout_.sectorsPerTrack; ++s, offset += layout_.sectorSize) {
      RecordedSector sector;
      sector.id = static_cast<std::uint8_t>(layout_.firstSector + s);
      sector.size = layout_.sectorSize;
      sector.status = SectorStatus::kGood;
      sector.offset = offset;
      track.sectors.push_back(sector);
    }
    disk_.tracks.push_back(std::move(track));
  }

  std::span<const std::uint8_t> file_;
  ByteReader in_;
  RecordedDisk& disk_;
  Layout layout_;
  std::uint32_t storedCrc_ = 0;
  std::size_t dataStart_ = 0;  // where the sectors begin in the disk's data
  std::string problem_;
};

}  // namespace

bool RecogniseCqm(const std::string& /*path*/, std::span<const std::uint8_t> head) {
  return head.size() >= kHeaderBytes && HasSignature(head) && HeaderSumsToZero(head);
}

std::unique_ptr<SectorSource> OpenCqm(const std::string& path, const MediaOptions& /*options*/, std::string* error,
                                      std::string* warning) {
  return OpenArchive(path, &ParseCqm, error, warning);
}

bool ParseCqm(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string& problem) {
  CqmParser parser(file, disk);
  if (parser.Run()) return true;
  problem = parser.Problem();
  return false;
}
