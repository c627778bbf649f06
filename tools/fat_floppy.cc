/*
 * Builds a FAT12 floppy image in memory. The constructor writes the boot sector and a volume
 * label; Create, Append and Remove then work on file bytes in image_, one unpacked value per
 * cluster in fat_, and directory records in entries_. Image() packs the last two into a copy of
 * image_, so the disk can go on changing after a snapshot is taken. Bad names, unknown files and a
 * full disk throw std::runtime_error.
 */
#include "tools/fat_floppy.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "tools/generator_io.h"

namespace {

using Bytes = FatFloppy::Bytes;

// An 8.3 name as the 11 bytes of a directory entry ("LETTER.TXT" ->
// "LETTER  TXT").
std::string DirectoryName(const std::string& name) {
  auto dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // Checked before the padding below, because resize would silently cut a longer name.
  if (base.empty() || base.size() > 8 || ext.size() > 3) throw std::runtime_error("not an 8.3 name: " + name);
  base.resize(8, ' ');
  ext.resize(3, ' ');
  return base + ext;
}

}  // namespace

FatFloppy::FatFloppy() : image_(kTotalSectors * kSectorSize, 0), fat_(kLastCluster + 1, 0) {
  fat_[0] = 0xF00 | kMediaDescriptor;
  fat_[1] = 0xFFF;
  WriteBootSector();
  Entry label;
  label.name = "HARBOURSIDE";
  label.attributes = 0x08;
  label.stamp = {1995, 10, 20, 18, 2};
  entries_.push_back(label);
}

void FatFloppy::Create(const std::string& name, const Bytes& content, DosStamp stamp) {
  Entry e;
  e.name = DirectoryName(name);
  e.attributes = 0x20;  // archive
  e.stamp = stamp;
  entries_.push_back(e);
  Append(name, content, stamp);
}

void FatFloppy::Append(const std::string& name, const Bytes& content, DosStamp stamp) {
  Entry& e = entries_[IndexOf(name)];
  std::vector<std::uint16_t> chain = Chain(e);
  for (std::uint8_t byte : content) {
    // Offset 0 means the file is empty or its last sector is full, so a new cluster is needed.
    // With 512-byte sectors, a 600-byte file goes on at offset 88 of its second cluster and takes
    // a third at size 1024.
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

void FatFloppy::Remove(const std::string& name) {
  Entry& e = entries_[IndexOf(name)];
  // Chain has collected the whole list before the first link is cleared. The data, first cluster
  // and size stay as they were, so the content remains on the disk until the clusters are used
  // again.
  for (std::uint16_t c : Chain(e)) fat_[c] = 0;
  e.deleted = true;
}

Bytes FatFloppy::Image() const {
  Bytes out = image_;
  for (std::uint32_t copy = 0; copy < kFatCopies; ++copy) {
    std::size_t base = (kFatFirstSector + copy * kFatSectors) * kSectorSize;
    for (std::size_t n = 0; n < fat_.size(); ++n) {
      // Two 12-bit entries share three bytes, so each write keeps the neighbour's half of the
      // middle byte. Entries 2 = 0x003 and 3 = 0xFFF start at bytes 3 and 4 and give 03 F0 FF.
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
    // Done after the name is written, so a deleted entry loses only its first character and still
    // takes up its slot.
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

std::vector<std::uint16_t> FatFloppy::Clusters(const std::string& name) const {
  return Chain(entries_[IndexOf(name)]);
}

std::size_t FatFloppy::IndexOf(const std::string& name) const {
  const std::string wanted = DirectoryName(name);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Deleted entries are passed over, so a removed name can be created again and gets a new
    // entry.
    if (!entries_[i].deleted && entries_[i].name == wanted) return i;
  }
  throw std::runtime_error("no such file on the disk: " + name);
}

std::vector<std::uint16_t> FatFloppy::Chain(const Entry& e) const {
  std::vector<std::uint16_t> chain;
  // Ends at the first value outside the data clusters, so a file without a first cluster gives an
  // empty chain.
  for (std::uint16_t c = e.firstCluster; c >= kFirstCluster && c <= kLastCluster; c = fat_[c]) {
    chain.push_back(c);
  }
  return chain;
}

std::uint16_t FatFloppy::AllocateCluster() {
  for (std::uint16_t c = kFirstCluster; c <= kLastCluster; ++c) {
    if (fat_[c] == 0) {
      // Marked at once, so the next call cannot hand out the same cluster and a new tail already
      // ends its chain. The lowest free cluster wins, so files appended to in turn become
      // interleaved.
      fat_[c] = kEndOfChain;
      return c;
    }
  }
  throw std::runtime_error("the disk is full");
}

void FatFloppy::WriteBootSector() {
  Bytes& b = image_;
  // The jump counts from the byte after it: 2 + 0x3C = 0x3E, where the loader is copied.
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
  // The loader's 28 bytes end at 0x5A, and it reads the message from 7C00h + 5Ah, so changing its
  // length means moving both. The closing zero is what stops its print loop.
  PutText(b, 0x5A,
          std::string("\r\nThis disk holds no operating system.\r\n"
                      "Take it out and press a key to start again.\r\n") +
              '\0');
  b[510] = 0x55;
  b[511] = 0xAA;
}

