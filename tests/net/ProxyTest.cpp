// Requests through a real HTTP proxy (tinyproxy on loopback), without and with
// basic authentication.
#include <gtest/gtest.h>

#include "host/NetJson.h"
#include "host/SysKit.h"
#include "net/HttpHelper.h"
#include "net/NetRequest.h"
#include "support/net_LogCapture.h"
#include "support/net_Services.h"
#include "support/net_TinyProxy.h"

namespace Net = Quillon::ORB::VERDAN::Net;
using Quillon::Testing::NetLogCapture;
using Quillon::Testing::NetTinyProxy;

namespace {

// Each test starts its own services, so the access log begins empty. TearDown clears the proxy
// globals and resets the client config.
class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_ = Quillon::Testing::NetStartServices();
    ASSERT_TRUE(services_->IsRunning());
    Net::Testing::ResetClientConfig();
  }
  void TearDown() override {
    __proxy_server__.clear();
    __proxy_port__ = 0;
    __proxy_username__.clear();
    __proxy_password__.clear();
    Net::Testing::ResetClientConfig();
  }

  // Sets the globals to a loopback proxy and applies them through LoadCpprestClientConfig.
  void UseProxy(int port, const std::string& user, const std::string& password) {
    __proxy_server__ = "127.0.0.1";
    __proxy_port__ = port;
    __proxy_username__ = user;
    __proxy_password__ = password;
    Quillon::ORB::VERDAN::LoadCpprestClientConfig();
  }

  // Makes one blocking POST through the Net layer; got receives the reply JSON and the Outcome
  // carries the status.
  Net::Outcome Info(Json::Value& got) {
    Net::Request r;
    r.tag = "[ProxyOwner::DownLoad]";
    r.baseUrl = services_->BaseUrl();
    r.path = "/verdan/echo";
    r.body["via"] = "proxy";
    r.onJson = [&](const Json::Value& v) { got = v; };
    return Net::SendAndWait(r);
  }

  std::unique_ptr<Quillon::Services::SampleServices> services_;
};

TEST_F(ProxyTest, PlainProxyCarriesTheRequest) {
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start()) << proxy.Error();
  UseProxy(proxy.Port(), "", "");
  EXPECT_EQ(Net::Testing::DescribeProxy(), "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/");
  Json::Value got;
  NetLogCapture capture;
  Net::Outcome o = Info(got);
  EXPECT_EQ(o.status, 200) << capture.Dump();
  EXPECT_EQ(got["via"].asString(), "proxy");
  auto log = services_->AccessLog();
  ASSERT_EQ(log.size(), 1u);
  // The Via header names tinyproxy when the request went through it.
  EXPECT_NE(log[0].via.find("tinyproxy"), std::string::npos) << "Via: " << log[0].via;
}

TEST_F(ProxyTest, WithoutProxyTheOriginSeesNoVia) {
  Json::Value got;
  Net::Outcome o = Info(got);
  EXPECT_EQ(o.status, 200);
  auto log = services_->AccessLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].via, "");
}

TEST_F(ProxyTest, ConfigurationChangeAppliesToTheNextRequestOnTheSameBase) {
  Json::Value got;
  EXPECT_EQ(Info(got).status, 200);  // direct; the layer keeps this client for reuse
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start()) << proxy.Error();
  UseProxy(proxy.Port(), "", "");
  // After UseProxy, the next request on the same base goes through the proxy, and
  // ResetClientConfig brings it back to direct. That gives three log entries: direct, proxied,
  // direct.
  EXPECT_EQ(Info(got).status, 200);
  Net::Testing::ResetClientConfig();
  EXPECT_EQ(Info(got).status, 200);
  auto log = services_->AccessLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].via, "");
  EXPECT_NE(log[1].via.find("tinyproxy"), std::string::npos);
  EXPECT_EQ(log[2].via, "");
}

TEST_F(ProxyTest, WithoutConnectionReuseEachRequestHasItsOwnClient) {
  // With reuse off, both requests still reach the origin through the proxy. Reuse is turned back
  // on before any assertion can end the test.
  Net::SetConnectionReuse(false);
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start()) << proxy.Error();
  UseProxy(proxy.Port(), "", "");
  Json::Value got;
  EXPECT_EQ(Info(got).status, 200);
  EXPECT_EQ(Info(got).status, 200);
  Net::SetConnectionReuse(true);
  auto log = services_->AccessLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].via.find("tinyproxy"), std::string::npos);
}

