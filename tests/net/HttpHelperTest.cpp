// HttpHelper::HTTPDownload: the blocking logon transport against the sample services.
#include <gtest/gtest.h>

#include "host/SysKit.h"
#include "net/HttpHelper.h"
#include "support/net_LogCapture.h"
#include "support/net_Services.h"
#include "support/net_TinyProxy.h"

using Quillon::ORB::VERDAN::HttpHelper;
using Quillon::Services::Fault;
using Quillon::Testing::NetLogCapture;

namespace {

// Its password value must appear only as *** in every log line.
const char* const kLogonBody =
    "{\"logontype\":1,\"user\":\"alice\",\"password\":\"0c9669ec677a29edba9daea8a68227df\",\"os\":\"PC\","
    "\"identifiy\":\"00-11-22-33-44-55\",\"ip\":\"10.0.0.1\"}";

// Adds a POST /test/logon endpoint to the shared services that requires user and password. It
// replies with a session token and a northsea object, which are the fields the log must mask.
// SetUp clears faults and the access log left by earlier tests.
class HttpHelperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    services_ = Quillon::Testing::NetStartServices().release();
    Quillon::Services::Endpoint logon;
    logon.path = "/test/logon";
    logon.methods = {"POST"};
    logon.requiredFields = {"user", "password"};
    logon.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                       Quillon::Services::ServiceContext&) {
      reply.json["code"] = 0;
      reply.json["userid"] = rq.json["user"];
      reply.json["session"] = "session-token-XYZ";
      reply.json["northsea"]["user"] = "remembered-user";
      reply.json["northsea"]["password"] = "remembered-pass";
    };
    services_->AddEndpoint(logon);
  }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    services_->ClearFaults();
    services_->ClearAccessLog();
  }
  std::string Url(const char* path) { return services_->BaseUrl() + path; }
  static Quillon::Services::SampleServices* services_;
};

Quillon::Services::SampleServices* HttpHelperTest::services_ = nullptr;

TEST_F(HttpHelperTest, LogonRoundTripWithMaskedLogLines) {
  // The 7-character prefix shows that HTTPDownload appends to out rather than replacing it.
  std::string out = "prefix:";
  NetLogCapture capture;
  int rc = HttpHelper::HTTPDownload(Url("/test/logon"), kLogonBody, out);
  ASSERT_EQ(rc, 1) << capture.Dump();
  std::string reply = out.substr(7);
  EXPECT_EQ(out.substr(0, 7), "prefix:");  // appended
  EXPECT_NE(reply.find("session-token-XYZ"), std::string::npos);
  // The session line shows internetopentype=0 and an empty proxy. The reply is logged with its
  // keys in sorted order, and both session and the whole northsea object are replaced by ***.
  std::vector<std::string> expected = {
      "[HttpHelper::HTTPDownload]internetsession url=" + Url("/test/logon") + " internetopentype=0  proxy=\r\n",
      "[HttpHelper::HTTPDownload] PostData:{\"logontype\":1,\"user\":\"alice\",\"password\":\"***\",\"os\":\"PC\","
      "\"identifiy\":\"00-11-22-33-44-55\",\"ip\":\"10.0.0.1\"} \r\n",
      "[HttpHelper::HTTPDownload] queryinfostatuscode  statuscode=200",
      "[HttpHelper::HTTPDownload] recvdata   "
      "{\"code\":0,\"northsea\":\"***\",\"session\":\"***\",\"userid\":\"alice\"}",
  };
  EXPECT_EQ(capture.Texts(), expected);
  // No line may carry the password, the session token or the remembered password in the clear.
  for (const auto& line : capture.Texts()) {
    EXPECT_EQ(line.find("0c9669ec677a29edba9daea8a68227df"), std::string::npos) << line;
    EXPECT_EQ(line.find("session-token-XYZ"), std::string::npos) << line;
    EXPECT_EQ(line.find("remembered-pass"), std::string::npos) << line;
  }
}

