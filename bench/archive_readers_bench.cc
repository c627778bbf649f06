// Opening a 1.44 MB sector archive and reading every sector as a scan does
// (head 0 cylinders 0-79, then head 1), against reading the raw image it
// was made from: ImageDisk, TeleDisk with normal and advanced compression,
// and CopyQM files of the bundled text disk, written to a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "media/archive/cqm_reader.h"
#include "media/archive/cqm_writer.h"
#include "media/archive/imd_reader.h"
#include "media/archive/imd_writer.h"
#include "media/archive/td0_reader.h"
#include "media/archive/td0_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The writers, the readers and the byte counts all use this one geometry: 80 cylinders, 2 heads
// and 18 sectors of 512 bytes, 2,880 sectors in all.
constexpr DiskGeometry kDisk = kHighDensity1440;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  Bytes bytes(static_cast<std::size_t>(in.tellg()));
  // Finding the size left the position at the end; without going back the read would get nothing.
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before a reader opens the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The text disk and its archives, made once.
struct Files {
  std::string dir;
  std::string raw, imd, td0, td0Advanced, cqm;

  Files() {
    // The process id keeps two benchmark runs at the same time out of each other's folder.
    dir = (std::filesystem::temp_directory_path() / ("scrivlet-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    // Used where it lies and not copied into dir, so the destructor's removal does not touch the
    // sample.
    raw = std::string(SCRIVLET_SOURCE_DIR) + "/samples/damaged-disk.img";
    const Bytes image = ReadAll(raw);
    DiskToWrite disk;
    for (std::uint8_t c = 0; c < kDisk.Cylinders; ++c) {
      for (std::uint8_t h = 0; h < kDisk.Heads; ++h) {
        TrackToWrite track{c, h, {}};
        for (std::uint8_t id = 1; id <= kDisk.SectorsPerTrack; ++id) {
          // Sector ids count from 1 but ImageSectorNumber takes an index from 0, hence id - 1. The
          // result times 512 is the byte offset: sector number 3 starts at byte 1,536.
          const auto at = static_cast<std::ptrdiff_t>(ImageSectorNumber(kDisk, c, h, id - 1u) * kDisk.BytesPerSector);
          SectorToWrite s;
          s.id = id;
          s.data.assign(image.begin() + at, image.begin() + at + kDisk.BytesPerSector);
          track.sectors.push_back(s);
        }
        disk.push_back(track);
      }
    }
    imd = dir + "/disk.imd";
    WriteAll(imd, WriteImd(disk, ""));
    td0 = dir + "/disk.td0";
    WriteAll(td0, WriteTd0(disk));
    td0Advanced = dir + "/advanced.td0";
    // The same disk is written twice, so the two TeleDisk files differ only in this option.
    Td0WriteOptions advanced;
    advanced.advancedCompression = true;
    WriteAll(td0Advanced, WriteTd0(disk, advanced));
    cqm = dir + "/disk.cqm";
    // Takes the flat image, unlike the other two writers, which take the disk as tracks.
    WriteAll(cqm, WriteCqm(image, CqmLayout{}));
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

// Built on the first call and shared by all benchmarks; the folder is removed when the static
// object is destroyed at normal program exit.
const Files& TheFiles() {
  static const Files files;
  return files;
}

using Opener = std::unique_ptr<SectorSource> (*)(const std::string&, const MediaOptions&, std::string*, std::string*);

// Each iteration opens the archive anew, so the time covers opening and decoding as well as the
// sector reads.
void OpenAndReadAll(benchmark::State& state, Opener open, const std::string& path) {
  std::vector<std::uint8_t> sector(kDisk.BytesPerSector);
  for (auto _ : state) {
    std::string error;
    auto source = open(path, {}, &error, nullptr);
    if (!source) {
      // Reports the benchmark as failed with the reader's message; the loop must then be left at
      // once.
      state.SkipWithError(error.c_str());
      return;
    }
    int good = 0;
    // Head outermost, in the order a scan reads, though the archives were written cylinder by
    // cylinder.
    for (std::uint16_t h = 0; h < kDisk.Heads; ++h) {
      for (std::uint16_t c = 0; c < kDisk.Cylinders; ++c) {
        for (std::uint16_t s = 0; s < kDisk.SectorsPerTrack; ++s) {
          // Adds 1 for a good sector and 0 otherwise, so a damaged sector does not stop the pass.
          good += source->ReadSector(c, h, s, 0, sector.data()) == SectorStatus::kGood;
        }
      }
    }
    // Gives the count a use, so that the compiler cannot discard the work behind it.
    benchmark::DoNotOptimize(good);
  }
  // 1,474,560 bytes of disk per iteration, not the archive's file size, so throughput compares
  // directly across formats.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ByteCount(kDisk)));
}

// The raw image: the file read whole and each sector copied out.
void BM_RawImage(benchmark::State& state) {
  std::vector<std::uint8_t> sector(kDisk.BytesPerSector);
  for (auto _ : state) {
    // Read again in every iteration, to match the archive benchmarks, which reopen their file each
    // time.
    const Bytes image = ReadAll(TheFiles().raw);
    for (std::uint16_t h = 0; h < kDisk.Heads; ++h) {
      for (std::uint16_t c = 0; c < kDisk.Cylinders; ++c) {
        for (std::uint16_t s = 0; s < kDisk.SectorsPerTrack; ++s) {
          std::memcpy(sector.data(), image.data() + ImageSectorNumber(kDisk, c, h, s) * kDisk.BytesPerSector,
                      sector.size());
        }
      }
    }
    benchmark::DoNotOptimize(sector.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ByteCount(kDisk)));
}

// The path argument is evaluated before the timed loop starts, so making the files is not counted
// here.
void BM_ImageDisk(benchmark::State& state) { OpenAndReadAll(state, &OpenImd, TheFiles().imd); }
void BM_TeleDisk(benchmark::State& state) { OpenAndReadAll(state, &OpenTd0, TheFiles().td0); }
void BM_TeleDiskAdvancedCompression(benchmark::State& state) {
  OpenAndReadAll(state, &OpenTd0, TheFiles().td0Advanced);
}
void BM_CopyQm(benchmark::State& state) { OpenAndReadAll(state, &OpenCqm, TheFiles().cqm); }

BENCHMARK(BM_RawImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeleDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeleDiskAdvancedCompression)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyQm)->Unit(benchmark::kMillisecond);

}  // namespace
