// Throughput of the filter a scan picks, reached through the TextFilter
// interface as the worker reaches it, over a whole disk's worth of bytes fed
// sector by sector: the byte filter against the code-page filter, with one
// code page and finding the code pages, on prose with Windows-1252 accents
// and on random bytes. The code-page filter may
// cost at most twice the byte filter as a whole process (bench/
// encoding_vs_bytes.sh); this shows where the time goes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testing/memory_sink.h"
#include "recovery/make_text_filter.h"

namespace {

constexpr std::size_t kSectorBytes = 512;
constexpr int kHeads = 2, kCylinders = 80, kSectorsPerTrack = 18;
constexpr std::size_t kDiskBytes = kHeads * kCylinders * kSectorsPerTrack * kSectorBytes;

// French-looking prose in Windows-1252: words with and without accents,
// commas and full stops, lines broken with CR LF.
std::vector<std::uint8_t> AccentedProse() {
  static const char* const kWords[] = {"le",      "de",         "la",     "\xe9t\xe9", "caf\xe9", "d\xe9j\xe0",
                                       "\xe0",    "tr\xe8s",    "ma\xeetre", "fen\xeatre", "disquette", "secteur",
                                       "r\xe9union", "fran\xe7" "ais", "c\x9cur", "apr\xe8s", "texte",  "lettre"};
  std::mt19937 rng(1987);
  std::vector<std::uint8_t> text;
  std::size_t line = 0;
  while (text.size() < kDiskBytes) {
    std::string word = kWords[rng() % std::size(kWords)];
    if (rng() % 12 == 0) word += rng() % 2 ? "," : ".";
    text.insert(text.end(), word.begin(), word.end());
    line += word.size() + 1;
    if (line > 70) {
      text.push_back('\r');
      text.push_back('\n');
      line = 0;
    } else {
      text.push_back(' ');
    }
  }
  text.resize(kDiskBytes);
  return text;
}

std::vector<std::uint8_t> RandomBytes() {
  std::mt19937 rng(42);
  std::vector<std::uint8_t> bytes(kDiskBytes);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

void BM_Filter(benchmark::State& state) {
  static const std::vector<std::uint8_t> prose = AccentedProse();
  static const std::vector<std::uint8_t> random = RandomBytes();
  const std::vector<std::uint8_t>& disk = state.range(1) == 0 ? prose : random;
  const TextEncoding encoding = state.range(0) == 0   ? TextEncoding::Bytes()
                                : state.range(0) == 1 ? TextEncoding::Page(CodePage::kCp1252)
                                                      : TextEncoding::Auto();
  for (auto _ : state) {
    MemorySink sink;
    sink.bytes.reserve(kDiskBytes * 2);
    const std::unique_ptr<TextFilter> filter = MakeTextFilter(encoding, RecoverySettings{}, sink);
    filter->WriteBanner();
    const std::uint8_t* p = disk.data();
    for (std::uint16_t h = 0; h < kHeads; ++h) {
      for (std::uint16_t c = 0; c < kCylinders; ++c) {
        for (std::uint16_t s = 0; s < kSectorsPerTrack; ++s, p += kSectorBytes) {
          filter->ProcessSector(p, kSectorBytes, h, c, s);
        }
        filter->EndTrack();
      }
    }
    filter->Finish();
    benchmark::DoNotOptimize(sink.bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDiskBytes));
  state.SetLabel(TextEncodingName(encoding) + ", " +
                 (state.range(1) == 0 ? "accented prose" : "random bytes"));
}

BENCHMARK(BM_Filter)->Name("TextFilter")->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
