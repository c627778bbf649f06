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
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp1252.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kTotalSectors = 2880;
constexpr std::uint32_t kSectorsPerTrack = 18;
constexpr std::uint32_t kHeads = 2;
constexpr std::uint32_t kFatFirstSector = 1;
constexpr std::uint32_t kFatSectors = 9;
constexpr std::uint32_t kFatCopies = 2;
constexpr std::uint32_t kRootFirstSector = kFatFirstSector + kFatCopies * kFatSectors;  // 19
constexpr std::uint32_t kRootEntries = 224;
constexpr std::uint32_t kRootSectors = kRootEntries * 32 / kSectorSize;  // 14
constexpr std::uint32_t kDataFirstSector = kRootFirstSector + kRootSectors;  // 33
constexpr std::uint16_t kFirstCluster = 2;
constexpr std::uint16_t kLastCluster =
    static_cast<std::uint16_t>(kFirstCluster + (kTotalSectors - kDataFirstSector) - 1);  // 2848
constexpr std::uint16_t kEndOfChain = 0xFFF;
constexpr std::uint8_t kMediaDescriptor = 0xF0;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// SplitMix64: a tiny generator whose output is fixed by its seed on every
// platform (unlike the standard distributions).
class FixedRandom {
 public:
  explicit FixedRandom(std::uint64_t seed) : state_(seed) {}
  std::uint8_t NextByte() { return static_cast<std::uint8_t>(Next() >> 56); }
  Bytes NextBytes(std::size_t n) {
    Bytes out(n);
    for (auto& b : out) b = NextByte();
    return out;
  }

