// FatFloppy: a freshly formatted 1.44 MB FAT12 floppy, in memory, on which
// files are created, appended to and deleted as DOS does it, and which
// comes out as a raw disk image. Clusters are handed out first-free, so a
// file that grows after another was deleted lies in pieces; a deleted file's
// data stays in its clusters until they are reused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/disk_geometry.h"

// A directory entry's date and time, to the minute.
struct DosStamp {
  int year, month, day, hour, minute;
  std::uint16_t Date() const { return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day); }
  std::uint16_t Time() const { return static_cast<std::uint16_t>((hour << 11) | (minute << 5)); }
};

class FatFloppy {
 public:
  using Bytes = std::vector<std::uint8_t>;

  // The layout of the formatted disk, in sectors of the 1.44 MB disk.
  static constexpr std::uint32_t kSectorSize = kHighDensity1440.BytesPerSector;
  static constexpr std::uint32_t kTotalSectors = SectorCount(kHighDensity1440);  // 2880
  static constexpr std::uint32_t kSectorsPerTrack = kHighDensity1440.SectorsPerTrack;
  static constexpr std::uint32_t kHeads = kHighDensity1440.Heads;
  static constexpr std::uint32_t kFatFirstSector = 1;
  static constexpr std::uint32_t kFatSectors = 9;
  static constexpr std::uint32_t kFatCopies = 2;
  static constexpr std::uint32_t kRootFirstSector = kFatFirstSector + kFatCopies * kFatSectors;  // 19
  static constexpr std::uint32_t kRootEntries = 224;
  static constexpr std::uint32_t kRootSectors = kRootEntries * 32 / kSectorSize;  // 14
  static constexpr std::uint32_t kDataFirstSector = kRootFirstSector + kRootSectors;  // 33
  // Cluster numbers (one sector a cluster) and the FAT's end-of-chain mark.
  static constexpr std::uint16_t kFirstCluster = 2;
  static constexpr std::uint16_t kLastCluster =
      static_cast<std::uint16_t>(kFirstCluster + (kTotalSectors - kDataFirstSector) - 1);  // 2848
  static constexpr std::uint16_t kEndOfChain = 0xFFF;
  static constexpr std::uint8_t kMediaDescriptor = 0xF0;

  // A disk with a boot sector, empty FATs and a root directory holding only
  // the volume label HARBOURSIDE.
  FatFloppy();

  // Creates file `name` (an 8.3 name) holding `content`, stamped `stamp`.
  // Throws std::runtime_error for a name that is not 8.3 or a full disk.
  void Create(const std::string& name, const Bytes& content, DosStamp stamp);
  // Adds `content` to the end of file `name` and restamps it. Throws
  // std::runtime_error when there is no such file or the disk is full.
  void Append(const std::string& name, const Bytes& content, DosStamp stamp);
  // Deletes file `name`: its entry's first byte becomes 0xE5 and its clusters
  // are freed. Throws std::runtime_error when there is no such file.
  void Remove(const std::string& name);

  // The clusters of file `name` in file order (throws as Remove does).
  std::vector<std::uint16_t> Clusters(const std::string& name) const;
  static std::uint32_t SectorOfCluster(std::uint16_t cluster) { return kDataFirstSector + (cluster - kFirstCluster); }

  // The whole disk image, with both FAT copies and the root directory
  // written out.
  Bytes Image() const;

 private:
  struct Entry {
    std::string name;  // the 11 bytes of the directory entry
    std::uint8_t attributes = 0;
    DosStamp stamp{};
    std::uint16_t firstCluster = 0;
    std::uint32_t size = 0;
    bool deleted = false;
  };

  // The entry of the file (not deleted) called `name`; throws when none is.
  std::size_t IndexOf(const std::string& name) const;
  std::vector<std::uint16_t> Chain(const Entry& e) const;
  std::uint16_t AllocateCluster();
  void WriteBootSector();

  Bytes image_;
  std::vector<std::uint16_t> fat_;  // one entry per cluster number, 0 = free
  std::vector<Entry> entries_;
};
