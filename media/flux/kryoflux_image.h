// A KryoFlux stream set: a folder of stream files named <prefix>NN.S.raw,
// NN the cylinder and S the head, one file a track.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/flux/flux_image.h"
#include "media/flux/kryoflux_stream.h"

// The largest stream file read: a track's stream of 255 revolutions at
// 500 kbit/s is about 30 MB. A larger file is refused before it is read.
inline constexpr std::uint64_t kLargestKryoFluxStream = std::uint64_t{64} << 20;

class KryoFluxImage final : public FluxImage {
 public:
  // Reads the bytes of one stream file. False when it cannot be read, or is
  // larger than kLargestKryoFluxStream; then `why` says so in a few words
  // ("cannot be read", "is too large ...").
  using FileReader =
      std::function<bool(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* why)>;

  // Opens the stream set at `path`: the folder, or any one stream file in
  // it. Every stream file is checked, one at a time. Null when there is
  // none, or one cannot be read, is too large or is corrupt; then `error`
  // says why in one line naming the file. Tracks whose stream was cut short
  // (no StreamEnd block), holds no whole revolution, or whose transfer the
  // board reported as failed go to `warning`, naming the first file of each
  // kind. Memory follows the largest stream file, not the whole set.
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

  FileReader reader_;
  std::map<std::pair<std::uint16_t, std::uint16_t>, Track> tracks_;
  std::uint16_t cylinders_ = 0;
  std::uint16_t heads_ = 1;
  // A stream read and indexed; its revolutions are decoded from its bytes
  // when asked for.
  struct Loaded {
    std::pair<int, int> track{-1, -1};
    KryoFluxStream stream;
    std::vector<std::uint8_t> bytes;
  };
  // The streams last read, the latest first: a scan reads a track's
  // sectors together, and the track after it is decoded meanwhile.
  Loaded* Load(std::uint16_t cylinder, std::uint16_t head);
  std::array<Loaded, 2> loaded_;
  std::vector<std::uint8_t> bytes_;  // while opening
};

// True when `name` (a file name without its folder) is a stream file's:
// <prefix>NN.S.raw, any case. Sets `prefix`, `cylinder` and `head`.
bool ParseKryoFluxName(const std::string& name, std::string* prefix, std::uint16_t* cylinder, std::uint16_t* head);
