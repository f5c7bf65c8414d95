#include "support/SampleServicesSuite.h"

namespace verdan_test {

Quillon::Services::SampleServices* SampleServicesSuite::services_ = nullptr;

void SampleServicesSuite::SetUpTestSuite() {
  services_ = new Quillon::Services::SampleServices();
  ASSERT_TRUE(services_->Start({}));
}

void SampleServicesSuite::TearDownTestSuite() {
  delete services_;
  services_ = nullptr;
}

const Quillon::Services::SampleMarket& SampleServicesSuite::Market() {
  return Quillon::Services::SampleMarket::For(services_->Data());
}

}  // namespace verdan_test
