// Finds the sectors of an IBM PC MFM track in its bit cells: the A1 sync
// marks with their missing clock bit, the ID fields (C, H, R, N) and the
// data fields (marks F8 to FB: FB normal, F8 deleted), each checked with
// its CRC-16 and against the MFM rule for clock cells: a field that breaks
// the rule was misread, even when its CRC happens to pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct SectorId {
  std::uint8_t cylinder = 0, head = 0, record = 0, sizeCode = 0;  // C, H, R, N
  bool operator==(const SectorId&) const = default;
};

// Cells an MFM byte takes: a clock cell and a data cell for each bit.
inline constexpr std::size_t kMfmCellsPerByte = 16;

// The bytes of a data field of size code N: 128 << N (N capped at 6).
std::size_t SectorBytes(std::uint8_t sizeCode);

// Data field marks.
inline constexpr std::uint8_t kDataMark = 0xFB;
inline constexpr std::uint8_t kDeletedDataMark = 0xF8;

// One sector as one revolution carried it: an ID field read cleanly (its
// CRC good, the MFM rule kept), and the data field after it if there was
// one.
struct DecodedSector {
  SectorId id;
  std::size_t idCell = 0;  // where its ID field's mark byte begins
  bool hasData = false;    // a whole data field followed the ID
  std::uint8_t dataMark = 0;
  // The data field's bytes followed by its two CRC bytes, and for each of
  // them how cleanly its cells decoded (kCleanByte: clean, down to 1).
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> confidence;
  bool crcOk = false;  // the data field passed its CRC and kept the MFM rule

  // The data without the CRC bytes.
  std::span<const std::uint8_t> Data() const { return {bytes.data(), bytes.size() < 2 ? 0 : bytes.size() - 2}; }
};

// The confidence of a byte whose cells broke no MFM rule and whose
// transitions lay close to their cells' centres; and the least confidence
// of a byte whose cells broke no MFM rule, its transitions wherever they
// lay. A byte that broke the rule has less.
inline constexpr std::uint8_t kCleanByte = 16;
inline constexpr std::uint8_t kRuleKeptByte = 12;

struct DecodedTrack {
  std::vector<DecodedSector> sectors;  // in the order met on the track
  std::size_t idMarks = 0;             // ID address marks met, whatever their CRC
  std::size_t ownCells = 0;            // the cells of the revolution itself
  bool cutOff = false;                 // a data field ran past the last cell
};

// Decodes the sectors of `cells` (as from DataSeparator) whose ID field
// begins among the first `own` cells; their data fields may run past it.
DecodedTrack DecodeMfmTrack(std::span<const std::uint8_t> cells, std::size_t own);