 private:
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutText(Bytes& b, std::size_t at, const std::string& s) {
  std::copy(s.begin(), s.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

struct DosStamp {
  int year, month, day, hour, minute;
  std::uint16_t Date() const {
    return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  }
  std::uint16_t Time() const { return static_cast<std::uint16_t>((hour << 11) | (minute << 5)); }
};

// An 8.3 name as the 11 bytes of a directory entry ("LETTER.TXT" ->
// "LETTER  TXT").
std::string DirectoryName(const std::string& name) {
  auto dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) throw Failure("not an 8.3 name: " + name);
  base.resize(8, ' ');
  ext.resize(3, ' ');
  return base + ext;
}

// A formatted 1.44 MB FAT12 floppy on which files can be created, appended
// to and deleted; clusters are handed out first-free, as DOS does, so a file
// that grows after another was deleted ends up in pieces.
class FatFloppy {
 public:
  FatFloppy() : image_(kTotalSectors * kSectorSize, 0), fat_(kLastCluster + 1, 0) {
    fat_[0] = 0xF00 | kMediaDescriptor;
    fat_[1] = 0xFFF;
    WriteBootSector();
    Entry label;
    label.name = "HARBOURSIDE";
    label.attributes = 0x08;
    label.stamp = {1995, 10, 20, 18, 2};
    entries_.push_back(label);
  }

  void Create(const std::string& name, const Bytes& content, DosStamp stamp) {
    Entry e;
    e.name = DirectoryName(name);
    e.attributes = 0x20;  // archive
    e.stamp = stamp;
    entries_.push_back(e);
    Append(name, content, stamp);
  }

  void Append(const std::string& name, const Bytes& content, DosStamp stamp) {
    Entry& e = Find(name);
    std::vector<std::uint16_t> chain = Chain(e);
    for (std::uint8_t byte : content) {
      std::uint32_t offset = e.size % kSectorSize;
      if (offset == 0) {
        std::uint16_t c = AllocateCluster();
        if (chain.empty()) {
          e.firstCluster = c;
        } else {
          fat_[chain.back()] = c;
        }
        chain.push_back(c);
      }
      image_[SectorOfCluster(chain.back()) * kSectorSize + offset] = byte;
      ++e.size;
    }
    e.stamp = stamp;
  }

  // Deletes as DOS does: the entry's first byte becomes 0xE5 and its chain is
  // freed; the data stays in the clusters until they are reused.
  void Remove(const std::string& name) {
    Entry& e = Find(name);
    for (std::uint16_t c : Chain(e)) fat_[c] = 0;
    e.deleted = true;
  }

  // The clusters of a file in file order.
  std::vector<std::uint16_t> Clusters(const std::string& name) { return Chain(Find(name)); }

  static std::uint32_t SectorOfCluster(std::uint16_t cluster) {
    return kDataFirstSector + (cluster - kFirstCluster);
  }

  // The image with both FAT copies and the root directory written out.
  Bytes Image() const {
    Bytes out = image_;
    for (std::uint32_t copy = 0; copy < kFatCopies; ++copy) {
      std::size_t base = (kFatFirstSector + copy * kFatSectors) * kSectorSize;
      for (std::size_t n = 0; n < fat_.size(); ++n) {
        std::size_t at = base + n * 3 / 2;
        if (n % 2 == 0) {
          out[at] = static_cast<std::uint8_t>(fat_[n]);
          out[at + 1] = static_cast<std::uint8_t>((out[at + 1] & 0xF0) | (fat_[n] >> 8));
        } else {
          out[at] = static_cast<std::uint8_t>((out[at] & 0x0F) | ((fat_[n] & 0x0F) << 4));
          out[at + 1] = static_cast<std::uint8_t>(fat_[n] >> 4);
        }
      }
    }
    std::size_t at = kRootFirstSector * kSectorSize;
    for (const Entry& e : entries_) {
      PutText(out, at, e.name);
      if (e.deleted) out[at] = 0xE5;
      out[at + 11] = e.attributes;
      Put16(out, at + 22, e.stamp.Time());
      Put16(out, at + 24, e.stamp.Date());
      Put16(out, at + 26, e.firstCluster);
      Put32(out, at + 28, e.size);
      at += 32;
    }
    return out;
  }

 private:
  struct Entry {
    std::string name;
    std::uint8_t attributes = 0;
    DosStamp stamp{};
    std::uint16_t firstCluster = 0;
    std::uint32_t size = 0;
    bool deleted = false;
  };

  Entry& Find(const std::string& name) {
    std::string wanted = DirectoryName(name);
    for (Entry& e : entries_) {
      if (!e.deleted && e.name == wanted) return e;
    }
    throw Failure("no such file on the disk: " + name);
  }

  std::vector<std::uint16_t> Chain(const Entry& e) const {
    std::vector<std::uint16_t> chain;
    for (std::uint16_t c = e.firstCluster; c >= kFirstCluster && c <= kLastCluster; c = fat_[c]) {
      chain.push_back(c);
    }
    return chain;
  }

  std::uint16_t AllocateCluster() {
    for (std::uint16_t c = kFirstCluster; c <= kLastCluster; ++c) {
      if (fat_[c] == 0) {
        fat_[c] = kEndOfChain;
        return c;
      }
    }
    throw Failure("the disk is full");
  }

  void WriteBootSector() {
    Bytes& b = image_;
    b[0] = 0xEB;  // jmp short to the loader below the parameter block
    b[1] = 0x3C;
    b[2] = 0x90;
    PutText(b, 3, "MSDOS5.0");
    Put16(b, 11, kSectorSize);
    b[13] = 1;                                 // sectors per cluster
    Put16(b, 14, kFatFirstSector);             // reserved sectors
    b[16] = kFatCopies;
    Put16(b, 17, kRootEntries);
    Put16(b, 19, kTotalSectors);
    b[21] = kMediaDescriptor;
    Put16(b, 22, kFatSectors);
    Put16(b, 24, kSectorsPerTrack);
    Put16(b, 26, kHeads);
    Put32(b, 28, 0);                           // hidden sectors
    Put32(b, 32, 0);                           // large sector count
    b[36] = 0x00;                              // BIOS drive number
    b[38] = 0x29;                              // extended boot signature
    Put32(b, 39, 0x1995'1020);                 // volume serial number
    PutText(b, 43, "HARBOURSIDE");
    PutText(b, 54, "FAT12   ");
    // A loader that prints the message below, waits for a key and asks the
    // BIOS to boot again (real mode, loaded at 0000:7C00).
    const std::uint8_t loader[] = {
        0x31, 0xC0,        // 3E: xor ax,ax
        0x8E, 0xD8,        // 40: mov ds,ax
        0xBE, 0x5A, 0x7C,  // 42: mov si,7C5Ah (the message)
        0xFC,              // 45: cld
        0xAC,              // 46: lodsb
        0x08, 0xC0,        // 47: or al,al
        0x74, 0x09,        // 49: jz 54h
        0xB4, 0x0E,        // 4B: mov ah,0Eh (teletype output)
        0xBB, 0x07, 0x00,  // 4D: mov bx,0007h
        0xCD, 0x10,        // 50: int 10h
        0xEB, 0xF2,        // 52: jmp 46h
        0x30, 0xE4,        // 54: xor ah,ah
        0xCD, 0x16,        // 56: int 16h (wait for a key)
        0xCD, 0x19,        // 58: int 19h (reboot)
    };
    std::copy(std::begin(loader), std::end(loader), b.begin() + 0x3E);
    PutText(b, 0x5A,
            std::string("\r\nThis disk holds no operating system.\r\n"
                        "Take it out and press a key to start again.\r\n") +
                '\0');
    b[510] = 0x55;
    b[511] = 0xAA;
  }

  Bytes image_;
  std::vector<std::uint16_t> fat_;
  std::vector<Entry> entries_;
};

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
    throw Failure(where + ": not UTF-8");
  }
  char32_t cp = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    std::uint8_t next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) throw Failure(where + ": not UTF-8");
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
    if (cp == '\r') throw Failure(where + ": line ends must be LF in the source");
    if (cp == '\n') {
      if (doc.lineEnds == LineEnds::kCrLf) out.push_back('\r');
      out.push_back('\n');
    } else if (cp < 0x80) {
      out.push_back(static_cast<std::uint8_t>(cp));
    } else if (doc.charset == Charset::kAscii) {
      throw Failure(where + ": a character outside ASCII in an ASCII document");
    } else {
      std::string byte;
      if (!UnicodeToCp1252(std::u32string(1, cp), byte)) throw Failure(where + ": a character outside Windows-1252");
      out.push_back(static_cast<std::uint8_t>(byte[0]));
    }
  }
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw Failure("cannot read " + path);
  return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw Failure("cannot write " + path);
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
  for (std::uint32_t n = kFatFirstSector; n < kDataFirstSector; ++n) {
    bool sprayed = n < kFatFirstSector + kFatSectors || (n >= kRootFirstSector && n < kRootFirstSector + 5);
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
  std::uint32_t track = sector / kSectorsPerTrack;
  char s[64];
  std::snprintf(s, sizeof s, "%4u (head %u cylinder %2u sector %2u)", sector, track % kHeads,
                track / kHeads, sector % kSectorsPerTrack);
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
    bytes[doc.dosName] = DiskBytes(doc, ReadFile(textsDir + "/" + doc.source));
  }
  // The garden log was written in March and the later entries appended in
  // June, after a deleted archive had freed the clusters at the start of the
  // disk; so its second half lies before its first.
  const Bytes& log = bytes["LOGBOOK.TXT"];
  const std::string mark = "Sat 5 April";
  auto split = std::search(log.begin(), log.end(), mark.begin(), mark.end());
  if (split == log.end()) throw Failure("logbook.txt: no entry \"" + mark + "\"");
  Bytes logMarch(log.begin(), split);
  Bytes logJune(split, log.end());

  FixedRandom archiveBytes(0x1995'1020'7A1Cull);
  Bytes archive = archiveBytes.NextBytes(48 * kSectorSize);
  PutText(archive, 0, std::string("PK\x03\x04", 4));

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
  WriteFile(imagePath, std::string(image.begin(), image.end()));
  WriteFile(mapPath, Mapfile());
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
  } catch (const Failure& e) {
    std::fprintf(stderr, "make-sample-disk: %s\n", e.what());
    return 2;
  }
}
