// The endpoints' paths: every registered endpoint answers its own paths alone, and
// the services refuse to start when one would be shadowed by another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/Router.h"
#include "support/ChildProgram.h"
#include "support/Programs.h"

namespace {

using Quillon::Services::Endpoint;
using Quillon::Services::ShadowedEndpointPath;

std::vector<Endpoint> Endpoints(const std::vector<std::string>& paths) {
  std::vector<Endpoint> out;
  for (const auto& p : paths) {
    Endpoint e;
    e.path = p;
    out.push_back(e);
  }
  return out;
}

TEST(EndpointRegistry, ShadowedPaths) {
  struct Case {
    std::vector<std::string> paths;
    std::string shadowed;
  } cases[] = {
      {{"/a", "/b", "/c/*"}, ""},
      {{"/a", "/b", "/a"}, "/a"},
      {{"/c/*", "/c/x"}, "/c/x"},      // the prefix answers first
      {{"/c/x", "/c/*"}, "/c/x"},      // answered by registration order
      {{"/c/*", "/c/d/*"}, "/c/d/*"},  // a narrower prefix under a wider one
      {{"/c/*", "/c/*"}, "/c/*"},
      {{"/c*", "/cd"}, "/cd"},  // the pattern is a plain prefix
      {{"/c/*", "/c"}, ""},     // "/c" is not below "/c/"
      {{}, ""},
  };
  for (const auto& c : cases) {
    std::string all;
    for (const auto& p : c.paths) all += p + " ";
    EXPECT_EQ(ShadowedEndpointPath(Endpoints(c.paths)), c.shadowed) << all;
  }
}

TEST(EndpointRegistry, EveryRegisteredEndpointAnswersItsOwnPaths) {
  EXPECT_EQ(ShadowedEndpointPath(Quillon::Services::RegisteredEndpoints()), "");
}

// A program whose services carry one more registration of an existing path.
TEST(EndpointRegistry, ServicesRefuseToStartOnAShadowedEndpoint) {
  std::string out;
  int status = verdan_test::RunShell("'" + verdan_test::BesideTest("services_with_shadowed_endpoint") + "'", out);
  EXPECT_EQ(status, 3) << out;
  EXPECT_NE(out.find("sample services: more than one endpoint answers /verdan/echo"), std::string::npos) << out;
  EXPECT_NE(out.find("refused to start"), std::string::npos) << out;
}

}  // namespace
