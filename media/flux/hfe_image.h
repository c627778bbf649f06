// The HxC floppy emulator image (.hfe), versions 1 and 3: a 512-byte
// header, a table of track offsets, and per cylinder the MFM bit cells of
// its sides, interleaved in 256-byte blocks, least significant bit first.
// Version 3 adds opcodes to the cell stream; its random (weak) cells read
// differently on every revolution, as the emulator plays them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/flux/byte_source.h"
#include "media/flux/flux_image.h"

class HfeImage final : public FluxImage {
 public:
  // Reads the header and track table of `bytes` (the file at `path`). Null
  // when it is not an HFE image or is truncated or corrupt; then `error`
  // says why in one line naming the file.
  static std::unique_ptr<HfeImage> Open(std::unique_ptr<ByteSource> bytes, const std::string& path,
                                        std::string* error);

  std::uint16_t Cylinders() const override { return cylinders_; }
  std::uint16_t Heads() const override { return heads_; }
  // One revolution, or three for a track with weak cells.
  int Revolutions(std::uint16_t cylinder, std::uint16_t head) const override;
  bool ReadRevolution(std::uint16_t cylinder, std::uint16_t head, int revolution, double followNs,
                      TrackRevolution& out) override;

 private:
  struct Track {
    std::uint64_t offset = 0;  // of its first block
    std::uint32_t length = 0;  // bytes of both sides together
    std::array<bool, 2> weak{};
  };

  explicit HfeImage(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
  bool ReadSide(const Track& track, std::uint16_t head, std::vector<std::uint8_t>& side);
  // Turns one side's bytes into cells; weak cells are drawn from `seed`.
  // False when a version 3 opcode is cut off.
  bool Cells(const std::vector<std::uint8_t>& side, std::uint64_t seed, std::vector<std::uint8_t>& cells,
             bool* weak) const;

  std::unique_ptr<ByteSource> bytes_;
  bool version3_ = false;
  double cellNs_ = 1000;
  std::uint16_t cylinders_ = 0;
  std::uint16_t heads_ = 1;
  std::vector<Track> tracks_;
  std::vector<std::uint8_t> side_;
};
