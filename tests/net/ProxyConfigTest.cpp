// LoadCpprestClientConfig: the proxy rules and their log lines.
#include <gtest/gtest.h>

#include "host/SysKit.h"
#include "net/NetRequest.h"
#include "support/net_LogCapture.h"

using Quillon::ORB::VERDAN::LoadCpprestClientConfig;
namespace NetT = Quillon::ORB::VERDAN::Net::Testing;

namespace {

// Holds one case's proxy globals, the exact log lines expected and the DescribeProxy result.
struct ProxyCase {
  const char* name;
  const char* server;
  int port;
  const char* user;
  const char* password;
  std::vector<std::string> lines;  // exact log lines, in order
  std::string proxy;               // DescribeProxy() afterwards
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class ProxyConfigTest : public ::testing::TestWithParam<ProxyCase> {
 protected:
  // Each case starts from the default client config. TearDown also clears the proxy globals, which
  // other suites share.
  void SetUp() override { NetT::ResetClientConfig(); }
  void TearDown() override {
    __proxy_server__.clear();
    __proxy_port__ = 0;
    __proxy_username__.clear();
    __proxy_password__.clear();
    NetT::ResetClientConfig();
  }
};

TEST_P(ProxyConfigTest, AppliesTheRules) {
  const ProxyCase& c = GetParam();
  __proxy_server__ = c.server;
  __proxy_port__ = c.port;
  __proxy_username__ = c.user;
  __proxy_password__ = c.password;
  Quillon::Testing::NetLogCapture capture;
  LoadCpprestClientConfig();
  EXPECT_EQ(capture.Texts(), c.lines) << capture.Dump();
  EXPECT_EQ(NetT::DescribeProxy(), c.proxy);
}

const ProxyCase kCases[] = {
    {"NoServer", "", 8080, "", "", {}, "default"},
    {"PortZero", "10.1.2.3", 0, "", "", {}, "default"},
    {"NegativePort", "10.1.2.3", -1, "", "", {}, "default"},
    {"DottedAddressRepaired",
     "10.1.2.3",
     8080,
     "",
     "",
     {"[LoadCpprestClientConfig] proxy=10.1.2.3:8080", "[LoadCpprestClientConfig] proxy=10.1.2.3:8080 is invalid",
      "[LoadCpprestClientConfig] proxy2=http://10.1.2.3:8080",
      "[LoadCpprestClientConfig] final proxy=http://10.1.2.3:8080"},
     "http://10.1.2.3:8080/"},
    {"ValidAsGiven",
     "http://proxy.example",
     3128,
     "",
     "",
     {"[LoadCpprestClientConfig] proxy=http://proxy.example:3128",
      "[LoadCpprestClientConfig] final proxy=http://proxy.example:3128"},
     "http://proxy.example:3128/"},
    {"UserWithoutPasswordNoCredentials",
     "10.1.2.3",
     8080,
     "alice",
     "",
     {"[LoadCpprestClientConfig] proxy=10.1.2.3:8080", "[LoadCpprestClientConfig] proxy=10.1.2.3:8080 is invalid",
      "[LoadCpprestClientConfig] proxy2=http://10.1.2.3:8080",
      "[LoadCpprestClientConfig] final proxy=http://10.1.2.3:8080"},
     "http://10.1.2.3:8080/"},
    {"UserAndPasswordCredentials",
     "10.1.2.3",
     8080,
     "alice",
     "s3cret",
     {"[LoadCpprestClientConfig] proxy=10.1.2.3:8080", "[LoadCpprestClientConfig] proxy=10.1.2.3:8080 is invalid",
      "[LoadCpprestClientConfig] proxy2=http://10.1.2.3:8080",
      "[LoadCpprestClientConfig] final proxy=http://10.1.2.3:8080"},
     "http://10.1.2.3:8080/ +credentials"},
    {"UnrepairableStaysDefault",
     "bad host",
     80,
     "",
     "",
     {"[LoadCpprestClientConfig] proxy=bad host:80", "[LoadCpprestClientConfig] proxy=bad host:80 is invalid",
      "[LoadCpprestClientConfig] proxy2=http://bad host:80 is invalid"},
     "default"},
    {"InvalidWithHttpUsedUnchangedThenCaught",
     "http proxy",
     80,
     "",
     "",
     {"[LoadCpprestClientConfig] proxy=http proxy:80", "[LoadCpprestClientConfig] proxy=http proxy:80 is invalid",
      "[LoadCpprestClientConfig] final proxy=http proxy:80",
      "[LoadCpprestClientConfig] exception:provided uri is invalid: http proxy:80."},
     "default"},
};

INSTANTIATE_TEST_SUITE_P(Rules, ProxyConfigTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProxyCase>& i) { return std::string(i.param.name); });

TEST(ProxyConfigLevels, ExceptionIsAWarning) {
  __proxy_server__ = "http proxy";
  __proxy_port__ = 80;
  Quillon::Testing::NetLogCapture capture;
  // The first line of the exception path is logged at Normal level and the last, the exception
  // itself, at Warning.
  LoadCpprestClientConfig();
  auto lines = capture.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().level, TavChartLog::Warning);
  EXPECT_EQ(lines.front().level, TavChartLog::Normal);
  // This test is outside the fixture, so it clears the globals and config itself.
  __proxy_server__.clear();
  __proxy_port__ = 0;
  NetT::ResetClientConfig();
}

TEST(ProxyConfigLimits, RepairedProxyTextIsCutTo63Characters) {
  // 58 characters + ":8080" = 63 fit the buffer; "http://" + 63 = 70 do not.
  std::string host = "aaaaaaaaaa_" + std::string(47, 'a');
  ASSERT_EQ(host.size(), 58u);
  __proxy_server__ = host;
  __proxy_port__ = 8080;
  Quillon::Testing::NetLogCapture capture;
  LoadCpprestClientConfig();
  std::string text = host + ":8080";
  std::string cut = ("http://" + text).substr(0, 63);
  EXPECT_EQ(capture.Texts(),
            std::vector<std::string>(
                {"[LoadCpprestClientConfig] proxy=" + text, "[LoadCpprestClientConfig] proxy=" + text + " is invalid",
                 "[LoadCpprestClientConfig] proxy2=" + cut, "[LoadCpprestClientConfig] final proxy=" + cut}))
      << capture.Dump();
  __proxy_server__.clear();
  __proxy_port__ = 0;
  NetT::ResetClientConfig();
}

}  // namespace
