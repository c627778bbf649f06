// DataSeparator: the phase-locked loop of a floppy controller, in software.
// It turns the times between flux transitions into a stream of bit cells,
// following the disk's speed as it drifts and riding out the jitter of a
// worn disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One bit cell as the separator hands it on: bit 0 is set where a flux
// transition fell in the cell; bits 1 to 7 hold how far from the cell's
// centre the loop found it, in 128ths of a cell (0 to 64). Cells without a
// transition are 0.
inline constexpr std::uint8_t kCellTransition = 1;
constexpr std::uint8_t CellOffset(std::uint8_t cell) { return static_cast<std::uint8_t>(cell >> 1); }

// The nominal length of an MFM bit cell for the data rates of IBM PC disks.
inline constexpr double kCellNs500k = 1000.0;      // high density, 500 kbit/s
inline constexpr double kCellNs300k = 1000.0 / 0.6;  // double density in a 360 rpm drive, 300 kbit/s
inline constexpr double kCellNs250k = 2000.0;      // double density, 250 kbit/s

// The cell length of the transitions in `flux` (ticks of `tickNs`): the
// nominal one of the three above whose multiples fit them best, and the
// length they show on this disk in this drive, which is within 10 % of it.
struct CellLength {
  double nominalNs = kCellNs500k;
  double measuredNs = kCellNs500k;
};
CellLength EstimateCellLength(std::span<const std::uint32_t> flux, double tickNs);

class DataSeparator {
 public:
  // A loop locked to cells of `length.measuredNs` at first, which it lets
  // drift to at most 10 % either side of `length.nominalNs`.
  explicit DataSeparator(CellLength length);

  // Separates `flux` (ticks of `tickNs`) into cells appended to `cells`,
  // never letting `cells` grow past `maxCells`. Returns the size `cells` had
  // once the first `own` flux values were separated.
  std::size_t Run(std::span<const std::uint32_t> flux, double tickNs, std::size_t own,
                  std::vector<std::uint8_t>& cells, std::size_t maxCells);

 private:
  double nominal_;
  double cell_;
};
