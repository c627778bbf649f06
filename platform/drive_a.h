// What drive A: holds on this platform. One source at a time serves DOS
// drive 1: an image file of any length, a block device (a floppy drive or a
// USB floppy), an image with a GNU ddrescue mapfile beside it, or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

inline constexpr std::uint32_t kDriveSectorSize = 512;
// Sectors on the 1.44 MB disk drive A: holds: 2 heads x 80 cylinders x 18.
inline constexpr std::uint32_t kDriveASectors = 2880;

// The absolute number of zero-based `sector` of the track (cylinder, head)
// on that disk, the number a SectorSource reads it by.
constexpr std::uint32_t DriveASectorNumber(std::uint32_t cylinder, std::uint32_t head, std::uint32_t sector) {
  return (cylinder * 2 + head) * 18 + sector;
}

// A readable disk, addressed by absolute sector number (0-based, in image
// order: (cylinder * heads + head) * sectorsPerTrack + sector).
class SectorSource {
 public:
  virtual ~SectorSource() = default;
  // Reads one 512-byte sector into `out`. False when the sector cannot be
  // read (past the end of an image, a device error, a sector the mapfile
  // marks bad). Every call reaches the medium: nothing is cached.
  virtual bool ReadSector(std::uint32_t sectorNumber, std::uint8_t* out) = 0;
};

struct DriveAConfig {
  std::string path;     // image file or block device; empty: choose as below
  std::string mapfile;  // GNU ddrescue mapfile for an image; empty: none
};

// Sets what drive A: is (the --drive-a and --mapfile options).
void ConfigureDriveA(const DriveAConfig& config);
const DriveAConfig& DriveAConfiguration();

// The path drive A: reads: the configured one, else /dev/fd0 if it exists,
// else the first removable block device of exactly 2,880 sectors of 512
// bytes; empty when there is none.
std::string ResolveDriveAPath();

// Opens the source of drive A:. Null when there is none or it cannot be
// opened; then `error` (if given) says why.
std::unique_ptr<SectorSource> OpenDriveA(std::string* error = nullptr);

// Replaces OpenDriveA's source with `factory`'s (tests inject faults this
// way); an empty function restores the configured source.
void SetDriveASourceFactoryForTesting(std::function<std::unique_ptr<SectorSource>()> factory);

// True when writing a file at `outputPath` would write onto drive A:'s own
// source: the same file or device, or a file on a file system mounted from
// that device.
bool WouldOverwriteDriveA(const std::string& outputPath);
