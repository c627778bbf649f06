// Throughput of the word filter over a whole disk's worth of bytes (2 heads x
// 80 cylinders x 18 sectors x 512 bytes), fed sector by sector as a scan
// does, with the default settings, writing into a real file through a
// buffered sink. Reports bytes of input per second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "recovery/word_filter.h"

namespace {

constexpr std::size_t kSectorBytes = 512;
constexpr int kHeads = 2, kCylinders = 80, kSectorsPerTrack = 18;
constexpr std::size_t kDiskBytes = kHeads * kCylinders * kSectorsPerTrack * kSectorBytes;

// A file written through a 64 KiB buffer with ::write. The file is unlinked
// at once, so nothing is left behind; each pass rewrites it from the start.
class BufferedFileSink : public OutputSink {
 public:
  BufferedFileSink() : buffer_(64 * 1024) {
    char path[] = "/tmp/scrivlet-bench-XXXXXX";
    fd_ = ::mkstemp(path);
    if (fd_ < 0) std::abort();
    ::unlink(path);
  }
  ~BufferedFileSink() override { ::close(fd_); }
  BufferedFileSink(const BufferedFileSink&) = delete;
  BufferedFileSink& operator=(const BufferedFileSink&) = delete;

  void Rewind() {
    Flush();
    if (::lseek(fd_, 0, SEEK_SET) != 0) std::abort();
  }
  void Write(const void* data, std::size_t count) override {
    const auto* p = static_cast<const char*>(data);
    if (count > buffer_.size() - used_) {
      Flush();
      if (count >= buffer_.size()) {
        WriteAll(p, count);
        return;
      }
    }
    std::copy(p, p + count, buffer_.data() + used_);
    used_ += count;
  }
  void Flush() {
    WriteAll(buffer_.data(), used_);
    used_ = 0;
  }

 private:
  void WriteAll(const char* p, std::size_t count) {
    while (count > 0) {
      const ssize_t n = ::write(fd_, p, count);
      if (n <= 0) std::abort();
      p += n;
      count -= static_cast<std::size_t>(n);
    }
  }

  int fd_ = -1;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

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
void FilterDisk(const std::vector<std::uint8_t>& disk, BufferedFileSink& sink) {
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
  BufferedFileSink sink;
  for (auto _ : state) {
    sink.Rewind();
    FilterDisk<kBySector>(disk, sink);
    sink.Flush();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kDiskBytes));
  state.SetLabel(state.range(0) == 0 ? "English text" : "random bytes");
}

BENCHMARK_TEMPLATE(BM_FilterDisk, true)->Name("WordFilter/ProcessSector")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FilterDisk, false)->Name("WordFilter/ProcessByte")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
