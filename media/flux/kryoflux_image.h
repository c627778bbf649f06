// A KryoFlux stream set: a folder of stream files named <prefix>NN.S.raw,
// NN the cylinder and S the head, one file a track.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/flux/flux_image.h"
#include "media/flux/kryoflux_stream.h"

class KryoFluxImage final : public FluxImage {
 public:
  // Reads the bytes of one stream file; false when it cannot be read.
  using FileReader = std::function<bool(const std::string& path, std::vector<std::uint8_t>& bytes)>;

  // Opens the stream set at `path`: the folder, or any one stream file in
  // it. Every stream file is checked. Null when there is none, or one is
  // truncated or corrupt; then `error` says why in one line naming the
  // file. Tracks whose stream holds no whole revolution, or whose transfer
  // the board reported as failed, go to `warning`.
  static std::unique_ptr<KryoFluxImage> Open(const std::string& path, std::string* error, std::string* warning);

  // The same over the files `files` ((cylinder, head) to path), read with
  // `reader` (tests and fuzzers hand in memory).
  static std::unique_ptr<KryoFluxImage> OpenFiles(std::map<std::pair<std::uint16_t, std::uint16_t>, std::string> files,
                                                  FileReader reader, std::string* error, std::string* warning);

  std::uint16_t Cylinders() const override { return cylinders_; }
  std::uint16_t Heads() const override { return heads_; }
  int Revolutions(std::uint16_t cylinder, std::uint16_t head) const override;
  bool ReadRevolution(std::uint16_t cylinder, std::uint16_t head, int revolution, double followNs,
                      TrackRevolution& out) override;

 private:
  struct Track {
    std::string path;
    int revolutions = 0;
  };

  KryoFluxImage() = default;
  bool Load(std::uint16_t cylinder, std::uint16_t head);

  FileReader reader_;
  std::map<std::pair<std::uint16_t, std::uint16_t>, Track> tracks_;
  std::uint16_t cylinders_ = 0;
  std::uint16_t heads_ = 1;
  // The last stream parsed: a scan reads a track's sectors together.
  std::pair<int, int> loaded_{-1, -1};
  KryoFluxStream stream_;
  std::vector<std::uint8_t> bytes_;
};

// True when `name` (a file name without its folder) is a stream file's:
// <prefix>NN.S.raw, any case. Sets `prefix`, `cylinder` and `head`.
bool ParseKryoFluxName(const std::string& name, std::string* prefix, std::uint16_t* cylinder, std::uint16_t* head);
