// The recovered-text file takes a scan's output in small writes, down to a
// single byte: these measure a disk's worth of one-byte writes through it
// (its closing sync included) against a system call per byte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/output_file.h"

namespace {

std::string BenchFile() { return "/tmp/scrivlet-bench-output-" + std::to_string(::getpid()); }

void BM_OutputFileOneByteWrites(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::string path = BenchFile();
  for (auto _ : state) {
    CFile file;
    file.Open(path, CFile::modeCreate | CFile::modeWrite);
    for (std::size_t i = 0; i < count; ++i) file.Write("x", 1);
    if (!file.Close()) state.SkipWithError(file.Error().c_str());
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_OutputFileOneByteWrites)->Arg(1474560)->Unit(benchmark::kMillisecond);

// For comparison: one write(2) per byte, as an unbuffered file would do.
void BM_SystemCallPerByte(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const std::string path = BenchFile();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    for (std::size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(::write(fd, "x", 1));
    ::close(fd);
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_SystemCallPerByte)->Arg(1474560)->Unit(benchmark::kMillisecond);

}  // namespace
