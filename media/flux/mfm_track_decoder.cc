#include "media/flux/mfm_track_decoder.h"

#include <algorithm>
#include <array>

#include "media/flux/crc16.h"
#include "media/flux/data_separator.h"

namespace {

// Three A1 bytes written with the clock bit between bits 4 and 5 left out:
// 0x4489 three times, 48 cells that ordinary MFM data never forms.
constexpr std::uint64_t kSyncCells = 0x448944894489ull;
constexpr std::uint64_t kSyncMask = 0xFFFFFFFFFFFFull;
constexpr std::uint8_t kSyncByte = 0xA1;
constexpr std::uint8_t kIdMark = 0xFE;
constexpr std::uint8_t kLargestSizeCode = 6;
// How far after an ID field its data field's sync may begin: the gap of 22
// bytes and 12 zero bytes, with room to spare.
constexpr std::size_t kDataSearchCells = 80 * kMfmCellsPerByte;

// Confidence lost by a byte for each MFM rule its cells break, and for a
// transition far from its cell's centre (in 128ths of a cell).
constexpr int kViolationCost = 6;
constexpr int kLateTransitionCost = 4;
constexpr std::uint8_t kLateTransition = 40;
static_assert(kCleanByte - kLateTransitionCost == kRuleKeptByte && kCleanByte - kViolationCost < kRuleKeptByte);
// The most clock cells of a field that may break the MFM rule for its CRC
// to be believed. Cells read out of step break the rule, and their bytes
// pass the CRC once in 65,536 all the same: of two such fields met reading
// 200,000 sectors through heavy jitter, one broke the rule in two cells
// only. A transition lost from an otherwise whole field costs it too; the
// other revolutions usually read it.
constexpr int kMostViolations = 0;

class TrackDecoder {
 public:
  TrackDecoder(std::span<const std::uint8_t> cells, std::size_t own) : cells_(cells), own_(own) {
    track_.ownCells = std::min(own, cells.size());
  }

  DecodedTrack Run() {
    std::uint64_t shift = 0;
    const std::uint8_t* cells = cells_.data();
    const std::size_t limit = std::min(own_, cells_.size());
    for (std::size_t i = 0; i < limit; ++i) {
      shift = (shift << 1) | (cells[i] & kCellTransition);
      if ((shift & kSyncMask) != kSyncCells) continue;
      const std::size_t after = i + 1;  // first cell after the sync
      std::uint8_t mark = 0;
      if (!ByteAt(after, mark) || mark != kIdMark) continue;
      ++track_.idMarks;
      const std::size_t end = ReadSector(after);
      if (end > i) {
        i = end - 1;
        shift = 0;
      }
    }
    return std::move(track_);
  }

 private:
  // Decodes the 16 cells at `at` as one byte. False past the end.
  bool ByteAt(std::size_t at, std::uint8_t& byte) const {
    if (at + kMfmCellsPerByte > cells_.size()) return false;
    unsigned value = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) value = (value << 1) | (cells_[at + 2 * bit + 1] & kCellTransition);
    byte = static_cast<std::uint8_t>(value);
    return true;
  }

