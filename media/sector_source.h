// SectorSource: where drive A:'s sectors come from. A source knows disks,
// not Windows: asked for one sector of one track on one attempt, it answers
// with the bytes and how they came back, as a floppy controller would.
#pragma once

#include <cstdint>

#include "media/disk_geometry.h"

// How one read of a sector came back.
enum class SectorStatus : std::uint8_t {
  kGood,      // the data, read cleanly (its CRC checked where the medium has one)
  kCrcError,  // data is there but failed its CRC: the bytes are damaged, usually only a little
  kNoData,    // nothing could be read: a missing or unreadable sector, a device error,
              // a sector past the end of an image or one a rescue never read
};

// The attempts a scan makes at a sector before it counts it as failed, as
// the program always has. A source holding many revolutions of the disk
// shares them out among these attempts.
inline constexpr int kReadAttempts = 3;

class SectorSource {
 public:
  virtual ~SectorSource() = default;

  // The disk's layout; the same for the source's whole life.
  virtual DiskGeometry Geometry() const = 0;

  // Reads zero-based `sector` of track (cylinder, head) into `out`, which
  // holds Geometry().BytesPerSector bytes. `attempt` counts the tries of this
  // same sector in a row from 0: a drive retries on the next turn of the
  // disk, and a source holding several revolutions of the disk may answer
  // attempt k from revolution k. With kCrcError `out` holds the damaged
  // data; with kNoData its content is undefined. A sector outside the
  // geometry is kNoData.
  virtual SectorStatus ReadSector(std::uint16_t cylinder, std::uint16_t head, std::uint16_t sector, int attempt,
                                  std::uint8_t* out) = 0;
};
