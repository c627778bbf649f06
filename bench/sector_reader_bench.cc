// A whole 1.44 MB disk read sector by sector through ReadSectors, as the scan
// worker reads it: from an in-memory disk (the cost of the call path alone)
// and from an image file.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "floppy/sector_reader.h"
#include "media/drive_a.h"
#include "testing/fake_sector_source.h"
#include "testing/stamped_image.h"

namespace {

void ReadWholeDisk(benchmark::State& state) {
  HANDLE device = OpenVwin32();
  std::array<BYTE, 512> buffer{};
  for (auto _ : state) {
    int failed = 0;
    for (WORD head = 0; head < 2; ++head) {
      for (WORD cylinder = 0; cylinder < 80; ++cylinder) {
        for (WORD sector = 0; sector < 18; ++sector) {
          if (!ReadSectors(device, buffer.data(), cylinder, head, sector, 1)) ++failed;
        }
      }
    }
    benchmark::DoNotOptimize(failed);
  }
  CloseHandle(device);
  state.SetItemsProcessed(state.iterations() * SectorCount(kHighDensity1440));
  state.SetBytesProcessed(state.iterations() * SectorCount(kHighDensity1440) * 512);
}

void BM_ReadDiskFromMemory(benchmark::State& state) {
  auto disk = std::make_shared<FakeSectorSource>();
  disk->InstallAsDriveA();
  ReadWholeDisk(state);
  FakeSectorSource::UninstallDriveA();
}
BENCHMARK(BM_ReadDiskFromMemory)->Unit(benchmark::kMillisecond);

void BM_ReadDiskFromImageFile(benchmark::State& state) {
  ScopedTempDir dir;
  const std::string image = dir / "disk.img";
  WriteWholeFile(image, StampedImage(ByteCount(kHighDensity1440)));
  ConfigureDriveA(DriveAImage(image));
  ReadWholeDisk(state);
  ConfigureDriveA(DriveAConfig{});
}
BENCHMARK(BM_ReadDiskFromImageFile)->Unit(benchmark::kMillisecond);

}  // namespace
