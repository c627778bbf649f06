/*
 * Turns the bytes of one ImageDisk file into a RecordedDisk. The parser steps over the text
 * header, then reads track records one after another until the bytes run out. A record's own
 * header decides which maps and size table follow, and these must be read in order, since nothing
 * in the file says where the sector data starts. The first failure stores a message and ends the
 * parse with false; where_ lets messages name the track.
 */
#include "media/archive/imd_reader.h"

#include <algorithm>
#include <cstring>

#include "media/archive/archive_opener.h"
#include "media/archive/byte_reader.h"

namespace {

constexpr char kSignature[] = "IMD ";
constexpr std::size_t kSignatureBytes = sizeof kSignature - 1;
constexpr std::uint8_t kCommentEnd = 0x1A;

// Track record header, byte 2: the head, and flags for the optional maps.
constexpr std::uint8_t kCylinderMapFlag = 0x80;
constexpr std::uint8_t kHeadMapFlag = 0x40;
// Strips both map flags: 0xC1 is head 1 with a cylinder map and a head map.
constexpr std::uint8_t kHeadMask = 0x3F;
// Track record header, byte 4: sector size 128 << code, or a table of
// 16-bit sizes after the maps.
constexpr std::uint8_t kLargestSizeCode = 6;  // 8192 bytes
constexpr std::uint8_t kSizeTable = 0xFF;
constexpr std::uint16_t kLargestTableSize = 16384;

// Says what follows a sector's type byte in the file: nothing, one byte, or the full sector.
struct RecordType {
  bool hasData;
  bool compressed;  // the data is one byte, repeated over the sector
  SectorStatus status;
};

// ImageDisk's sector record types, by number.
constexpr RecordType kRecordTypes[] = {
    {false, false, SectorStatus::kNoData},   // 0 data unavailable
    {true, false, SectorStatus::kGood},      // 1 normal
    {true, true, SectorStatus::kGood},       // 2 compressed
    {true, false, SectorStatus::kGood},      // 3 deleted-data mark
    {true, true, SectorStatus::kGood},       // 4 compressed, deleted-data mark
    {true, false, SectorStatus::kCrcError},  // 5 data error
    {true, true, SectorStatus::kCrcError},   // 6 compressed, data error
    {true, false, SectorStatus::kCrcError},  // 7 deleted-data mark, data error
    {true, true, SectorStatus::kCrcError},   // 8 compressed, deleted-data mark, data error
};
constexpr std::size_t kRecordTypeCount = sizeof kRecordTypes / sizeof kRecordTypes[0];

// One ImageDisk file read front to back into a RecordedDisk.
class ImdParser {
 public:
  ImdParser(std::span<const std::uint8_t> file, RecordedDisk& disk) : file_(file), in_(file), disk_(disk) {}

  bool Run() {
    if (!SkipHeader()) return false;
    // A file with no records after its header succeeds with no tracks.
    while (!in_.AtEnd()) {
      if (!ReadTrack()) return false;
    }
    return true;
  }

  const std::string& Problem() const { return problem_; }

 private:
  bool Fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }

  bool SkipHeader() {
    if (file_.size() < kSignatureBytes || std::memcmp(file_.data(), kSignature, kSignatureBytes) != 0) {
      return Fail("is not an ImageDisk file (it does not begin with \"IMD \")");
    }
    const auto end = std::find(file_.begin(), file_.end(), kCommentEnd);
    if (end == file_.end()) return Fail("is cut short inside its header (the comment has no end mark 0x1A)");
    std::span<const std::uint8_t> header;
    // Cannot fail, as the end mark was found inside the file; the + 1 takes the mark too and
    // leaves the reader on the first track record.
    in_.Take(static_cast<std::size_t>(end - file_.begin()) + 1, header);
    return true;
  }

