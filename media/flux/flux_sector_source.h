// FluxSectorSource: drive A: served from a flux image. The revolutions of
// a track are shared out among the read attempts a scan makes
// (kReadAttempts): attempt k looks at revolutions k, k + kReadAttempts,
// k + 2 * kReadAttempts, ... and reads the sector good when any of them
// carries it cleanly, as a drive retries on the next turns of the disk. So
// every revolution is looked at. With keepDamaged, a sector that no
// revolution reads cleanly is voted on across all of them (see
// revolution_vote.h).
//
// Each revolution is decoded by a RevolutionDecoder (revolution_decoder.h).
// While the scan reads a track, the first revolutions of the tracks after
// it are decoded in other threads (track_prefetcher.h): what is read, and
// in what order, stays the same.
//
// Tracks are decoded when first asked for, and a revolution only when an
// attempt or the vote needs it, in order: a sector read cleanly on an early
// revolution stops its attempt there, so reading a clean track decodes one
// revolution, and the cost grows with the damage. Once a revolution has
// shown where a track's sectors lie, only the stretch of a later one where
// the sector looked for lies is decoded (for a sector whose ID none has
// shown, the spaces between those shown). A track on which the first few
// revolutions show no ID mark at all is unformatted: no more of its
// revolutions are decoded. What follows a revolution is separated only
// when a sector's data field runs past its end. The decoded sectors of the
// last few tracks are kept.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/disk_geometry.h"
#include "media/flux/data_separator.h"
#include "media/flux/flux_image.h"
#include "media/flux/mfm_track_decoder.h"
#include "media/flux/revolution_decoder.h"
#include "media/flux/revolution_vote.h"
#include "media/flux/track_prefetcher.h"
#include "media/sector_source.h"

// The most revolutions of a track that are read; a track recorded with
// more is read as if it had these (SCP holds at most 255).
inline constexpr int kMostRevolutions = 256;

// The most threads that decode tracks ahead of a scan.
inline constexpr int kMostDecodingThreads = 4;

class FluxSectorSource final : public SectorSource {
 public:
  // Reads `image` (the file at `path`, named in messages). The layout is
  // learnt from the sector IDs of tracks the image holds (the first few,
  // then some across the disk; every one of them before giving up): the
  // bytes per sector from their size code N, the sectors per track from
  // their record numbers R (sector index s of a track is R = lowest R + s),
  // the heads and cylinders from the image, less up to 8 trailing cylinders
  // that hold no ID mark at all (unformatted tracks a drive read past the
  // end of the disk). When no track sampled shows all its IDs cleanly, the
  // sectors per track are at least those of the standard PC layout for the
  // track's data rate and speed. A track whose records lie wholly outside
  // the disk's numbering is read by its own lowest record. Tracks the image
  // lacks read as sectors with no data. Null when no track holds an IBM PC
  // MFM sector; then `error` says so.
  // `decodingThreads` threads decode tracks ahead of the scan (-1: one
  // fewer than the cores, at most kMostDecodingThreads; 0: none).
  static std::unique_ptr<FluxSectorSource> Open(std::unique_ptr<FluxImage> image, const std::string& path,
                                                bool keepDamaged, std::string* error, int decodingThreads = -1);

  DiskGeometry Geometry() const override { return geometry_; }
  SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                          std::uint8_t* out) override;

  // How many revolutions have been decoded whole so far, how many of them
  // were not a track's first, and how many stretches of revolutions were
  // decoded for one sector (for tests and benchmarks).
  std::size_t RevolutionsDecoded() const { return revolutionsDecoded_; }
  std::size_t LaterRevolutionsDecoded() const { return laterRevolutionsDecoded_; }
  std::size_t StretchesDecoded() const { return stretchesDecoded_; }

 private:
  struct Track {
    bool opened = false;
    int revolutions = 0;
    std::optional<CellLength> cells;   // as found on its first decoded revolution
    double nominalCellNs = 0;          // its data rate's cell, and
    double revolutionNs = 0;           // the length of that revolution
    std::optional<bool> blank;         // no ID mark on its first revolutions: not decoded further
    std::optional<int> firstRecord;    // its own lowest record, where it differs from the disk's
    std::vector<std::optional<DecodedTrack>> decoded;  // one per revolution
    // Where each record's ID lies, as a share of the turn from the index
    // (from the first revolution decoded whole that showed it).
    std::map<std::uint8_t, double> places;
    // Per revolution not decoded whole: its reading of each record looked
    // for in stretches of it (nothing: not found there), and the share of
    // the turn those stretches came to.
    struct Stretches {
      std::map<std::uint8_t, std::optional<DecodedSector>> readings;
      double share = 0;
    };
    std::vector<Stretches> stretches;
    std::map<std::uint8_t, VoteResult> votes;          // by record number
  };

  FluxSectorSource(std::unique_ptr<FluxImage> image, bool keepDamaged);
  bool LearnLayout(const std::string& path, std::string* error);
  Track& TrackAt(std::uint16_t cylinder, std::uint16_t head);
  // The sectors of one revolution; null past the revolutions recorded, and
  // for the later revolutions of a blank track.
  const DecodedTrack* Decode(std::uint16_t cylinder, std::uint16_t head, int revolution);
  bool Blank(std::uint16_t cylinder, std::uint16_t head);
  // Asks for the tracks after (cylinder, head) to be decoded ahead.
  void AskAhead(std::uint16_t cylinder, std::uint16_t head);
  // Notes that `track` holds decoded sectors, forgetting those of the
  // oldest track when more than a few do (all are kept while keepAll_).
  void Keep(std::size_t track);
  void Forget();
  int FirstRecord(std::uint16_t cylinder, std::uint16_t head);
  const DecodedSector* Find(std::uint16_t cylinder, std::uint16_t head, int revolution, std::uint8_t record);
  // Record `record` as revolution `revolution` carried it: from the whole
  // revolution decoded, or, once a revolution has shown where the track's
  // sectors lie, from the stretches WhereToLook names (unless those of the
  // records looked for would come to a whole turn: then it is decoded
  // whole, once for them all).
  const DecodedSector* Reading(std::uint16_t cylinder, std::uint16_t head, int revolution, std::uint8_t record);
  // Where record `record` lies on track `t`'s turn: around its ID where a
  // revolution showed it, else the spaces between the IDs shown that have
  // room for a sector (none: it lies nowhere).
  std::vector<RevolutionStretch> WhereToLook(const Track& t, std::uint8_t record) const;
  const VoteResult* Vote(std::uint16_t cylinder, std::uint16_t head, std::uint8_t record);
  void CopyOut(std::span<const std::uint8_t> data, std::uint8_t* out) const;

  std::unique_ptr<FluxImage> image_;
  bool keepDamaged_;
  DiskGeometry geometry_;
  int firstRecord_ = 1;
  std::uint8_t sizeCode_ = 2;  // of the disk's sectors
  std::vector<Track> tracks_;  // (cylinder * heads + head) over the image's layout
  std::deque<std::size_t> kept_;  // the tracks holding decoded sectors, oldest first
  bool keepAll_ = false;
  std::size_t expectedSectors_ = 0;  // a track's sectors, once the layout is learnt
  std::mutex imageLock_;  // the image is read by one thread at a time
  RevolutionDecoder decoder_;
  std::unique_ptr<TrackPrefetcher> prefetcher_;  // destroyed first: its threads read the image
  std::size_t revolutionsDecoded_ = 0;
  std::size_t laterRevolutionsDecoded_ = 0;
  std::size_t stretchesDecoded_ = 0;
};
