/*
 * Starts each frame menu test with the sample services running and their base URL set as the
 * static API base override, and undoes both on teardown. TakeFileRequests and Republish both clear
 * the services' access log, so each call to TakeFileRequests sees only traffic since the previous
 * clear. KeyOf returns the text after the workspace file prefix, or an empty string when the
 * prefix is absent.
 */
#include "FrameMenuTestSupport.h"

#include "net/NetRequest.h"
#include "services/endpoints/MenuCatalog.h"

namespace verdan_test {

namespace V = Quillon::ORB::VERDAN;

void FrameMenuFixture::SetUp() {
  HostFixture::SetUp();
  services_ = std::make_unique<Quillon::Services::SampleServices>();
  ASSERT_TRUE(services_->Start({}));
  V::FrameMenu::SetApiBaseOverride(services_->BaseUrl());
}

void FrameMenuFixture::TearDown() {
  V::FrameMenu::SetApiBaseOverride("");
  services_.reset();
  HostFixture::TearDown();
}

std::vector<std::string> FrameMenuFixture::TakeFileRequests() {
  std::vector<std::string> out;
  const std::string prefix = Quillon::Services::kWorkspaceFilePrefix;
  for (const auto& r : services_->AccessLog())
    if (r.method == "GET" && r.path.compare(0, prefix.size(), prefix) == 0) out.push_back(r.path.substr(prefix.size()));
  services_->ClearAccessLog();
  return out;
}

void FrameMenuFixture::Republish(const std::string& key, int revision) {
  V::Net::Request r;
  r.tag = "[FrameMenuTest::Republish]";
  r.baseUrl = services_->BaseUrl();
  r.path = "/__verdan/menu/revision";
  r.body["key"] = key;
  r.body["revision"] = revision;
  // Starts at -1, so a request that never reaches onJson fails the assertion; the reply must echo
  // the revision asked for.
  int answered = -1;
  r.onJson = [&answered](const Json::Value& v) { answered = v["revision"].asInt(); };
  V::Net::SendAndWait(r);
  ASSERT_EQ(answered, revision);
  services_->ClearAccessLog();
}

std::string FrameMenuFixture::KeyOf(const std::string& url) {
  const std::string prefix = Quillon::Services::kWorkspaceFilePrefix;
  size_t at = url.find(prefix);
  return at == std::string::npos ? std::string() : url.substr(at + prefix.size());
}

}  // namespace verdan_test
