// TrackPrefetcher: decodes the first revolution of the tracks a scan will
// read next in other threads, each with its own RevolutionDecoder, while
// the scan reads the track before them. The scan takes each track's
// revolution when it gets there, so what it reads, and in what order, is
// the same as without it; only the waiting is shorter.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "media/flux/revolution_decoder.h"

class TrackPrefetcher {
 public:
  // `threads` threads (none: nothing is decoded ahead) decoding tracks of
  // `image`, read under `imageLock`. Both must outlive the prefetcher.
  TrackPrefetcher(FluxImage& image, std::mutex& imageLock, int threads);
  ~TrackPrefetcher();  // abandons what is not started, and waits for what is
  TrackPrefetcher(const TrackPrefetcher&) = delete;
  TrackPrefetcher& operator=(const TrackPrefetcher&) = delete;

  int Threads() const { return static_cast<int>(threads_.size()); }

  // Asks for revolution 0 of track (cylinder, head), decoded as
  // RevolutionDecoder::Decode would with `cells` and `expectedSectors`.
  // Nothing when it is asked for already.
  void Ask(std::uint16_t cylinder, std::uint16_t head, std::optional<CellLength> cells, std::size_t expectedSectors);
  bool Asked(std::uint16_t cylinder, std::uint16_t head);

  // The revolution asked for, waiting for it if a thread is decoding it.
  // Nothing when it was not asked for or no thread has begun it (then it
  // is no longer asked for, and the caller decodes it).
  std::optional<DecodedRevolution> Take(std::uint16_t cylinder, std::uint16_t head);

 private:
  using Key = std::pair<std::uint16_t, std::uint16_t>;
  struct Job {
    std::optional<CellLength> cells;
    std::size_t expectedSectors = 0;
    bool started = false;
    std::optional<DecodedRevolution> result;
  };

  void Work();

  FluxImage& image_;
  std::mutex& imageLock_;
  std::mutex lock_;  // guards what follows
  std::condition_variable wake_, done_;
  std::map<Key, Job> jobs_;
  std::deque<Key> queue_;  // asked for and not started, oldest first
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