TEST_F(HttpHelperTest, SendsTheLogonHeaders) {
  std::string out;
  // /test/headers answers with the method, lowercased header names and body as JSON.
  ASSERT_EQ(HttpHelper::HTTPDownload(Url("/test/headers"), "{\"a\":1}", out), 1);
  Json::Value v;
  ASSERT_TRUE(Json::Reader().parse(out, v));
  EXPECT_EQ(v["method"].asString(), "POST");
  EXPECT_EQ(v["headers"]["accept"].asString(),
            "text/json, text/html, text/htm, text/jsp, text/asp, text/aspx, text/php,application/xhtml+xml,"
            "application/xml;q=0.9,*/*;q=0.8");
  EXPECT_EQ(v["headers"]["accept-language"].asString(), "zh-cn,zh;q=0.8,en-US;q=0.5,en;q=0.3");
  EXPECT_EQ(v["headers"]["content-type"].asString(), "application/json; charset=utf-8");
  EXPECT_EQ(v["headers"]["user-agent"].asString(), "KWBData");
  EXPECT_EQ(v["body"].asString(), "{\"a\":1}");
}

TEST_F(HttpHelperTest, EmptyUrlReturnsZeroSilently) {
  std::string out;
  NetLogCapture capture;
  // An empty URL returns 0 before anything is logged.
  EXPECT_EQ(HttpHelper::HTTPDownload("", kLogonBody, out), 0);
  EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(HttpHelperTest, NonOkStatusReturnsZero) {
  Fault f;
  f.status = 503;
  // The fault makes logon answer 503. The status line is logged, but no recvdata line is, and out
  // stays empty.
  services_->SetFault("/test/logon", f);
  std::string out;
  NetLogCapture capture;
  EXPECT_EQ(HttpHelper::HTTPDownload(Url("/test/logon"), kLogonBody, out), 0);
  EXPECT_TRUE(capture.Has("[HttpHelper::HTTPDownload] queryinfostatuscode  statuscode=503")) << capture.Dump();
  EXPECT_EQ(capture.CountContaining("recvdata"), 0);
  EXPECT_EQ(out, "");
}

TEST_F(HttpHelperTest, ConnectionRefusedIsTheSendRequestLine) {
  std::string out;
  NetLogCapture capture;
  // NetFreePort gives a port with no listener, so the connect is refused and reported as one
  // sendrequest line.
  std::string url = "http://127.0.0.1:" + std::to_string(Quillon::Testing::NetFreePort()) + "/x";
  EXPECT_EQ(HttpHelper::HTTPDownload(url, kLogonBody, out), 0);
  EXPECT_EQ(capture.CountContaining("[HttpHelper::HTTPDownload] sendrequest faild  errorid="), 1) << capture.Dump();
}

TEST_F(HttpHelperTest, UrlWithoutServerIsTheConnectionLine) {
  std::string out;
  NetLogCapture capture;
  // Text without a server yields an empty server and port 0 in the connection line.
  EXPECT_EQ(HttpHelper::HTTPDownload("not a url at all", kLogonBody, out), 0);
  EXPECT_EQ(capture.CountContaining("[HttpHelper::HTTPDownload] gethttpconnection faild server=  port=0\r\n  errorid="),
            1)
      << capture.Dump();
}

TEST_F(HttpHelperTest, ReceiveTimeOutAfterFiveSecondsIsNotOne) {
  Fault f;
  // The 6500 ms delay outlasts the receive timeout. Taking 4.5 to 6.4 seconds shows the call gives
  // up around five seconds, before the delayed reply arrives.
  f.delayMs = 6500;
  services_->SetFault("/test/logon", f);
  std::string out;
  NetLogCapture capture;
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpHelper::HTTPDownload(Url("/test/logon"), kLogonBody, out), 0);
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(4500));
  EXPECT_LT(took, std::chrono::milliseconds(6400));
  EXPECT_EQ(capture.CountContaining("[HttpHelper::HTTPDownload] sendrequest faild  errorid="), 1) << capture.Dump();
}

}  // namespace
