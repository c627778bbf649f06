// make-damaged-imd: builds the bundled ImageDisk sample, a 720 KB floppy
// holding three documents as ImageDisk archived it from a worn disk: some
// sectors in the middle of the text failed their CRC (ImageDisk kept the
// bytes it read, a few of them wrong) and one could not be read at all.
//
//   make-damaged-imd TEXTS_DIR OUT.imd [OUT-ORIGINAL.img]
//
// OUT-ORIGINAL.img, if named, receives the disk before the damage as a raw
// image. The output depends on nothing but the documents in TEXTS_DIR: the
// archive's date is fixed and every "random" choice comes from a fixed-seed
// generator, so two runs give identical files.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "media/archive/imd_writer.h"
#include "media/fixed_random.h"
#include "tools/generator_io.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 720 KB double-density disk: 80 cylinders, 2 heads, 9 sectors of 512
// bytes; FAT12 with 2-sector clusters.
constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kSectorsPerTrack = 9;
constexpr std::uint32_t kHeads = 2;
constexpr std::uint32_t kCylinders = 80;
constexpr std::uint32_t kTotalSectors = kSectorsPerTrack * kHeads * kCylinders;  // 1440
constexpr std::uint32_t kSectorsPerCluster = 2;
constexpr std::uint32_t kFatFirstSector = 1;
constexpr std::uint32_t kFatSectors = 3;
constexpr std::uint32_t kFatCopies = 2;
constexpr std::uint32_t kRootFirstSector = kFatFirstSector + kFatCopies * kFatSectors;  // 7
constexpr std::uint32_t kRootEntries = 112;
constexpr std::uint32_t kDataFirstSector = kRootFirstSector + kRootEntries * 32 / kSectorSize;  // 14
constexpr std::uint8_t kMediaDescriptor = 0xF9;
constexpr std::uint16_t kFirstCluster = 2;
constexpr std::uint16_t kEndOfChain = 0xFFF;

// The order ImageDisk found each track's sectors in: 2:1 interleave.
constexpr std::uint8_t kInterleave[kSectorsPerTrack] = {1, 6, 2, 7, 3, 8, 4, 9, 5};

const char kArchiveDate[] = "14/03/1998 19:40:12";
const char kComment[] = "Harbourside Radio Club, disk 3 of 5: constitution, declaration, garden log\r\n";

// An ASCII document with LF line ends, as stored on the disk: CR LF.
Bytes DosText(const std::string& source, const std::string& text) {
  Bytes out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) throw GeneratorFailure(source + ": a character outside ASCII");
    if (c == '\r') throw GeneratorFailure(source + ": line ends must be LF in the source");
    if (c == '\n') out.push_back('\r');
    out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

struct Document {
  const char* source;   // in TEXTS_DIR
  const char* dosName;  // 8.3, as in a directory entry
  std::uint16_t date, time;
};

// 1997-02-11 20:15, 1997-07-04 11:20, 1997-06-22 21:05 in DOS form.
const Document kDocuments[] = {
    {"constitution.txt", "CONSTITUTXT", (17 << 9) | (2 << 5) | 11, (20 << 11) | (15 << 5)},
    {"declaration.txt", "DECLARATTXT", (17 << 9) | (7 << 5) | 4, (11 << 11) | (20 << 5)},
    {"logbook.txt", "LOGBOOK TXT", (17 << 9) | (6 << 5) | 22, (21 << 11) | (5 << 5)},
};

// Where a document lies: its first absolute sector and its length.
struct Placed {
  const Document* doc;
  std::uint32_t firstSector;
  std::uint32_t bytes;
};

