// A test suite over one run of the sample services: started (default options, a
// free port) before the suite's first test and stopped after its last, so that the
// suite's tests share its data and its moving session.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "services/SampleMarket.h"
#include "services/SampleServices.h"

namespace verdan_test {

class SampleServicesSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  // The sample market the running services answer from.
  static const Quillon::Services::SampleMarket& Market();
  // POSTs a JSON body to a path of the running services; the reply's JSON (null
  // when it is none).
  static Json::Value PostJson(const std::string& path, const Json::Value& body);

  static Quillon::Services::SampleServices* services_;
};

}  // namespace verdan_test
