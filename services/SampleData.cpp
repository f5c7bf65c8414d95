/*
 * Holds one seed's securities with a code index and turns text keys into repeatable pseudo-random
 * numbers. Uniform and Int both draw from Hash, so any key gives the same number for the same
 * seed. Beside them sits a mutex-guarded map of file revisions that const methods may change.
 */
#include "services/SampleData.h"

#include <mutex>

namespace Quillon {
namespace Services {

// Kept behind a shared_ptr so copies of a SampleData see the same revisions. It has its own mutex
// because the setter is const and may run from several threads.
struct SampleData::Revisions {
  std::mutex mutex;  // guards byKey
  std::map<std::string, int> byKey;
};

SampleData::SampleData(unsigned seed)
    : seed_(seed), securities_(Host::GenerateSampleSecurities(seed)), revisions_(std::make_shared<Revisions>()) {
  // emplace keeps the first index when a code repeats, so FindSecurity returns the earliest record
  // for that code.
  for (size_t i = 0; i < securities_.size(); ++i) byCode_.emplace(securities_[i].code, i);
}

const Host::SecurityRecord* SampleData::FindSecurity(const std::string& code) const {
  auto it = byCode_.find(code);
  return it == byCode_.end() ? nullptr : &securities_[it->second];
}

uint64_t SampleData::Hash(const std::string& key) const {
  // FNV-1a over the seed and the key, then a splitmix64 finaliser.
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](unsigned char c) {
    h ^= c;
    h *= 1099511628211ULL;
  };
  // The seed goes in byte by byte, low byte first, so the value does not depend on the machine's
  // byte order.
  for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>((seed_ >> (8 * i)) & 0xFF));
  for (unsigned char c : key) mix(c);
  h += 0x9E3779B97F4A7C15ULL;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
  return h ^ (h >> 31);
}

double SampleData::Uniform(const std::string& key, double lo, double hi) const {
  // The top 53 bits over 2^53 give u in [0, 1), so the result lies in [lo, hi).
  double u = static_cast<double>(Hash(key) >> 11) / static_cast<double>(1ULL << 53);
  return lo + (hi - lo) * u;
}

int SampleData::Int(const std::string& key, int lo, int hi) const {
  if (hi <= lo) return lo;
  // The span is taken in 64 bits so wide ranges cannot overflow int. Int(k, 1, 6) has span 6 and
  // yields 1..6.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
  return lo + static_cast<int>(Hash(key) % span);
}

int SampleData::FileRevision(const std::string& key) const {
  std::lock_guard<std::mutex> lock(revisions_->mutex);
  auto it = revisions_->byKey.find(key);
  return it == revisions_->byKey.end() ? 0 : it->second;
}

void SampleData::SetFileRevision(const std::string& key, int revision) const {
  std::lock_guard<std::mutex> lock(revisions_->mutex);
  revisions_->byKey[key] = revision;
}

}  // namespace Services
}  // namespace Quillon
