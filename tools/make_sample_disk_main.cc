// make-sample-disk: builds the bundled sample disk, a 1.44 MB FAT12 floppy
// image holding a few documents, then damages it the way a dying disk does:
// both FATs and the root directory are overwritten, and a GNU ddrescue
// mapfile beside the image marks the sectors the rescue could not read.
//
//   make-sample-disk TEXTS_DIR OUT.img OUT.map
//
// The output depends on nothing but the documents in TEXTS_DIR: no clock, and
// every "random" byte comes from a fixed-seed generator, so two runs give
// identical files.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/fixed_random.h"
#include "platform/cp1252.h"
#include "tools/fat_floppy.h"
#include "tools/generator_io.h"

namespace {

using Bytes = FatFloppy::Bytes;

constexpr std::uint32_t kSectorSize = FatFloppy::kSectorSize;
constexpr std::uint32_t kTotalSectors = FatFloppy::kTotalSectors;

// ---------------------------------------------------------------------------
// The documents.

enum class LineEnds { kLf, kCrLf };
enum class Charset { kAscii, kWindows1252 };

struct Document {
  const char* source;  // file in TEXTS_DIR, UTF-8 with LF line ends
  const char* dosName;
  LineEnds lineEnds;
  Charset charset;
};

const Document kDocuments[] = {
    {"letter.txt", "LETTER.TXT", LineEnds::kCrLf, Charset::kWindows1252},
    {"gettysburg.txt", "GETTYSBG.TXT", LineEnds::kCrLf, Charset::kWindows1252},
    {"minutes.txt", "MINUTES.TXT", LineEnds::kCrLf, Charset::kWindows1252},
    {"contacts.bas", "CONTACTS.BAS", LineEnds::kCrLf, Charset::kAscii},
    {"constitution.txt", "CONSTITU.TXT", LineEnds::kLf, Charset::kAscii},
    {"logbook.txt", "LOGBOOK.TXT", LineEnds::kLf, Charset::kAscii},
    {"declaration.txt", "DECLARAT.TXT", LineEnds::kCrLf, Charset::kAscii},
};

// Decodes one UTF-8 sequence starting at text[i], advancing i.
char32_t DecodeUtf8(const std::string& text, std::size_t& i, const std::string& where) {
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  std::uint8_t lead = byte(i);
  int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
            : (lead & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
    throw GeneratorFailure(where + ": not UTF-8");
  }
  char32_t cp = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    std::uint8_t next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) throw GeneratorFailure(where + ": not UTF-8");
    cp = (cp << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// The bytes a document has on the disk: its characters in the document's
// character set, with the document's line ends.
Bytes DiskBytes(const Document& doc, const std::string& text) {
  const std::string where = doc.source;
  Bytes out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = DecodeUtf8(text, i, where);
    if (cp == '\r') throw GeneratorFailure(where + ": line ends must be LF in the source");
    if (cp == '\n') {
      if (doc.lineEnds == LineEnds::kCrLf) out.push_back('\r');
      out.push_back('\n');
    } else if (cp < 0x80) {
      out.push_back(static_cast<std::uint8_t>(cp));
    } else if (doc.charset == Charset::kAscii) {
      throw GeneratorFailure(where + ": a character outside ASCII in an ASCII document");
    } else {
      std::string byte;
      if (!UnicodeToCp1252(std::u32string(1, cp), byte)) {
        throw GeneratorFailure(where + ": a character outside Windows-1252");
      }
      out.push_back(static_cast<std::uint8_t>(byte[0]));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The damage.

// Sectors the rescue could not read, as absolute sector numbers
// ((cylinder * 2 + head) * 18 + sector in track), in ascending order: a few
// scattered ones (one in the wiped FAT, one in the garden log, three in
// empty space) and a run of four at the end of a track, in the middle of the
// BASIC program. A scan gives up on the rest of a track at a bad sector, so
// those inside the documents sit near the ends of their tracks.
const std::uint32_t kBadSectors[] = {7, 104, 105, 106, 107, 125, 611, 1377, 2296};

bool IsBad(std::uint32_t sector) {
  return std::find(std::begin(kBadSectors), std::end(kBadSectors), sector) != std::end(kBadSectors);
}

// Wipes the file system: garbage over the first FAT copy and the first few
// sectors of the root directory, zeros over the second copy and the rest of
// the directory. Sectors the rescue could not read hold zeros, as in an
// image ddrescue wrote afresh.
void Damage(Bytes& image) {
  FixedRandom garbage(0x5C1A'B1E7'0D15'CA11ull);
  auto sector = [&](std::uint32_t n) { return image.begin() + n * kSectorSize; };
  for (std::uint32_t n = FatFloppy::kFatFirstSector; n < FatFloppy::kDataFirstSector; ++n) {
    bool sprayed = n < FatFloppy::kFatFirstSector + FatFloppy::kFatSectors ||
                   (n >= FatFloppy::kRootFirstSector && n < FatFloppy::kRootFirstSector + 5);
    if (sprayed) {
      Bytes noise = garbage.NextBytes(kSectorSize);
      std::copy(noise.begin(), noise.end(), sector(n));
    } else {
      std::fill(sector(n), sector(n + 1), std::uint8_t{0});
    }
  }
  for (std::uint32_t n : kBadSectors) std::fill(sector(n), sector(n + 1), std::uint8_t{0});
}

// The GNU ddrescue mapfile of the rescue: one line per run of sectors with
// the same status, '+' read, '-' bad.
std::string Mapfile() {
  std::string out =
      "# Mapfile. Created by make-sample-disk\n"
      "# current_pos  current_status  current_pass\n"
      "0x00000000     +               1\n"
      "#      pos        size  status\n";
  char line[64];
  std::uint32_t start = 0;
  for (std::uint32_t n = 1; n <= kTotalSectors; ++n) {
    if (n == kTotalSectors || IsBad(n) != IsBad(start)) {
      std::snprintf(line, sizeof line, "0x%08X  0x%08X  %c\n", start * kSectorSize,
                    (n - start) * kSectorSize, IsBad(start) ? '-' : '+');
      out += line;
      start = n;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------

std::string Describe(std::uint32_t sector) {
  std::uint32_t track = sector / FatFloppy::kSectorsPerTrack;
  char s[64];
  std::snprintf(s, sizeof s, "%4u (head %u cylinder %2u sector %2u)", sector, track % FatFloppy::kHeads,
                track / FatFloppy::kHeads, sector % FatFloppy::kSectorsPerTrack);
  return s;
}

// Prints where each file's clusters lie, as runs of consecutive sectors in
// file order.
void PrintLayout(FatFloppy& disk, const std::string& name) {
  std::printf("%-12s", name.c_str());
  std::vector<std::uint16_t> clusters = disk.Clusters(name);
  for (std::size_t i = 0; i < clusters.size();) {
    std::size_t j = i;
    while (j + 1 < clusters.size() && clusters[j + 1] == clusters[j] + 1) ++j;
    std::printf("  sectors %u-%u", FatFloppy::SectorOfCluster(clusters[i]),
                FatFloppy::SectorOfCluster(clusters[j]));
    i = j + 1;
  }
  std::printf("\n");
}

int Run(const std::string& textsDir, const std::string& imagePath, const std::string& mapPath) {
  std::map<std::string, Bytes> bytes;
  for (const Document& doc : kDocuments) {
    bytes[doc.dosName] = DiskBytes(doc, ReadInputText(textsDir + "/" + doc.source));
  }
  // The garden log was written in March and the later entries appended in
  // June, after a deleted archive had freed the clusters at the start of the
  // disk; so its second half lies before its first.
  const Bytes& log = bytes["LOGBOOK.TXT"];
  const std::string mark = "Sat 5 April";
  auto split = std::search(log.begin(), log.end(), mark.begin(), mark.end());
  if (split == log.end()) throw GeneratorFailure("logbook.txt: no entry \"" + mark + "\"");
  Bytes logMarch(log.begin(), split);
  Bytes logJune(split, log.end());

  FixedRandom archiveBytes(0x1995'1020'7A1Cull);
  Bytes archive = archiveBytes.NextBytes(48 * kSectorSize);
  std::copy_n("PK\x03\x04", 4, archive.begin());  // a zip archive's signature

  FatFloppy disk;
  disk.Create("TRANSFER.ZIP", archive, {1995, 10, 20, 18, 5});
  disk.Create("LETTER.TXT", bytes["LETTER.TXT"], {1995, 11, 2, 21, 40});
  disk.Create("GETTYSBG.TXT", bytes["GETTYSBG.TXT"], {1995, 11, 19, 10, 12});
  disk.Create("MINUTES.TXT", bytes["MINUTES.TXT"], {1996, 3, 17, 16, 30});
  disk.Create("CONTACTS.BAS", bytes["CONTACTS.BAS"], {1996, 4, 2, 20, 55});
  disk.Create("CONSTITU.TXT", bytes["CONSTITU.TXT"], {1996, 9, 17, 9, 0});
  disk.Create("LOGBOOK.TXT", logMarch, {1997, 3, 23, 19, 15});
  disk.Remove("TRANSFER.ZIP");
  disk.Append("LOGBOOK.TXT", logJune, {1997, 6, 22, 21, 5});
  disk.Create("DECLARAT.TXT", bytes["DECLARAT.TXT"], {1997, 7, 4, 11, 20});

  std::printf("files (sector = (cylinder * 2 + head) * 18 + sector in track):\n");
  for (const char* name : {"LETTER.TXT", "GETTYSBG.TXT", "MINUTES.TXT", "CONTACTS.BAS",
                           "CONSTITU.TXT", "LOGBOOK.TXT", "DECLARAT.TXT"}) {
    PrintLayout(disk, name);
  }
  std::printf("bad sectors:\n");
  for (std::uint32_t n : kBadSectors) std::printf("  %s\n", Describe(n).c_str());

  Bytes image = disk.Image();
  Damage(image);
  WriteOutputFile(imagePath, image);
  const std::string map = Mapfile();
  WriteOutputFile(mapPath, std::vector<std::uint8_t>(map.begin(), map.end()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-sample-disk TEXTS_DIR OUT.img OUT.map\n");
    return 1;
  }
  try {
    return Run(argv[1], argv[2], argv[3]);
  } catch (const std::runtime_error& e) {
    std::fprintf(stderr, "make-sample-disk: %s\n", e.what());
    return 2;
  }
}
