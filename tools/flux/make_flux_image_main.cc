// make-flux-image: renders a raw PC disk image (360 KB, 720 KB, 1.2 MB or
// 1.44 MB) as the flux a drive reads from it, with controlled damage, into
// a SuperCard Pro image, an HxC image or a folder of KryoFlux stream files.
//
//   make-flux-image [OPTION]... IMAGE OUT
//
//   --format=scp|hfe|hfe3|kryoflux  what to write (default scp); for
//                                   kryoflux OUT is a folder
//   --revolutions=N                 revolutions a track (default 3)
//   --cylinders=FIRST-LAST          only these cylinders (default all)
//   --jitter=NS                     timing jitter, standard deviation (40)
//   --drift=PERCENT                 largest speed error (3)
//   --flipped=N --weak=N --bad=N --missing=N
//                                   sectors damaged in each way, chosen at
//                                   random among those rendered
//   --damage-list=FILE              writes "cylinder head record kind" lines
//   --seed=N                        every random choice follows from it (1)
//
// The same arguments give the same bytes on every run.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/flux/flux_disk.h"
#include "tools/flux/flux_writers.h"

namespace {

bool Value(const std::string& arg, const char* name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (arg.rfind(prefix, 0) != 0) return false;
  value = arg.substr(prefix.size());
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: make-flux-image [--format=scp|hfe|hfe3|kryoflux] [--revolutions=N] [--cylinders=A-B]\n"
               "       [--jitter=NS] [--drift=PERCENT] [--flipped=N] [--weak=N] [--bad=N] [--missing=N]\n"
               "       [--damage-list=FILE] [--seed=N] IMAGE OUT\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string format = "scp", damageList;
  FluxRenderOptions options;
  DamageCounts counts;
  long first = 0, last = -1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string v;
    if (Value(arg, "--format", v)) {
      format = v;
    } else if (Value(arg, "--revolutions", v)) {
      options.revolutions = std::atoi(v.c_str());
    } else if (Value(arg, "--cylinders", v)) {
      if (std::sscanf(v.c_str(), "%ld-%ld", &first, &last) != 2) return Usage();
    } else if (Value(arg, "--jitter", v)) {
      options.jitterNs = std::atof(v.c_str());
    } else if (Value(arg, "--drift", v)) {
      options.drift = std::atof(v.c_str()) / 100;
    } else if (Value(arg, "--flipped", v)) {
      counts.flipped = std::atoi(v.c_str());
    } else if (Value(arg, "--weak", v)) {
      counts.weak = std::atoi(v.c_str());
    } else if (Value(arg, "--bad", v)) {
      counts.bad = std::atoi(v.c_str());
    } else if (Value(arg, "--missing", v)) {
      counts.missing = std::atoi(v.c_str());
    } else if (Value(arg, "--damage-list", v)) {
      damageList = v;
    } else if (Value(arg, "--seed", v)) {
      options.seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2 || options.revolutions < 1 || options.revolutions > 16 ||
      (format != "scp" && format != "hfe" && format != "hfe3" && format != "kryoflux")) {
    return Usage();
  }
  std::ifstream in(files[0], std::ios::binary);
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto layout = LayoutForImageSize(image.size());
  if (!in || !layout) {
    std::fprintf(stderr, "make-flux-image: '%s' is not a raw 360 KB, 720 KB, 1.2 MB or 1.44 MB image\n",
                 files[0].c_str());
    return 2;
  }
  if (last < 0 || last >= layout->cylinders) last = layout->cylinders - 1;
  if (first < 0 || first > last) return Usage();
  const auto from = static_cast<std::uint16_t>(first), to = static_cast<std::uint16_t>(last);

  FixedRandom random(options.seed);
  const DamageMap damage =
      PlanDamage(SectorsOf(*layout, from, to), counts, options.revolutions, std::size_t{128} << layout->track.sizeCode,
                 random);
  if (!damageList.empty()) {
    std::ofstream list(damageList);
    for (const auto& [key, d] : damage) {
      list << std::get<0>(key) << ' ' << std::get<1>(key) << ' ' << int{std::get<2>(key)} << ' '
           << DamageName(d.kind) << '\n';
    }
  }

  ScpWriter scp(options.revolutions);
  HfeWriter hfe(format == "hfe3" ? 3 : 1, layout->cellNs);
  const std::string& out = files[1];
  if (format == "kryoflux") std::filesystem::create_directories(out);
  bool ok = true;
  RenderDisk(image, *layout, from, to, damage, options,
             [&](std::uint16_t c, std::uint16_t h, const RenderedTrack& track) {
               if (format == "scp") {
                 scp.AddTrack(c, h, track);
               } else if (format == "kryoflux") {
                 ok = WriteBytes(out + "/" + KryoFluxFileName(c, h), KryoFluxStreamBytes(track)) && ok;
               } else {
                 hfe.AddTrack(c, h, track);
               }
             });
  if (format == "scp") ok = WriteBytes(out, scp.Bytes());
  if (format == "hfe" || format == "hfe3") ok = WriteBytes(out, hfe.Bytes());
  if (!ok) {
    std::fprintf(stderr, "make-flux-image: cannot write '%s'\n", out.c_str());
    return 3;
  }
  return 0;
}
