/*
 * Turns the bytes of a TeleDisk file into a RecordedDisk in one forward pass, and gives up with a
 * problem text at the first thing it cannot follow. The header is checked first, then the comment
 * is stepped over, then track records are read until the end mark; each sector's data block is
 * expanded into one reused buffer, compared with its check byte and handed to the disk. All of
 * this moves a single cursor, which for advanced compression is set onto the expanded stream once
 * the header has passed, so the steps must keep their order. A failed sector or track header check
 * does not stop the read: it is counted and becomes a note at the end.
 */
#include "media/archive/td0_reader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "media/archive/archive_opener.h"
#include "media/archive/byte_reader.h"
#include "media/archive/lzhuf_decoder.h"
#include "media/archive/teledisk_crc.h"

namespace {

constexpr std::size_t kHeaderBytes = 12;
// The header's CRC covers these first 10 bytes; the two bytes after them hold it, low byte first.
constexpr std::size_t kCheckedHeaderBytes = 10;
constexpr char kNormalSignature[] = "TD";
constexpr char kAdvancedSignature[] = "td";
constexpr std::uint8_t kFirstLzhufVersion = 20;  // TeleDisk 2.0

// Header bytes.
constexpr std::size_t kVolumeAt = 2;
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kSteppingAt = 7;
constexpr std::uint8_t kCommentFlag = 0x80;
constexpr std::size_t kCommentHeaderBytes = 10;

// Stands where a track record has its sector count, so a record can name at most 254 sectors.
constexpr std::uint8_t kEndOfTracks = 0xFF;
constexpr std::uint8_t kHeadMask = 0x7F;  // bit 7 marks a single-density track

// Sector flags.
constexpr std::uint8_t kCrcErrorFlag = 0x02;
constexpr std::uint8_t kNoDataFlags = 0x30;  // skipped by DOS allocation, or an ID without data
constexpr std::uint8_t kLargestSizeCode = 7;  // 16384 bytes; past it no data block follows

// Data block encodings, and the fragment kinds of the third.
constexpr std::uint8_t kRaw = 0;
constexpr std::uint8_t kRepeatedPair = 1;
constexpr std::uint8_t kRuns = 2;
constexpr std::uint8_t kLiteralRun = 0;
constexpr std::uint8_t kLargestRunShift = 14;  // a repeated block of 1 << kind bytes fits a sector

// The expanded stream of an advanced-compression file: its sector data and
// headers, with room to spare.
constexpr std::size_t kMaxExpandedBytes = 2 * kMaxArchiveDataBytes;

// The length is tested first so that memcmp stays inside a shorter input. Case matters: it alone
// tells the two compressions apart.
bool HasSignature(std::span<const std::uint8_t> bytes, const char* signature) {
  return bytes.size() >= 2 && std::memcmp(bytes.data(), signature, 2) == 0;
}

// Needs at least kHeaderBytes bytes; both callers make sure of that before they call.
bool HeaderPassesCheck(std::span<const std::uint8_t> bytes) {
  const std::uint16_t stored =
      static_cast<std::uint16_t>(bytes[kCheckedHeaderBytes] | bytes[kCheckedHeaderBytes + 1] << 8);
  return TeleDiskCrc(bytes.first(kCheckedHeaderBytes)) == stored;
}

// One TeleDisk file read front to back into a RecordedDisk.
class Td0Parser {
 public:
  Td0Parser(std::span<const std::uint8_t> file, RecordedDisk& disk) : file_(file), in_(file), disk_(disk) {}

  // False leaves the reason in problem_, and the tracks read up to then stay in the disk.
  bool Run() {
    if (!ReadHeader() || !SkipComment()) return false;
    for (;;) {
      std::uint8_t count = 0;
      // The count is read here and not in ReadTrack because the same byte may be the end mark.
      // Running out of input at this point is a failure even when the tracks so far were whole.
      if (!in_.U8(count)) {
        return Fail("is cut short before its end mark (a volume of a multi-volume set, or truncated)");
      }
      if (count == kEndOfTracks) break;
      if (!ReadTrack(count)) return false;
    }
    if (failedSectors_ > 0) {
      disk_.notes.push_back(Counted(failedSectors_, "sector fails", "sectors fail",
                                    "the archive's own check (read as damaged)"));
    }
    if (failedTrackHeaders_ > 0) {
      disk_.notes.push_back(
          Counted(failedTrackHeaders_, "track header fails", "track headers fail", "the archive's own check"));
    }
    return true;
  }

