/*
 * Starts one SampleServices on the heap for the whole suite and deletes it afterwards. Market and
 * PostJson reach the running instance through the shared static pointer.
 */
#include "support/SampleServicesSuite.h"

#include <cpprest/http_client.h>

#include "host/JsonText.h"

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

Json::Value SampleServicesSuite::PostJson(const std::string& path, const Json::Value& body) {
  web::http::client::http_client client(services_->BaseUrl());
  auto rs =
      client.request(web::http::methods::POST, path, Quillon::JsonText::CompactAscii(body), "application/json").get();
  Json::Value v;
  // The parse result is not checked, so a reply that is not JSON yields a null value.
  Json::Reader().parse(rs.extract_utf8string(true).get(), v);
  return v;
}

}  // namespace verdan_test