  bool ReadTrack() {
    // Until where_ is set, messages count records from 1, by the tracks finished so far.
    const std::string record = "track record " + std::to_string(disk_.tracks.size() + 1);
    std::span<const std::uint8_t> header;
    if (!in_.Take(5, header)) return Fail("is cut short inside the header of " + record);
    const std::uint8_t cylinder = header[1];
    const std::uint8_t headFlags = header[2];
    const std::uint8_t count = header[3];
    const std::uint8_t sizeCode = header[4];
    const std::uint8_t head = headFlags & kHeadMask;
    if (head > 1) return Fail("names head " + std::to_string(head) + " in " + record + "; a floppy has heads 0 and 1");
    where_ = "cylinder " + std::to_string(cylinder) + " head " + std::to_string(head);
    if (sizeCode > kLargestSizeCode && sizeCode != kSizeTable) {
      return Fail("has an unknown sector size code " + std::to_string(sizeCode) + " on " + where_);
    }
    // Equality is enough because a call adds one track at most.
    if (disk_.tracks.size() == kMaxArchiveTracks) {
      return Fail("holds more than " + std::to_string(kMaxArchiveTracks) + " track records");
    }

    std::span<const std::uint8_t> ids, cylinderMap, headMap;
    // The maps are taken just to move past them, and each one only if its flag is set; the order
    // of the tests is the order in the file.
    if (!in_.Take(count, ids) || ((headFlags & kCylinderMapFlag) && !in_.Take(count, cylinderMap)) ||
        ((headFlags & kHeadMapFlag) && !in_.Take(count, headMap))) {
      return CutShort();
    }
    // Code 2 gives 128 << 2 = 512. The size table's 0xFF must not reach the shift, so those sizes
    // start at 0 and are filled in below.
    std::vector<std::uint32_t> sizes(count, sizeCode == kSizeTable ? 0 : std::uint32_t{128} << sizeCode);
    if (sizeCode == kSizeTable) {
      for (std::uint32_t& size : sizes) {
        std::uint16_t value = 0;
        if (!in_.U16(value)) return CutShort();
        if (value == 0 || value > kLargestTableSize) {
          return Fail("has a sector of " + std::to_string(value) + " bytes on " + where_);
        }
        size = value;
      }
    }

    RecordedTrack track;
    track.cylinder = cylinder;
    track.head = head;
    for (std::size_t i = 0; i < count; ++i) {
      RecordedSector sector;
      if (!ReadSector(ids[i], sizes[i], sector)) return false;
      track.sectors.push_back(sector);
    }
    // Added once its last sector is read, so a failed record leaves no partial track behind.
    disk_.tracks.push_back(std::move(track));
    return true;
  }

  bool ReadSector(std::uint8_t id, std::uint32_t size, RecordedSector& sector) {
    std::uint8_t type = 0;
    if (!in_.U8(type)) return CutShort();
    if (type >= kRecordTypeCount) {
      return Fail("has an unknown record type " + std::to_string(type) + " for sector " + std::to_string(id) + " of " +
                  where_);
    }
    const RecordType& kind = kRecordTypes[type];
    sector.id = id;
    sector.size = size;
    sector.status = kind.status;
    // Type 0 has no bytes after it, so the next byte already belongs to the next sector or track
    // record; id and size are still recorded.
    if (!kind.hasData) return true;
    if (kind.compressed) {
      // A 512-byte sector of type 2 takes two bytes in the file: the type and the byte to repeat.
      std::uint8_t fill = 0;
      if (!in_.U8(fill)) return CutShort();
      if (!disk_.SetFill(sector, fill)) return Fail("holds more sector data than any floppy disk");
      return true;
    }
    std::span<const std::uint8_t> data;
    if (!in_.Take(size, data)) return CutShort();
    if (!disk_.SetData(sector, data)) return Fail("holds more sector data than any floppy disk");
    return true;
  }

  // Needs where_, so ReadTrack sets it before the first call that can end here.
  bool CutShort() { return Fail("is cut short inside the track of " + where_); }

  std::span<const std::uint8_t> file_;
  ByteReader in_;
  RecordedDisk& disk_;
  std::string where_;  // the track being read, for messages
  std::string problem_;
};

}  // namespace

// Looks at the four signature bytes alone; a missing end mark comes to light in ParseImd.
bool RecogniseImd(const std::string& /*path*/, std::span<const std::uint8_t> head) {
  return head.size() >= kSignatureBytes && std::memcmp(head.data(), kSignature, kSignatureBytes) == 0;
}

std::unique_ptr<SectorSource> OpenImd(const std::string& path, const MediaOptions& /*options*/, std::string* error,
                                      std::string* warning) {
  return OpenArchive(path, &ParseImd, error, warning);
}

bool ParseImd(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string* problem) {
  ImdParser parser(file, disk);
  if (parser.Run()) return true;
  if (problem != nullptr) *problem = parser.Problem();
  return false;
}
