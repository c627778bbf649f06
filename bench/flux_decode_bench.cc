// The flux decoder alone: separating one revolution into cells, finding the
// sectors in them, and a whole 3-revolution SCP image of a 1.44 MB text
// disk (about 72 MB) opened from its file and read sector by sector as a
// scan reads it; clean, and worn enough that many sectors need the vote.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "media/flux/data_separator.h"
#include "media/flux/flux_formats.h"
#include "media/flux/mfm_track_decoder.h"
#include "testing/flux_test_disk.h"
#include "testing/temp_dir.h"

namespace {

constexpr std::uint16_t kCylinders = 80;

// One revolution of track 0 of a text disk as an SCP image holds it.
struct OneRevolution {
  std::vector<std::uint32_t> flux;
  double tickNs = 25;
};

const OneRevolution& Revolution() {
  static const OneRevolution rev = [] {
    OneRevolution r;
    auto image = OpenScpBytes(RenderScp(TextDisk(), 1, {}, FluxRenderOptions{}));
    TrackRevolution tr;
    image->ReadRevolution(0, 0, 0, 0, tr);
    r.flux = tr.flux;
    r.tickNs = tr.tickNs;
    return r;
  }();
  return rev;
}

void BM_SeparateOneRevolution(benchmark::State& state) {
  const OneRevolution& rev = Revolution();
  const CellLength length = EstimateCellLength(rev.flux, rev.tickNs);
  std::vector<std::uint8_t> cells;
  for (auto _ : state) {
    cells.clear();
    DataSeparator separator(length);
    benchmark::DoNotOptimize(separator.Run(rev.flux, rev.tickNs, rev.flux.size(), cells, 1 << 20));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rev.flux.size()));
}
BENCHMARK(BM_SeparateOneRevolution)->Unit(benchmark::kMicrosecond);

void BM_DecodeOneRevolution(benchmark::State& state) {
  const OneRevolution& rev = Revolution();
  std::vector<std::uint8_t> cells;
  DataSeparator(EstimateCellLength(rev.flux, rev.tickNs)).Run(rev.flux, rev.tickNs, rev.flux.size(), cells, 1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeMfmTrack(cells, cells.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells.size()));
}
BENCHMARK(BM_DecodeOneRevolution)->Unit(benchmark::kMicrosecond);

// A whole disk written to a file once for all iterations.
class DiskFile {
 public:
  explicit DiskFile(double jitterNs) {
    FluxRenderOptions options;
    options.jitterNs = jitterNs;
    WriteWholeFile(path_, RenderScp(TextDisk(), kCylinders, {}, options));
  }
  const std::string& path() const { return path_; }

 private:
  ScopedTempDir dir_;
  std::string path_ = dir_ / "disk.scp";
};

void ReadWholeDisk(benchmark::State& state, const std::string& path, bool keep) {
  MediaOptions options;
  options.keepDamaged = keep;
  std::vector<std::uint8_t> out(512);
  for (auto _ : state) {
    std::string error;
    auto source = OpenScp(path, options, &error, nullptr);
    if (!source) {
      state.SkipWithError(error.c_str());
      return;
    }
    int good = 0;
    const DiskGeometry g = source->Geometry();
    for (std::uint16_t h = 0; h < g.Heads; ++h) {
      for (std::uint16_t c = 0; c < g.Cylinders; ++c) {
        for (std::uint16_t s = 0; s < g.SectorsPerTrack; ++s) {
          for (int attempt = 0; attempt < 3; ++attempt) {
            if (source->ReadSector(c, h, s, attempt, out.data()) == SectorStatus::kGood) {
              ++good;
              break;
            }
          }
        }
      }
    }
    state.counters["good"] = good;
  }
  state.SetItemsProcessed(state.iterations() * 2 * kCylinders * 18);
}

void BM_ReadCleanScpDisk(benchmark::State& state) {
  static const DiskFile file(40);
  ReadWholeDisk(state, file.path(), false);
}
BENCHMARK(BM_ReadCleanScpDisk)->Unit(benchmark::kMillisecond);

void BM_ReadWornScpDiskVoting(benchmark::State& state) {
  static const DiskFile file(130);
  ReadWholeDisk(state, file.path(), true);
}
BENCHMARK(BM_ReadWornScpDiskVoting)->Unit(benchmark::kMillisecond);

}  // namespace
