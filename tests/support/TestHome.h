// Test fixture pieces: a fresh installation folder per test, the host globals
// pointing into it, a virtual clock and log capture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Log.h"

namespace verdan_test {

// Creates "<tmp>/verdan-test-XXXXXX/" and removes it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }  // ends in '/'

 private:
  std::string path_;
};

// Points __main_home__, the registry and the log at a fresh folder, logs on as
// `account`, switches the loop to the virtual clock and captures the log.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Home() const { return home_->path(); }
  void WriteHomeFile(const std::string& relative, const std::string& content);
  std::string ReadHomeFile(const std::string& relative) const;
  // Lines captured so far.
  std::vector<TavChartLog::Line> Lines() const { return TavChartLog::CapturedLines(); }
  bool HasLine(const std::string& text) const;
  bool HasLineContaining(const std::string& text) const;

  std::unique_ptr<TempDir> home_;
  std::string account_ = "analyst01";
};

}  // namespace verdan_test

namespace Quillon {
namespace Services {
class SampleServices;
}
}  // namespace Quillon

namespace verdan_test {

// HostFixture plus the sample services, started once for the test suite on a
// free loopback port.
class ServicesFixture : public HostFixture {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static Quillon::Services::SampleServices* services_;
};

}  // namespace verdan_test
