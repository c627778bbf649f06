// The SuperCard Pro image (.scp), as Greaseweazle and SCP hardware write
// it: a 16-byte header, a table of 168 track offsets, and per track a
// header listing its revolutions (index time, flux count, data offset) with
// the flux itself as 16-bit big-endian tick counts (25 ns, or a multiple
// the header names), 0x0000 adding 65,536 ticks to the next value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/flux/byte_source.h"
#include "media/flux/flux_image.h"

class ScpImage final : public FluxImage {
 public:
  // Reads the header and every track header of `bytes` (the file at
  // `path`). Null when the file is not an SCP image or is truncated or
  // corrupt; then `error` says why in one line naming the file. The file's
  // checksum is not checked (nor does Greaseweazle check it): it would take
  // reading the whole file, and damaged flux shows in the sectors' CRCs.
  // A revolution of more than kMostFluxPerRevolution flux values, and
  // revolutions whose flux overlaps, are refused: reading costs time and
  // memory in proportion to the file. Nothing goes to `warning` as yet.
  static std::unique_ptr<ScpImage> Open(std::unique_ptr<ByteSource> bytes, const std::string& path,
                                        std::string* error, std::string* warning);

  std::uint16_t Cylinders() const override { return cylinders_; }
  std::uint16_t Heads() const override { return heads_; }
  int Revolutions(std::uint16_t cylinder, std::uint16_t head) const override;
  bool ReadRevolution(std::uint16_t cylinder, std::uint16_t head, int revolution, double followNs,
                      TrackRevolution& out) override;

 private:
  struct Revolution {
    std::uint64_t dataOffset = 0;  // from the start of the file
    std::uint32_t fluxCount = 0;
  };
  using Track = std::vector<Revolution>;

  struct HeaderFacts;

  explicit ScpImage(std::unique_ptr<ByteSource> bytes) : bytes_(std::move(bytes)) {}
  // Reads and checks the file header. Empty on success, else what is wrong.
  static std::string ReadHeader(ByteSource& file, HeaderFacts& facts);
  // Reads the header of track `number` at `offset` into `track`, adding its
  // flux values to `declared`. Empty on success, else what is wrong.
  std::string ReadTrack(std::size_t number, std::uint32_t offset, const HeaderFacts& facts, std::uint64_t& declared,
                        Track& track);
  // Sets the tracks by cylinder and head from the tracks by number.
  void PlaceTracks(std::vector<Track> byNumber, std::uint8_t sides);
  bool ReadFlux(const Revolution& rev, std::size_t count, std::vector<std::uint32_t>& flux);
  const Track* TrackAt(std::uint16_t cylinder, std::uint16_t head) const;

  std::unique_ptr<ByteSource> bytes_;
  double tickNs_ = 25;
  std::uint16_t cylinders_ = 0;
  std::uint16_t heads_ = 1;
  std::vector<Track> tracks_;  // cylinder * 2 + head
  std::vector<std::uint8_t> raw_;
};
