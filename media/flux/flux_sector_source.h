// FluxSectorSource: drive A: served from a flux image. Each read attempt of
// a sector is answered from one revolution of its track (attempt k from
// revolution k, cycling), as a drive retries on the next turn of the disk.
// With keepDamaged, a sector that no revolution reads cleanly is voted on
// across all of them (see revolution_vote.h).
//
// Tracks are decoded when first asked for, and a revolution only when an
// attempt or the vote needs it: reading a clean disk decodes revolution 0
// of each track and nothing more. What follows a revolution is separated
// only when a sector's data field runs past its end. The decoded sectors of
// the last few tracks are kept.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/disk_geometry.h"
#include "media/flux/data_separator.h"
#include "media/flux/flux_image.h"
#include "media/flux/mfm_track_decoder.h"
#include "media/flux/revolution_vote.h"
#include "media/sector_source.h"

class FluxSectorSource final : public SectorSource {
 public:
  // Reads `image` (the file at `path`, named in messages). The layout comes
  // from the sector IDs of a few tracks: the bytes per sector from their
  // size code N, the sectors per track from their record numbers R (sector
  // index s of every track is R = lowest R + s), the heads and cylinders
  // from the image, less up to 8 trailing cylinders that hold no ID mark at
  // all (unformatted tracks a drive read past the end of the disk). Null when
  // no IBM PC MFM sector is found; then `error` says so.
  static std::unique_ptr<FluxSectorSource> Open(std::unique_ptr<FluxImage> image, const std::string& path,
                                                bool keepDamaged, std::string* error);

  DiskGeometry Geometry() const override { return geometry_; }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override;

  // How many revolutions have been decoded so far, and how many of them
  // were not a track's first (for tests and benchmarks).
  std::size_t RevolutionsDecoded() const { return revolutionsDecoded_; }
  std::size_t LaterRevolutionsDecoded() const { return laterRevolutionsDecoded_; }

 private:
  struct Track {
    bool opened = false;
    int revolutions = 0;
    std::optional<CellLength> cells;  // as found on its first decoded revolution
    std::vector<std::optional<DecodedTrack>> decoded;  // one per revolution
    std::map<std::uint8_t, VoteResult> votes;          // by record number
  };

  FluxSectorSource(std::unique_ptr<FluxImage> image, bool keepDamaged);
  bool LearnLayout(const std::string& path, std::string* error);
  Track& TrackAt(std::uint16_t cylinder, std::uint16_t head);
  const DecodedTrack& Decode(std::uint16_t cylinder, std::uint16_t head, int revolution);
  DecodedTrack Separate(const Track& track, std::span<const std::uint32_t> flux, std::size_t own);
  void Keep(std::size_t track);
  const DecodedSector* Find(std::uint16_t cylinder, std::uint16_t head, int revolution, std::uint8_t record);
  const VoteResult* Vote(std::uint16_t cylinder, std::uint16_t head, std::uint8_t record);
  void CopyOut(std::span<const std::uint8_t> data, std::uint8_t* out) const;

  std::unique_ptr<FluxImage> image_;
  bool keepDamaged_;
  DiskGeometry geometry_;
  std::uint8_t firstRecord_ = 1;
  std::vector<Track> tracks_;  // (cylinder * heads + head) over the image's layout
  std::deque<std::size_t> kept_;  // the tracks holding decoded sectors, oldest first
  TrackRevolution revolution_;  // reused between decodes
  std::vector<std::uint8_t> cells_;
  std::size_t revolutionsDecoded_ = 0;
  std::size_t laterRevolutionsDecoded_ = 0;
};
