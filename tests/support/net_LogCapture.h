// Log capture for network tests: RAII around TavChartLog::StartCapture/StopCapture.
#pragma once

#include <string>
#include <vector>

#include "host/Log.h"

namespace Quillon {
namespace Testing {

// The constructor starts a capture and the destructor stops it. Each query rereads the captured
// lines, so it also sees lines logged after an earlier call.
class NetLogCapture {
 public:
  NetLogCapture() { TavChartLog::StartCapture(); }
  ~NetLogCapture() {
    if (!stopped_) TavChartLog::StopCapture();
  }
  // Lines so far (capture stays active).
  std::vector<TavChartLog::Line> Lines() const { return TavChartLog::CapturedLines(); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& l : Lines()) out.push_back(l.text);
    return out;
  }
  int Count(const std::string& exact) const {
    int n = 0;
    // Whole-line equality; the bool adds 0 or 1 for each line.
    for (const auto& l : Lines()) n += l.text == exact;
    return n;
  }
  int CountContaining(const std::string& part) const {
    int n = 0;
    for (const auto& l : Lines()) n += l.text.find(part) != std::string::npos;
    return n;
  }
  bool Has(const std::string& exact) const { return Count(exact) > 0; }
  // The first line starting with prefix ("" when none).
  std::string StartingWith(const std::string& prefix) const {
    // compare(0, n, prefix) == 0 is a prefix test. Lines shorter than the prefix do not match, and
    // an empty prefix matches the first line.
    for (const auto& l : Lines())
      if (l.text.compare(0, prefix.size(), prefix) == 0) return l.text;
    return std::string();
  }
  std::string Dump() const {
    std::string s;
    // Each line appears as two spaces, its numeric level in brackets, then its text, for use in
    // failure messages.
    for (const auto& l : Lines()) s += "  [" + std::to_string((int)l.level) + "] " + l.text + "\n";
    return s;
  }

 private:
  bool stopped_ = false;
};

}  // namespace Testing
}  // namespace Quillon