  // The clock cells of the byte at `at` that break the MFM rule (a clock
  // transition only between two zero data bits).
  int ViolationsAt(std::size_t at) const {
    int violations = 0;
    unsigned previousData = at > 0 ? cells_[at - 1] & kCellTransition : 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
      const unsigned data = cells_[at + 2 * bit + 1] & kCellTransition;
      const unsigned expectedClock = (previousData | data) == 0 ? 1u : 0u;
      if ((cells_[at + 2 * bit] & kCellTransition) != expectedClock) ++violations;
      previousData = data;
    }
    return violations;
  }

  // How cleanly the byte at `at` decoded: its MFM violations, and its
  // transitions against their cells' centres.
  std::uint8_t ConfidenceAt(std::size_t at, int violations) const {
    int confidence = kCleanByte - violations * kViolationCost;
    bool late = false;
    for (std::size_t cell = at; cell < at + kMfmCellsPerByte; ++cell) late = late || CellOffset(cells_[cell]) >= kLateTransition;
    if (late) confidence -= kLateTransitionCost;
    return static_cast<std::uint8_t>(std::max(1, confidence));
  }

  // Reads the ID field whose mark byte begins at `markCell`, and its data
  // field. Returns where the hunt for the next sync goes on: after a data
  // field that passed its CRC, else after the ID field (a data mark met
  // again there is not an ID mark, so it is passed over).
  std::size_t ReadSector(std::size_t markCell) {
    std::array<std::uint8_t, 10> id{kSyncByte, kSyncByte, kSyncByte, kIdMark};
    for (std::size_t k = 4; k < id.size(); ++k) {
      if (!ByteAt(markCell + (k - 3) * kMfmCellsPerByte, id[k])) return markCell;
    }
    const std::size_t idEnd = markCell + 7 * kMfmCellsPerByte;
    int violations = 0;
    for (std::size_t k = 1; k < 7; ++k) violations += ViolationsAt(markCell + k * kMfmCellsPerByte);
    // A damaged ID: the sector cannot be told apart.
    if (Crc16Ccitt(id) != 0 || violations > kMostViolations) return idEnd;
    DecodedSector sector;
    sector.id = SectorId{id[4], id[5], id[6], id[7]};
    sector.idCell = markCell;
    const std::size_t dataEnd = sector.id.sizeCode <= kLargestSizeCode ? ReadData(idEnd, sector) : idEnd;
    const bool clean = sector.crcOk;
    track_.sectors.push_back(std::move(sector));
    return clean ? dataEnd : idEnd;
  }

  // Reads the data field after the ID field that ends at `from` into
  // `sector`. Returns the cell after it (`from` when there is none).
  std::size_t ReadData(std::size_t from, DecodedSector& sector) {
    std::uint64_t shift = 0;
    const std::size_t limit = std::min(cells_.size(), from + kDataSearchCells);
    for (std::size_t i = from; i < limit; ++i) {
      shift = (shift << 1) | (cells_[i] & kCellTransition);
      if ((shift & kSyncMask) != kSyncCells) continue;
      std::uint8_t mark = 0;
      if (!ByteAt(i + 1, mark) || mark == kIdMark) return from;  // the next sector's ID: this one has no data
      if (mark < 0xF8 || mark > 0xFB) continue;
      const std::size_t count = SectorBytes(sector.id.sizeCode) + 2;
      const std::size_t first = i + 1 + kMfmCellsPerByte;
      if (first + count * kMfmCellsPerByte > cells_.size()) {
        track_.cutOff = true;  // by the end of the recording
        return from;
      }
      sector.dataMark = mark;
      sector.bytes.resize(count);
      sector.confidence.resize(count);
      int violations = 0;
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t at = first + k * kMfmCellsPerByte;
        ByteAt(at, sector.bytes[k]);
        const int broken = ViolationsAt(at);
        violations += broken;
        sector.confidence[k] = ConfidenceAt(at, broken);
      }
      const std::array<std::uint8_t, 4> head{kSyncByte, kSyncByte, kSyncByte, mark};
      sector.crcOk = Crc16Ccitt(sector.bytes, Crc16Ccitt(head)) == 0 && violations <= kMostViolations;
      sector.hasData = true;
      return first + count * kMfmCellsPerByte;
    }
    return from;
  }

  std::span<const std::uint8_t> cells_;
  std::size_t own_;
  DecodedTrack track_;
};

}  // namespace

std::size_t SectorBytes(std::uint8_t sizeCode) {
  return std::size_t{128} << std::min(sizeCode, kLargestSizeCode);
}

DecodedTrack DecodeMfmTrack(std::span<const std::uint8_t> cells, std::size_t own) {
  return TrackDecoder(cells, own).Run();
}
