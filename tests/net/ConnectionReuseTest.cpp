// Connection reuse must not turn a server restart into a failed request.
#include <gtest/gtest.h>

#include "net/NetRequest.h"
#include "support/net_LogCapture.h"
#include "support/net_Services.h"
#include "support/net_TinyProxy.h"

namespace Net = Quillon::ORB::VERDAN::Net;

namespace {

// Sends one blocking JSON POST to the echo path with request logging off. The callback discards
// the reply, so only Outcome.parsed is checked.
Net::Outcome Ping(const std::string& base) {
  Net::Request r;
  r.tag = "[ReuseOwner::DownLoad]";
  r.baseUrl = base;
  r.path = "/verdan/echo";
  r.body["k"] = 1;
  r.postLog = Net::PostLog::None;
  r.onJson = [](const Json::Value&) {};
  return Net::SendAndWait(r);
}

// The first server's two pings leave a connection open for reuse. The second server on the same
// port must still answer both pings despite that stale connection, and the log is dumped on
// failure.
TEST(ConnectionReuseTest, ServerRestartOnTheSamePort) {
  Net::Testing::ResetClientConfig();
  Quillon::Services::ServicesOptions o;
  o.port = Quillon::Testing::NetFreePort();
  std::string base = "http://127.0.0.1:" + std::to_string(o.port);
  Quillon::Testing::NetLogCapture capture;
  {
    Quillon::Services::SampleServices s;
    ASSERT_TRUE(s.Start(o));
    EXPECT_TRUE(Ping(base).parsed);
    EXPECT_TRUE(Ping(base).parsed);
  }
  {
    Quillon::Services::SampleServices s;
    ASSERT_TRUE(s.Start(o));
    EXPECT_TRUE(Ping(base).parsed) << capture.Dump();
    EXPECT_TRUE(Ping(base).parsed) << capture.Dump();
  }
}

}  // namespace
