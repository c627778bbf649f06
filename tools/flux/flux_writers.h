// Writers for the three flux image formats the generator makes: SuperCard
// Pro (.scp), HxC (.hfe, version 1 or 3) and KryoFlux stream files.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/flux/flux_renderer.h"

// Builds an SCP image track by track (any order) and writes it at Finish.
class ScpWriter {
 public:
  explicit ScpWriter(int revolutions) : revolutions_(revolutions) {}
  void AddTrack(std::uint16_t cylinder, std::uint16_t head, const RenderedTrack& track);
  // The whole image. `singleSided` marks it as holding head 0 only.
  std::vector<std::uint8_t> Bytes(bool singleSided = false) const;

 private:
  int revolutions_;
  std::map<int, std::vector<std::uint8_t>> tracks_;  // by track number, header and flux
};

// Builds an HFE image from each track's revolution-0 cells; version 3
// writes the cells of weak bytes as random opcodes.
class HfeWriter {
 public:
  HfeWriter(int version, double cellNs) : version_(version), cellNs_(cellNs) {}
  void AddTrack(std::uint16_t cylinder, std::uint16_t head, const RenderedTrack& track);
  std::vector<std::uint8_t> Bytes() const;

 private:
  int version_;
  double cellNs_;
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> sides_;  // (cylinder, head): file bytes
};

// A KryoFlux stream file of one track, as the board sends it: hardware
// information, a part revolution before the first index, the revolutions
// with an index block at each, a little after the last, then the end.
std::vector<std::uint8_t> KryoFluxStreamBytes(const RenderedTrack& track);

// The name of a track's stream file in a set: trackNN.S.raw.
std::string KryoFluxFileName(std::uint16_t cylinder, std::uint16_t head);

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
