// Shared pieces of the frame menu tests: a host fixture with the sample services
// on loopback as the API base.
#pragma once

#include <memory>
#include <string>

#include "frame/FrameMenu.h"
#include "services/SampleServices.h"
#include "support/TestHome.h"

namespace verdan_test {

class FrameMenuFixture : public HostFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string WorkspaceDir() const { return Home() + "syswsp/" + account_ + "/"; }
  // GET requests of workspace files the services answered since the last call.
  std::vector<std::string> TakeFileRequests();
  // Republishes one workspace file on the server through the admin switch.
  void Republish(const std::string& key, int revision);
  // The file key of a workspace file URL.
  static std::string KeyOf(const std::string& url);

  std::unique_ptr<Quillon::Services::SampleServices> services_;
};

}  // namespace verdan_test
