// The deterministic sample data set of the sample edition services: everything is a
// function of the seed.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/Securities.h"

namespace Quillon {
namespace Services {

class SampleData {
 public:
  explicit SampleData(unsigned seed);

  unsigned Seed() const { return seed_; }
  // When the data set was made (the services' start): the sample session's clock.
  std::chrono::steady_clock::time_point Created() const { return created_; }
  // The securities universe (Quillon::Host::GenerateSampleSecurities(seed)).
  const std::vector<Host::SecurityRecord>& Securities() const { return securities_; }
  const Host::SecurityRecord* FindSecurity(const std::string& code) const;

  // Deterministic pseudo-random values keyed by text: same seed and key, same value.
  uint64_t Hash(const std::string& key) const;
  double Uniform(const std::string& key, double lo, double hi) const;
  int Int(const std::string& key, int lo, int hi) const;  // inclusive bounds

  // Revision of a named sample file (0 until set). Files served from the data set
  // derive their content from it, so a new revision gives new content and a new
  // md5. A test and admin switch: settable on the const data the endpoints see.
  int FileRevision(const std::string& key) const;
  void SetFileRevision(const std::string& key, int revision) const;

 private:
  unsigned seed_;
  std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
  std::vector<Host::SecurityRecord> securities_;
  std::map<std::string, size_t> byCode_;
  struct Revisions;
  std::shared_ptr<Revisions> revisions_;
};

}  // namespace Services
}  // namespace Quillon
