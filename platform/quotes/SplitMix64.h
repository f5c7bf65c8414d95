// The reference host's own pseudo-random sequence (SplitMix64), integer arithmetic
// only: the same seed gives the same numbers on every compiler and library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Quillon {
namespace Host {

class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) { return (uint32_t)(((Next() >> 32) * (uint64_t)n) >> 32); }
  // Uniform in [lo, hi].
  int Range(int lo, int hi) { return lo + (int)Below((uint32_t)(hi - lo + 1)); }
  bool Percent(int p) { return (int)Below(100) < p; }
  template <size_t N>
  const char* Pick(const char* const (&items)[N]) {
    return items[Below((uint32_t)N)];
  }

 private:
  uint64_t state_;
};

}  // namespace Host
}  // namespace Quillon
