// The flux decoder against timing jitter: a 1.44 MB text disk rendered
// with Gaussian jitter of deviation SIGMA (clipped at 3.5 SIGMA) and a
// speed drift, then read sector by sector as a scan reads it. Prints a
// table of the sectors read good (of 2,880) from one revolution, from three
// (each attempt its share), and from three with the vote; and how many
// were read good with wrong bytes, which must be none (each is named on
// standard error). Then, for the jitters that have goals, whether each is
// met; the exit status is 1 when one is not, or a sector was read good
// with wrong bytes.
//   flux-jitter-sweep [--drift=PERCENT[,PERCENT...]] [SIGMA...]
// A decoder that knew the clock exactly would read every sector up to
// SIGMA = 143 ns (half a cell, 500 ns, over 3.5).
#include <cstdio>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "testing/flux_test_disk.h"

namespace {

constexpr std::uint16_t kCylinders = 80;
constexpr int kSectors = kCylinders * 2 * 18;
constexpr double kClip = 3.5;

// What the decoder is to read, by jitter: the share of sectors read good
// from one revolution, or from three (each attempt its own).
struct Goal {
  double sigma;
  int revolutions;
  double percent;
};
constexpr Goal kGoals[] = {{120, 1, 99.5}, {135, 1, 95}, {135, 3, 99.5}};

struct Count {
  int good = 0;
  int wrong = 0;  // read good with bytes other than the disk's
};

Count ReadDisk(const std::vector<std::uint8_t>& disk, const std::vector<std::uint8_t>& scp, bool keep) {
  Count count;
  auto source = FluxSectorSource::Open(OpenScpBytes(scp), "disk.scp", keep, nullptr);
  if (!source) return count;
  std::vector<std::uint8_t> out(512);
  for (std::uint16_t h = 0; h < 2; ++h) {
    for (std::uint16_t c = 0; c < kCylinders; ++c) {
      for (std::uint16_t s = 0; s < 18; ++s) {
        for (int a = 0; a < kReadAttempts; ++a) {
          if (source->ReadSector(c, h, s, a, out.data()) != SectorStatus::kGood) continue;
          const auto at = static_cast<std::ptrdiff_t>(((std::size_t{c} * 2 + h) * 18 + s) * 512);
          if (std::equal(out.begin(), out.end(), disk.begin() + at)) {
            ++count.good;
          } else {
            ++count.wrong;
            std::fprintf(stderr, "good with wrong bytes: cylinder %d head %d sector %d attempt %d%s\n", c, h, s, a,
                         keep ? " (voting)" : "");
          }
          break;
        }
      }
    }
  }
  return count;
}

struct Row {
  double sigma, drift;
  Count one, three, voted;
};

Row Measure(const std::vector<std::uint8_t>& disk, double sigma, double drift) {
  Row row{sigma, drift, {}, {}, {}};
  FluxRenderOptions options;
  options.jitterNs = sigma;
  options.jitterClip = kClip;
  options.drift = drift;
  options.revolutions = 1;
  row.one = ReadDisk(disk, RenderScp(disk, kCylinders, {}, options), false);
  options.revolutions = 3;
  const std::vector<std::uint8_t> three = RenderScp(disk, kCylinders, {}, options);
  row.three = ReadDisk(disk, three, false);
  row.voted = ReadDisk(disk, three, true);
  return row;
}

std::vector<double> Numbers(const std::string& list) {
  std::vector<double> out;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) out.push_back(std::atof(item.c_str()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> sigmas, drifts{1};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--drift=", 0) == 0) {
      drifts = Numbers(arg.substr(8));
    } else {
      sigmas.push_back(std::atof(arg.c_str()));
    }
  }
  if (sigmas.empty()) sigmas = {90, 105, 120, 130, 135, 140, 143, 150};
  const std::vector<std::uint8_t> disk = TextDisk();
  std::vector<std::future<Row>> rows;
  for (double drift : drifts) {
    for (double sigma : sigmas) rows.push_back(std::async(std::launch::async, Measure, disk, sigma, drift / 100));
  }
  std::printf("| sigma | drift | 1 revolution | 3 revolutions | 3, voted | good with wrong bytes |\n");
  std::printf("|---|---|---|---|---|---|\n");
  std::vector<Row> measured;
  for (auto& future : rows) {
    const Row& r = measured.emplace_back(future.get());
    std::printf("| %.0f ns | %.0f %% | %d | %d | %d | %d |\n", r.sigma, r.drift * 100, r.one.good, r.three.good,
                r.voted.good, r.one.wrong + r.three.wrong + r.voted.wrong);
  }
  bool met = true;
  std::printf("\n");
  for (const Row& r : measured) {
    for (const Goal& g : kGoals) {
      if (r.sigma != g.sigma) continue;
      const int good = g.revolutions == 1 ? r.one.good : r.three.good;
      const double share = 100.0 * good / kSectors;
      met = met && share >= g.percent;
      std::printf("%.0f ns, %.0f %% drift, %d revolution%s: %.1f %% good (goal %.1f %%): %s\n", r.sigma,
                  r.drift * 100, g.revolutions, g.revolutions == 1 ? "" : "s", share, g.percent,
                  share >= g.percent ? "met" : "NOT MET");
    }
    met = met && r.one.wrong + r.three.wrong + r.voted.wrong == 0;
  }
  std::printf("%s\n", met ? "every goal met, no sector good with wrong bytes" : "a goal NOT MET");
  return met ? 0 : 1;
}
