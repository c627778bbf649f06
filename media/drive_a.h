// What drive A: holds on this platform. One source at a time serves DOS
// drive 1: a disk image (of one of the formats in media/image_format.h,
// recognised by its content or named), a block device (a floppy drive or a
// USB floppy), either of those with a GNU ddrescue mapfile beside it, or
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/image_format.h"
#include "media/sector_source.h"

struct DriveAConfig {
  std::string path;     // image file or block device; empty: choose as below
  std::string mapfile;  // GNU ddrescue mapfile for an image; empty: none
  std::string format;   // an ImageFormat's name; empty: recognise the image by its content
  MediaOptions media;   // --geometry, --damaged-sectors
};

// Sets what drive A: is (the --drive-a, --mapfile, --format, --geometry and
// --damaged-sectors options).
void ConfigureDriveA(const DriveAConfig& config);
const DriveAConfig& DriveAConfiguration();

// The path drive A: reads: the configured one, else the machine's floppy
// drive (FindSystemFloppyDrive: /dev/fd0 if it exists, else the first
// removable block device of exactly 2,880 sectors of 512 bytes; \\.\A: on
// Windows); empty when there is none.
std::string ResolveDriveAPath();

// Opens the source of drive A:. Null when there is none or it cannot be
// opened; then `error` (if given) says why in one line. A block device is
// read raw; an image file as the configured format, else as the first
// format that recognises it. `warning` (if given) receives a line worth the
// user's knowing that does not stop the read, or is left empty.
std::unique_ptr<SectorSource> OpenDriveA(std::string* error = nullptr, std::string* warning = nullptr);

// The layout of the disk in drive A:: its source's, or the 1.44 MB one
// when drive A: has no source that opens.
DiskGeometry DriveAGeometry();

// What drive A: reads, for telling the user.
struct DriveADescription {
  std::string path;       // the image or device; empty when there is none (or a test's source)
  std::string kind;       // "raw sector image", "floppy drive", ...; empty when it does not open
  DiskGeometry geometry;  // the source's layout, or the 1.44 MB one when it does not open
  std::string error;      // why it does not open; empty when it does
  std::string warning;    // what OpenDriveA warned of
};
// Opens drive A:'s source as OpenDriveA does and describes it.
DriveADescription DescribeDriveA();

// Replaces OpenDriveA's source with `factory`'s (tests inject faults this
// way); an empty function restores the configured source.
void SetDriveASourceFactoryForTesting(std::function<std::unique_ptr<SectorSource>()> factory);

// What of drive A: writing a file at `outputPath` would overwrite: its
// source (the same file or device under any name, a file on a file system
// stored on that device, or, through loop devices, on that image; or the
// file behind a loop device that is the source), or its mapfile (reached
// in the same ways). Nothing is written to find out.
enum class DriveAPart { kNone, kSource, kMapfile };
DriveAPart DriveAPartOverwrittenBy(const std::string& outputPath);
