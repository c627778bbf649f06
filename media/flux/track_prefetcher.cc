/*
 * Decodes tracks ahead in worker threads that share a job map and a queue with the caller under
 * lock_. Ask records a job and queues its key; Work starts the oldest, decodes it without holding
 * lock_ and stores the result; Take collects it and forgets the job.
 */
#include "media/flux/track_prefetcher.h"

#include <algorithm>

TrackPrefetcher::TrackPrefetcher(FluxImage& image, std::mutex& imageLock, int threads)
    : image_(image), imageLock_(imageLock) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

TrackPrefetcher::~TrackPrefetcher() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // Set under lock_, so no worker can miss the wake-up between testing the flag and going to
    // sleep.
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void TrackPrefetcher::Ask(std::uint16_t cylinder, std::uint16_t head, std::optional<CellLength> cells,
                          std::size_t expectedSectors) {
  if (threads_.empty()) return;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    const Key key{cylinder, head};
    // A repeated request keeps the first one's cells and sector count, even once decoded, until
    // Take removes it.
    if (jobs_.count(key) != 0) return;
    jobs_[key] = Job{cells, expectedSectors, false, std::nullopt};
    queue_.push_back(key);
  }
  wake_.notify_one();
}

bool TrackPrefetcher::Asked(std::uint16_t cylinder, std::uint16_t head) {
  const std::lock_guard<std::mutex> hold(lock_);
  return jobs_.count(Key{cylinder, head}) != 0;
}

std::optional<DecodedRevolution> TrackPrefetcher::Take(std::uint16_t cylinder, std::uint16_t head) {
  std::unique_lock<std::mutex> hold(lock_);
  const Key key{cylinder, head};
  auto it = jobs_.find(key);
  if (it == jobs_.end()) return std::nullopt;
  if (!it->second.started) {
    // A job not started is still in queue_, since Work removes the key and marks the job in one
    // hold of lock_.
    queue_.erase(std::find(queue_.begin(), queue_.end(), key));
    jobs_.erase(it);
    return std::nullopt;
  }
  // Waiting releases lock_, and map iterators survive changes to other keys.
  done_.wait(hold, [&] { return it->second.result.has_value(); });
  std::optional<DecodedRevolution> result = std::move(it->second.result);
  jobs_.erase(it);
  return result;
}

void TrackPrefetcher::Work() {
  RevolutionDecoder decoder;
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const Key key = queue_.front();
    queue_.pop_front();
    Job& job = jobs_[key];  // stays put: only Take erases a started job, after its result
    job.started = true;
    const std::optional<CellLength> cells = job.cells;
    const std::size_t expected = job.expectedSectors;
    hold.unlock();
    DecodedRevolution result = decoder.Decode(image_, imageLock_, key.first, key.second, 0, cells, expected);
    hold.lock();
    job.result = std::move(result);
    // Callers waiting for different tracks share done_, so all are woken to test their own result.
    done_.notify_all();
  }
}