  const std::string& Problem() const { return problem_; }

 private:
  // Returns false so that a caller can fail and give its reason in one statement. The texts begin
  // with a verb because the file's name is put in front of them.
  bool Fail(std::string why) {
    problem_ = std::move(why);
    return false;
  }

  // The CRC is checked before any field is used, so a damaged header is not mistaken for another
  // volume or an old version.
  bool ReadHeader() {
    const bool advanced = HasSignature(file_, kAdvancedSignature);
    if (!advanced && !HasSignature(file_, kNormalSignature)) {
      return Fail("is not a TeleDisk file (it does not begin with \"TD\" or \"td\")");
    }
    std::span<const std::uint8_t> header;
    if (!in_.Take(kHeaderBytes, header)) return Fail("is cut short inside its header");
    if (!HeaderPassesCheck(header)) return Fail("is not a TeleDisk file (its header fails its check)");
    if (header[kVolumeAt] != 0) {
      return Fail("is volume " + std::to_string(header[kVolumeAt] + 1) +
                  " of a multi-volume TeleDisk set, which cannot be read on its own");
    }
    // The flag is kept for SkipComment because the comment itself lies after the header, in the
    // part that may be compressed.
    hasComment_ = (header[kSteppingAt] & kCommentFlag) != 0;
    if (!advanced) return true;
    if (header[kVersionAt] < kFirstLzhufVersion) {
      return Fail("was made with the advanced compression of TeleDisk before 2.0, which cannot be read");
    }
    if (!DecodeLzhuf(file_.subspan(kHeaderBytes), kMaxExpandedBytes, expanded_)) {
      return Fail("expands to more than any floppy disk holds: its advanced compression is corrupt");
    }
    // The header is stored plain, so the expanded stream begins with the byte after it. From here
    // on both compressions are read by the same code.
    in_ = ByteReader(expanded_);
    return true;
  }

  bool SkipComment() {
    if (!hasComment_) return true;
    std::span<const std::uint8_t> header, text;
    // Bytes 2 and 3 of the comment's header give the length of its text, low byte first: 50, 0
    // means 50 bytes. The text is taken just to move the cursor past it.
    if (!in_.Take(kCommentHeaderBytes, header) ||
        !in_.Take(static_cast<std::size_t>(header[2] | header[3] << 8), text)) {
      return Fail("is cut short inside its comment");
    }
    return true;
  }

  // Reads the rest of a track record whose first byte, `count`, Run has already taken. The track
  // joins the disk after its last sector, so a failure part way leaves it out.
  bool ReadTrack(std::uint8_t count) {
    std::span<const std::uint8_t> rest;
    if (!in_.Take(3, rest)) {
      return Fail("is cut short inside the header of track record " + std::to_string(disk_.tracks.size() + 1));
    }
    // The check covers the count and the head byte with its density bit still set, so the three
    // bytes are put together again as stored. One byte is kept in the file, the low half of the
    // CRC.
    const std::uint8_t header[3] = {count, rest[0], rest[1]};
    if ((TeleDiskCrc(header) & 0xFF) != rest[2]) ++failedTrackHeaders_;
    // A head byte of 0x81 is head 1 of a single-density track.
    const std::uint8_t head = rest[1] & kHeadMask;
    if (head > 1) {
      return Fail("names head " + std::to_string(head) + " in track record " + std::to_string(disk_.tracks.size() + 1) +
                  "; a floppy has heads 0 and 1");
    }
    // A record with no sectors adds nothing to the data count, so the limit on data would not stop
    // an endless row of them; this one does.
    if (disk_.tracks.size() == kMaxArchiveTracks) {
      return Fail("holds more than " + std::to_string(kMaxArchiveTracks) + " track records");
    }
    // Set before the sector loop, since the messages of CutShort and ReadSector are built from it.
    where_ = "cylinder " + std::to_string(rest[0]) + " head " + std::to_string(head);
    RecordedTrack track;
    track.cylinder = rest[0];
    track.head = head;
    for (int i = 0; i < count; ++i) {
      if (!ReadSector(track)) return false;
    }
    disk_.tracks.push_back(std::move(track));
    return true;
  }

