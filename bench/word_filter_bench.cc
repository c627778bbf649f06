// Throughput of the word filter over a whole disk's worth of bytes (2 heads x
// 80 cylinders x 18 sectors x 512 bytes) of English-like text and of random
// bytes, fed in scan order a sector at a time (ProcessSector, as a scan
// does) and a byte at a time (ProcessByte), with the default settings,
// writing into a real file (CFile). Reports bytes of input per second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "recovery/word_filter.h"

namespace {

constexpr std::size_t kSectorBytes = 512;
constexpr int kHeads = 2, kCylinders = 80, kSectorsPerTrack = 18;
constexpr std::size_t kDiskBytes = kHeads * kCylinders * kSectorsPerTrack * kSectorBytes;

// Prose: common words, capitals after full stops, commas, lines of about 70
// characters broken with CR LF.
std::vector<std::uint8_t> EnglishText() {
  static const char* const kWords[] = {
      "the",     "of",    "and",    "to",        "a",        "in",     "is",      "it",      "you",
      "that",    "he",    "was",    "for",       "on",       "are",    "with",    "as",      "his",
      "they",    "be",    "at",     "one",       "have",     "this",   "from",    "or",      "had",
      "by",      "word",  "but",    "what",      "some",     "we",     "can",     "out",     "other",
      "were",    "all",   "there",  "when",      "up",       "use",    "your",    "how",     "said",
      "floppy",  "disk",  "sector", "recovered", "document", "letter", "meeting", "Tuesday", "report",
      "quarter", "1998",  "budget", "don't",     "it's",     "e-mail", "(draft)", "Windows", "information"};
  std::mt19937 rng(1998);
  std::vector<std::uint8_t> text;
  text.reserve(kDiskBytes);
  std::size_t lineLength = 0;
  bool capital = true;
  while (text.size() < kDiskBytes) {
    std::string word = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    if (capital && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 'a' + 'A');
    capital = false;
    const auto r = rng() % 20;
    if (r == 0) {
      word += '.';
      capital = true;
    } else if (r == 1) {
      word += ',';
    }
    text.insert(text.end(), word.begin(), word.end());
    lineLength += word.size() + 1;
    if (lineLength > 70) {
      text.push_back('\r');
      text.push_back('\n');
      lineLength = 0;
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

const std::vector<std::uint8_t>& Input(int which) {
  static const std::vector<std::uint8_t> english = EnglishText();
  static const std::vector<std::uint8_t> random = RandomBytes();
  return which == 0 ? english : random;
}

// One scan's worth of filtering: banner, every sector in scan order, the
// end of each track.
template <bool kBySector>
void FilterDisk(const std::vector<std::uint8_t>& disk, CFile& sink) {
  WordFilter filter(RecoverySettings{}, sink);
  filter.WriteBanner();
  const std::uint8_t* p = disk.data();
  for (std::uint16_t h = 0; h < kHeads; ++h) {
    for (std::uint16_t c = 0; c < kCylinders; ++c) {
      for (std::uint16_t s = 0; s < kSectorsPerTrack; ++s, p += kSectorBytes) {
        if constexpr (kBySector) {
          filter.ProcessSector(p, kSectorBytes, h, c, s);
        } else {
          for (std::size_t i = 0; i < kSectorBytes; ++i) filter.ProcessByte(p[i], h, c, s);
        }
      }
      filter.EndTrack();
    }
  }
  benchmark::DoNotOptimize(filter.BytesRecovered());
}

template <bool kBySector>
void BM_FilterDisk(benchmark::State& state) {
  const std::vector<std::uint8_t>& disk = Input(static_cast<int>(state.range(0)));
  char path[] = "/tmp/scrivlet-bench-XXXXXX";
  ::close(::mkstemp(path));
  CFile file;
  for (auto _ : state) {
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) state.SkipWithError(file.Error().c_str());
    FilterDisk<kBySector>(disk, file);
    // Closing syncs the file to the disk: a cost of the medium, not of the filter.
    state.PauseTiming();
    file.Close();
    state.ResumeTiming();
  }
  ::unlink(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDiskBytes));
  state.SetLabel(state.range(0) == 0 ? "English text" : "random bytes");
}

BENCHMARK_TEMPLATE(BM_FilterDisk, true)->Name("WordFilter/ProcessSector")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FilterDisk, false)->Name("WordFilter/ProcessByte")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
