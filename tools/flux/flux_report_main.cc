// flux-report: how much text a flux image of a damaged disk gives back.
// Reads every sector of FLUX as a scan does (three attempts, attempt k from
// revolution k) and compares it with the raw image ORIGINAL it was made
// from. For the damaged sectors (those no attempt reads cleanly) it counts
// the words recovered, against the original text:
//   - dropped: what a scan that skips them (or a flux tool's converter) gives;
//   - last attempt: the damaged data of the last revolution tried;
//   - vote: --damaged-sectors=keep, the vote across all revolutions;
// and the false repairs: sectors read as good whose bytes are not the
// original ones (there must be none).
//
//   flux-report ORIGINAL FLUX

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/flux/flux_formats.h"
#include "tools/flux/word_recall.h"

namespace {

std::unique_ptr<SectorSource> OpenFlux(const std::string& path, bool keep, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> head(kRecogniseBytes);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  MediaOptions options;
  options.keepDamaged = keep;
  for (const ImageFormat* f : {&kScpFormat, &kHfeFormat, &kKryoFluxFormat}) {
    if (f->recognise(path, head)) return f->open(path, options, error, nullptr);
  }
  *error = "'" + path + "' is not a flux image";
  return nullptr;
}

void Line(const char* what, const WordCount& w) {
  std::printf("  %-14s %6zu of %6zu words (recall %5.1f %%), precision %5.1f %%\n", what, w.matched, w.original,
              100 * w.Recall(), 100 * w.Precision());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: flux-report ORIGINAL FLUX\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto started = std::chrono::steady_clock::now();
  auto plain = OpenFlux(argv[2], false, &error);
  auto kept = plain ? OpenFlux(argv[2], true, &error) : nullptr;
  if (!plain || !kept) {
    std::fprintf(stderr, "flux-report: %s\n", error.c_str());
    return 2;
  }
  const DiskGeometry g = plain->Geometry();
  std::vector<std::uint8_t> buffer(g.BytesPerSector), lastAttempt(g.BytesPerSector);
  int good = 0, damaged = 0, unreadable = 0, votedGood = 0, votedDamaged = 0, falseGood = 0, falseVote = 0;
  WordCount dropped, last, vote;
  for (std::uint16_t h = 0; h < g.Heads; ++h) {
    for (std::uint16_t c = 0; c < g.Cylinders; ++c) {
      for (std::uint16_t s = 0; s < g.SectorsPerTrack; ++s) {
        const std::size_t at = std::size_t{ImageSectorNumber(g, c, h, s)} * g.BytesPerSector;
        if (at + g.BytesPerSector > original.size()) continue;
        const std::span<const std::uint8_t> truth(original.data() + at, g.BytesPerSector);
        bool read = false, anyData = false;
        for (int attempt = 0; attempt < 3 && !read; ++attempt) {
          const SectorStatus status = plain->ReadSector(c, h, s, attempt, buffer.data());
          read = status == SectorStatus::kGood;
          if (status == SectorStatus::kCrcError) {
            anyData = true;
            lastAttempt = buffer;
          }
          if (read && !std::equal(truth.begin(), truth.end(), buffer.begin())) ++falseGood;
        }
        if (read) {
          ++good;
          continue;
        }
        ++(anyData ? damaged : unreadable);
        dropped += CountWords(truth, {});
        const std::span<const std::uint8_t> lastData = anyData ? std::span<const std::uint8_t>(lastAttempt)
                                                               : std::span<const std::uint8_t>();
        last += CountWords(truth, lastData);
        SectorStatus status = SectorStatus::kNoData;
        for (int attempt = 0; attempt < 3 && status != SectorStatus::kGood; ++attempt) {
          status = kept->ReadSector(c, h, s, attempt, buffer.data());
        }
        if (status == SectorStatus::kGood) {
          ++votedGood;
          if (!std::equal(truth.begin(), truth.end(), buffer.begin())) ++falseVote;
        }
        if (status == SectorStatus::kCrcError) ++votedDamaged;
        vote += CountWords(truth, status == SectorStatus::kNoData ? std::span<const std::uint8_t>()
                                                                   : std::span<const std::uint8_t>(buffer));
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%s: %u/%u/%u, %d sectors read cleanly, %d with CRC errors on every attempt, %d with no data\n",
              argv[2], g.Cylinders, g.Heads, g.SectorsPerTrack, good, damaged, unreadable);
  std::printf("the vote made %d of the %d damaged sectors good and kept %d as damaged\n", votedGood,
              damaged + unreadable, votedDamaged);
  std::printf("words in the damaged sectors:\n");
  Line("dropped", dropped);
  Line("last attempt", last);
  Line("vote", vote);
  std::printf("false repairs: %d by the attempts, %d by the vote\n", falseGood, falseVote);
  std::printf("read in %.2f s\n", seconds);
  return falseGood + falseVote == 0 ? 0 : 4;
}