  // Reads one six-byte sector header and, where one follows, its data block. The cylinder and head
  // in the first two bytes are not used: the sector is filed under the track record that holds it.
  bool ReadSector(RecordedTrack& track) {
    std::span<const std::uint8_t> header;
    if (!in_.Take(6, header)) return CutShort();
    const std::uint8_t sizeCode = header[3];
    const std::uint8_t flags = header[4];
    RecordedSector sector;
    sector.id = header[2];
    // Code 2 gives 128 << 2 = 512 bytes and code 7 gives 16384. A larger code leaves 0, for a size
    // that is not known.
    sector.size = sizeCode <= kLargestSizeCode ? std::uint32_t{128} << sizeCode : 0;
    // No block follows such a header, so reading one would swallow the next sector's header. The
    // sector is still listed, with its default status kNoData.
    if ((flags & kNoDataFlags) != 0 || sizeCode > kLargestSizeCode) {
      track.sectors.push_back(sector);
      return true;
    }
    whereSector_ = "sector " + std::to_string(sector.id) + " of " + where_;
    if (!ReadData(sector.size)) return false;
    sector.status = (flags & kCrcErrorFlag) != 0 ? SectorStatus::kCrcError : SectorStatus::kGood;
    // The check is over the expanded data, not the encoded block. A mismatch overrides a good
    // status, but the data is kept.
    if (Check(sector.size) != header[5]) {
      ++failedSectors_;
      sector.status = SectorStatus::kCrcError;
    }
    if (!disk_.SetData(sector, data_)) return Fail("holds more sector data than any floppy disk");
    track.sectors.push_back(sector);
    return true;
  }

  // Expands the data block of a sector of `size` bytes into data_.
  bool ReadData(std::uint32_t size) {
    // The length counts the encoding byte too: a raw sector of 512 bytes has a block of 513.
    std::uint16_t blockBytes = 0;
    std::span<const std::uint8_t> block;
    if (!in_.U16(blockBytes) || !in_.Take(blockBytes, block)) return CutShort();
    if (block.empty()) return Fail("has an empty data block for " + whereSector_);
    ByteReader encoded(block.subspan(1));
    // Repeat appends and measures what is already there, so the buffer must start empty for each
    // sector.
    data_.clear();
    switch (block[0]) {
      case kRaw: {
        std::span<const std::uint8_t> raw;
        if (!encoded.Take(size, raw)) return Corrupt();
        data_.assign(raw.begin(), raw.end());
        break;
      }
      // Each entry is a 16-bit count and two bytes: 00 01 'q' 'q' is 256 pairs, or 512 bytes.
      case kRepeatedPair:
        while (!encoded.AtEnd()) {
          std::uint16_t times = 0;
          std::span<const std::uint8_t> pair;
          if (!encoded.U16(times) || !encoded.Take(2, pair) || !Repeat(pair, times, size)) return Corrupt();
        }
        break;
      case kRuns:
        while (!encoded.AtEnd()) {
          std::uint8_t kind = 0, n = 0;
          std::span<const std::uint8_t> bytes;
          if (!encoded.U8(kind) || !encoded.U8(n)) return Corrupt();
          // For a literal run `n` is a number of bytes; otherwise it is how often a block of 1 <<
          // kind bytes repeats, so kind 3 with n 64 gives 8 * 64 = 512 bytes. The limit on `kind`
          // is tested before the shift that uses it.
          const bool ok =
              kind == kLiteralRun
                  ? encoded.Take(n, bytes) && Repeat(bytes, 1, size)
                  : kind <= kLargestRunShift && encoded.Take(std::size_t{1} << kind, bytes) && Repeat(bytes, n, size);
          if (!ok) return Corrupt();
        }
        break;
      default:
        return Fail("has a data block of unknown encoding " + std::to_string(block[0]) + " for " + whereSector_);
    }
    // Repeat refuses too much data; this catches too little, such as 127 pairs (254 bytes) for a
    // sector of 256.
    if (data_.size() != size) return Corrupt();
    return true;
  }