TEST_F(ProxyTest, BasicAuthProxyWithRightCredentials) {
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start("alice", "wonder1and")) << proxy.Error();
  UseProxy(proxy.Port(), "alice", "wonder1and");
  // With both user and password set, the description carries +credentials.
  EXPECT_EQ(Net::Testing::DescribeProxy(), "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/ +credentials");
  Json::Value got;
  NetLogCapture capture;
  Net::Outcome o = Info(got);
  EXPECT_EQ(o.status, 200) << capture.Dump();
  EXPECT_EQ(got["via"].asString(), "proxy");
  auto log = services_->AccessLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].via.find("tinyproxy"), std::string::npos);
}

TEST_F(ProxyTest, BasicAuthProxyWithWrongPasswordFails) {
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start("alice", "wonder1and")) << proxy.Error();
  UseProxy(proxy.Port(), "alice", "wrong");
  Json::Value got;
  NetLogCapture capture;
  // A wrong password is rejected by the proxy. onJson is never called, the failure is logged with
  // its status, and the origin sees no request.
  Net::Outcome o = Info(got);
  // tinyproxy answers a failed basic authentication with 401 (RFC 7235 proxies use 407).
  EXPECT_TRUE(o.status == 401 || o.status == 407) << o.status;
  EXPECT_TRUE(got.isNull());
  EXPECT_TRUE(capture.Has("[ProxyOwner::DownLoad] failed. status code :" + std::to_string(o.status))) << capture.Dump();
  EXPECT_TRUE(services_->AccessLog().empty());
}

TEST_F(ProxyTest, BasicAuthProxyWithUserButNoPasswordSendsNoCredentials) {
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start("alice", "wonder1and")) << proxy.Error();
  // A user without a password sends no credentials, so the proxy refuses the request.
  UseProxy(proxy.Port(), "alice", "");
  EXPECT_EQ(Net::Testing::DescribeProxy(), "http://127.0.0.1:" + std::to_string(proxy.Port()) + "/");
  Json::Value got;
  NetLogCapture capture;
  Net::Outcome o = Info(got);
  EXPECT_TRUE(o.status == 401 || o.status == 407) << o.status;
  EXPECT_TRUE(services_->AccessLog().empty());
}

TEST_F(ProxyTest, HttpDownloadUsesTheNamedProxyWithCredentials) {
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start("alice", "wonder1and")) << proxy.Error();
  // HTTPDownload reads the proxy globals directly, without LoadCpprestClientConfig, and logs
  // internetopentype=3 with host:port.
  __proxy_server__ = "127.0.0.1";
  __proxy_port__ = proxy.Port();
  __proxy_username__ = "alice";
  __proxy_password__ = "wonder1and";
  std::string out;
  NetLogCapture capture;
  int rc = Quillon::ORB::VERDAN::HttpHelper::HTTPDownload(services_->BaseUrl() + "/verdan/echo", "{\"a\":1}", out);
  EXPECT_EQ(rc, 1) << capture.Dump();
  EXPECT_EQ(out, "{\"a\":1}");
  EXPECT_TRUE(capture.Has(Quillon::Text::Format(
      "[HttpHelper::HTTPDownload]internetsession url=%s/verdan/echo internetopentype=3  proxy=127.0.0.1:%d\r\n",
      services_->BaseUrl().c_str(), proxy.Port())))
      << capture.Dump();
  auto log = services_->AccessLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].via.find("tinyproxy"), std::string::npos);

  // With a wrong password, one status line starting with 40 is logged and the origin's log stays
  // at one entry.
  __proxy_password__ = "wrong";
  out.clear();
  EXPECT_EQ(Quillon::ORB::VERDAN::HttpHelper::HTTPDownload(services_->BaseUrl() + "/verdan/echo", "{\"a\":1}", out), 0);
  EXPECT_EQ(capture.CountContaining("[HttpHelper::HTTPDownload] queryinfostatuscode  statuscode=40"), 1)
      << capture.Dump();
  EXPECT_EQ(services_->AccessLog().size(), 1u);
}

TEST_F(ProxyTest, NetJsonHttpDownloadFollowsTheProxy) {
  NetTinyProxy proxy;
  ASSERT_TRUE(proxy.Start()) << proxy.Error();
  // NetJson's blocking HttpDownload also follows the proxy globals.
  __proxy_server__ = "127.0.0.1";
  __proxy_port__ = proxy.Port();
  std::string out;
  EXPECT_NE(HttpDownload("POST", "", "{\"p\":2}", services_->BaseUrl() + "/verdan/echo", out, 1), 0);
  EXPECT_EQ(out, "{\"p\":2}");
  auto log = services_->AccessLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].via.find("tinyproxy"), std::string::npos);
}

}  // namespace