// A formatted 720 KB floppy with the documents written one after another.
Bytes FormatDisk(const std::vector<Bytes>& contents, std::vector<Placed>& placed) {
  Bytes image(kTotalSectors * kSectorSize, 0);
  image[0] = 0xEB;
  image[1] = 0x3C;
  image[2] = 0x90;
  PutText(image, 3, "MSDOS5.0");
  Put16(image, 11, kSectorSize);
  image[13] = kSectorsPerCluster;
  Put16(image, 14, kFatFirstSector);
  image[16] = kFatCopies;
  Put16(image, 17, kRootEntries);
  Put16(image, 19, kTotalSectors);
  image[21] = kMediaDescriptor;
  Put16(image, 22, kFatSectors);
  Put16(image, 24, kSectorsPerTrack);
  Put16(image, 26, kHeads);
  image[38] = 0x29;
  Put32(image, 39, 0x1998'0314);
  PutText(image, 43, "HARBOURSIDE");
  PutText(image, 54, "FAT12   ");
  image[510] = 0x55;
  image[511] = 0xAA;

  std::vector<std::uint16_t> fat = {0xF00 | kMediaDescriptor, 0xFFF};
  std::size_t entry = kRootFirstSector * kSectorSize;
  PutText(image, entry, "HARBOURSIDE");
  image[entry + 11] = 0x08;  // volume label
  entry += 32;
  for (std::size_t d = 0; d < contents.size(); ++d) {
    const Bytes& text = contents[d];
    const auto first = static_cast<std::uint16_t>(fat.size());
    const std::uint32_t clusters = (static_cast<std::uint32_t>(text.size()) + kSectorsPerCluster * kSectorSize - 1) /
                                   (kSectorsPerCluster * kSectorSize);
    for (std::uint32_t c = 0; c < clusters; ++c) {
      fat.push_back(c + 1 == clusters ? kEndOfChain : static_cast<std::uint16_t>(fat.size() + 1));
    }
    const std::uint32_t firstSector = kDataFirstSector + (first - kFirstCluster) * kSectorsPerCluster;
    std::copy(text.begin(), text.end(), image.begin() + firstSector * kSectorSize);
    PutText(image, entry, kDocuments[d].dosName);
    image[entry + 11] = 0x20;  // archive
    Put16(image, entry + 22, kDocuments[d].time);
    Put16(image, entry + 24, kDocuments[d].date);
    Put16(image, entry + 26, first);
    Put32(image, entry + 28, static_cast<std::uint32_t>(text.size()));
    entry += 32;
    placed.push_back({&kDocuments[d], firstSector, static_cast<std::uint32_t>(text.size())});
  }
  for (std::uint32_t copy = 0; copy < kFatCopies; ++copy) {
    const std::size_t base = (kFatFirstSector + copy * kFatSectors) * kSectorSize;
    for (std::size_t n = 0; n < fat.size(); ++n) {
      const std::size_t at = base + n * 3 / 2;
      if (n % 2 == 0) {
        image[at] = static_cast<std::uint8_t>(fat[n]);
        image[at + 1] = static_cast<std::uint8_t>((image[at + 1] & 0xF0) | (fat[n] >> 8));
      } else {
        image[at] = static_cast<std::uint8_t>((image[at] & 0x0F) | ((fat[n] & 0x0F) << 4));
        image[at + 1] = static_cast<std::uint8_t>(fat[n] >> 4);
      }
    }
  }
  return image;
}

// ---------------------------------------------------------------------------
// The damage: which sectors of each document ImageDisk could not read
// cleanly, counted from the document's first sector.

enum class Damage { kCrcError, kUnavailable };

struct DamagedSector {
  std::size_t document;
  std::uint32_t sectorOfDocument;
  Damage damage;
};

const DamagedSector kDamage[] = {
    {0, 4, Damage::kCrcError},     // the Constitution's Article I, Sections 2-3
    {0, 5, Damage::kCrcError},     // and the sector after it
    {1, 2, Damage::kCrcError},     // the middle of the Declaration
    {2, 3, Damage::kCrcError},     // the garden log in April
    {2, 6, Damage::kUnavailable},  // and in June
};

// How a CRC-error read garbles a sector: a few bytes with a bit or two
// flipped, where the medium is worn.
void Garble(Bytes& sector, FixedRandom& random) {
  const auto bytes = 2 + random.Below(4);
  for (std::uint32_t i = 0; i < bytes; ++i) {
    const auto at = random.Below(kSectorSize);
    const auto bit = random.Below(8);
    const auto second = random.Below(8);
    sector[at] = static_cast<std::uint8_t>(sector[at] ^ (1u << bit) ^ (random.Below(2) != 0 ? 1u << second : 0u));
  }
}

std::string Describe(std::uint32_t sector) {
  char s[96];
  std::snprintf(s, sizeof s, "%4u (cylinder %2u head %u sector id %u)", sector, sector / (kSectorsPerTrack * kHeads),
                sector / kSectorsPerTrack % kHeads, sector % kSectorsPerTrack + 1);
  return s;
}

int Run(const std::string& textsDir, const std::string& imdPath, const std::string& originalPath) {
  std::vector<Bytes> contents;
  for (const Document& doc : kDocuments) {
    contents.push_back(DosText(doc.source, ReadInputText(textsDir + "/" + doc.source)));
  }
  std::vector<Placed> placed;
  const Bytes original = FormatDisk(contents, placed);

  std::printf("documents (sector = (cylinder * 2 + head) * 9 + sector id - 1):\n");
  for (const Placed& p : placed) {
    std::printf("  %-12s sectors %u-%u\n", p.doc->source, p.firstSector, p.firstSector + (p.bytes - 1) / kSectorSize);
  }

  DiskToWrite disk;
  for (std::uint32_t c = 0; c < kCylinders; ++c) {
    for (std::uint32_t h = 0; h < kHeads; ++h) {
      TrackToWrite track;
      track.cylinder = static_cast<std::uint8_t>(c);
      track.head = static_cast<std::uint8_t>(h);
      for (std::uint8_t id : kInterleave) {
        const std::uint32_t n = (c * kHeads + h) * kSectorsPerTrack + (id - 1u);
        SectorToWrite s;
        s.id = id;
        s.data.assign(original.begin() + n * kSectorSize, original.begin() + (n + 1) * kSectorSize);
        track.sectors.push_back(s);
      }
      disk.push_back(track);
    }
  }

  FixedRandom random(0x1998'0314'1940'12ull);
  std::printf("damaged sectors:\n");
  for (const DamagedSector& d : kDamage) {
    const std::uint32_t n = placed[d.document].firstSector + d.sectorOfDocument;
    TrackToWrite& track = disk[n / kSectorsPerTrack];
    SectorToWrite& s = *std::find_if(track.sectors.begin(), track.sectors.end(),
                                     [&](const SectorToWrite& t) { return t.id == n % kSectorsPerTrack + 1; });
    if (d.damage == Damage::kCrcError) {
      s.status = SectorStatus::kCrcError;
      Garble(s.data, random);
    } else {
      s.status = SectorStatus::kNoData;
    }
    std::printf("  %s %s\n", Describe(n).c_str(), d.damage == Damage::kCrcError ? "data error" : "unavailable");
  }

  WriteOutputFile(imdPath, WriteImd(disk, kComment, kArchiveDate));
  if (!originalPath.empty()) WriteOutputFile(originalPath, original);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make-damaged-imd TEXTS_DIR OUT.imd [OUT-ORIGINAL.img]\n");
    return 1;
  }
  try {
    return Run(argv[1], argv[2], argc == 4 ? argv[3] : "");
  } catch (const GeneratorFailure& e) {
    std::fprintf(stderr, "make-damaged-imd: %s\n", e.what());
    return 2;
  }
}