  // The low byte of data_'s CRC. Most sectors of a disk are blank, one byte
  // repeated: their checks are worked out once for each byte and size.
  std::uint8_t Check(std::uint32_t size) {
    // data_[0] exists here: ReadData has just filled the buffer to `size`, which is at least 128.
    const bool blank = std::all_of(data_.begin(), data_.end(), [&](std::uint8_t b) { return b == data_[0]; });
    if (!blank) return static_cast<std::uint8_t>(TeleDiskCrc(data_));
    // The 0 is a placeholder, replaced at once when the key is new. The size is part of the key
    // because the CRC of a repeated byte depends on how many there are.
    const auto [it, first] = blankChecks_.try_emplace({data_[0], size}, 0);
    if (first) it->second = static_cast<std::uint8_t>(TeleDiskCrc(data_));
    return it->second;
  }

  // Appends `times` copies of `bytes` to data_, unless that passes `size`.
  bool Repeat(std::span<const std::uint8_t> bytes, std::size_t times, std::uint32_t size) {
    // data_ never grows past `size`, so the subtraction cannot wrap. With 256 bytes wanted, 129
    // pairs ask for 258 and are refused before the buffer grows.
    if (bytes.size() * times > size - data_.size()) return false;
    std::size_t at = data_.size();
    data_.resize(at + bytes.size() * times);
    for (std::size_t i = 0; i < times; ++i, at += bytes.size()) {
      std::copy(bytes.begin(), bytes.end(), data_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return true;
  }

  // Names the track alone, because the input may end before the sector's id is known.
  bool CutShort() { return Fail("is cut short inside the track of " + where_); }
  bool Corrupt() { return Fail("has a corrupt data block for " + whereSector_); }

  std::span<const std::uint8_t> file_;
  std::vector<std::uint8_t> expanded_;  // the stream after the header, when compressed
  ByteReader in_;
  RecordedDisk& disk_;
  bool hasComment_ = false;
  std::string where_;         // the track being read, for messages
  std::string whereSector_;  // the sector being read, for messages
  std::vector<std::uint8_t> data_;  // the sector being read, expanded
  // Low CRC bytes of blank sectors, by repeated byte and size; filled by Check as they are first
  // met.
  std::map<std::pair<std::uint8_t, std::uint32_t>, std::uint8_t> blankChecks_;
  std::size_t failedSectors_ = 0;
  std::size_t failedTrackHeaders_ = 0;
  std::string problem_;
};

}  // namespace

// Looks at nothing beyond the header's signature and CRC, so a later volume of a set or an old
// version is recognised here and then refused by ParseTd0 with its own message.
bool RecogniseTd0(const std::string& /*path*/, std::span<const std::uint8_t> head) {
  return head.size() >= kHeaderBytes &&
         (HasSignature(head, kNormalSignature) || HasSignature(head, kAdvancedSignature)) && HeaderPassesCheck(head);
}

std::unique_ptr<SectorSource> OpenTd0(const std::string& path, const MediaOptions& /*options*/, std::string* error,
                                      std::string* warning) {
  return OpenArchive(path, &ParseTd0, error, warning);
}

// On false `disk` may hold the tracks read before the failure, so it should not be used. `problem`
// may be null and is left alone on success.
bool ParseTd0(std::span<const std::uint8_t> file, RecordedDisk& disk, std::string* problem) {
  Td0Parser parser(file, disk);
  if (parser.Run()) return true;
  if (problem != nullptr) *problem = parser.Problem();
  return false;
}
