// FixedRandom: SplitMix64, a small generator whose output is fixed by its
// seed on every platform, for what must be the same from run to run: the
// generated sample disks and flux images, and weak bits in a flux image.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

class FixedRandom {
 public:
  explicit FixedRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top byte of the next draw, and `n` of them.
  std::uint8_t NextByte() { return static_cast<std::uint8_t>(Next() >> 56); }
  std::vector<std::uint8_t> NextBytes(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = NextByte();
    return out;
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform in [0, n).
  std::uint64_t Below(std::uint64_t n) { return n == 0 ? 0 : Next() % n; }
  // Normal with mean 0 and deviation `sigma` (Box-Muller).
  double Normal(double sigma) {
    const double u = 1.0 - Uniform();
    return sigma * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * Uniform());
  }

 private:
  std::uint64_t state_;
};
