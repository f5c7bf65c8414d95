// NetJson and host transports: replies delivered to a window as messages.
#include <gtest/gtest.h>

#include <json/json.h>

#include "host/NetJson.h"
#include "host/Window.h"
#include "support/net_Services.h"
#include "support/net_TinyProxy.h"

using Quillon::Host::MessageLoop;

namespace {

// Holds the fields of the last reply message; count tallies every reply seen.
struct Received {
  UINT msg = 0;
  WPARAM wp = 0;
  std::string content;
  int status = -1;
  int count = 0;
};

class NetJsonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { services_ = Quillon::Testing::NetStartServices().release(); }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  // Records the live HttpMsgData count so tests can check that every reply object was released.
  void SetUp() override {
    MessageLoop::Instance().Reset();
    services_->ClearFaults();
    live_ = HttpMsgData::LiveCount();
    hwnd_ = Quillon::Host::CreateHostWindow([this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      // Messages from 25000 to 30999 are treated as replies. Their lParam is an HttpMsgData that
      // the receiver must Release.
      if (msg >= 25000 && msg < 31000) {
        HttpMsgData* data = reinterpret_cast<HttpMsgData*>(lp);
        got_.msg = msg;
        got_.wp = wp;
        got_.content = data->GetContent();
        got_.status = data->GetStatus();
        ++got_.count;
        data->Release();
      }
      return 0;
    });
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    MessageLoop::Instance().Reset();
    // Restores the NetJson timeout to 30000 ms.
    Quillon::Host::SetNetJsonTimeout(std::chrono::milliseconds(30000));
  }
  // Pumps the message loop until a reply arrives or 10 seconds pass.
  bool WaitReply() {
    return MessageLoop::Instance().RunUntil([this] { return got_.count > 0; }, std::chrono::milliseconds(10000));
  }

  static Quillon::Services::SampleServices* services_;
  HWND hwnd_ = nullptr;
  Received got_;
  long live_ = 0;
};

Quillon::Services::SampleServices* NetJsonTest::services_ = nullptr;

TEST_F(NetJsonTest, RequestHttpCtrlPostsTheReplyAsTheMessage) {
  // Returning 1 means the request started. The reply arrives later as message 30001, with the HTTP
  // status in wParam.
  EXPECT_EQ(RequestHttpCtrl(services_->BaseUrl() + "/verdan/echo", hwnd_, 30001, 1, "{\"plan\":\"p1\"}", 1), 1);
  ASSERT_TRUE(WaitReply());
  EXPECT_EQ(got_.msg, 30001u);
  EXPECT_EQ(got_.status, 200);
  EXPECT_EQ(got_.wp, 200u);
  Json::Value v;
  ASSERT_TRUE(Json::Reader().parse(got_.content, v));
  EXPECT_EQ(v["plan"].asString(), "p1");
  // Back at baseline, because the window procedure released the data.
  EXPECT_EQ(HttpMsgData::LiveCount(), live_);
}

TEST_F(NetJsonTest, RequestHttpAIsAGet) {
  // RequestHttpA sends a GET and keeps the query string.
  EXPECT_EQ(RequestHttpA(services_->BaseUrl() + "/test/headers?x=1", hwnd_, 25880), 1);
  ASSERT_TRUE(WaitReply());
  EXPECT_EQ(got_.msg, 25880u);
  Json::Value v;
  ASSERT_TRUE(Json::Reader().parse(got_.content, v));
  EXPECT_EQ(v["method"].asString(), "GET");
  EXPECT_EQ(v["query"].asString(), "x=1");
}

TEST_F(NetJsonTest, HttpRequestPostsItsBody) {
  EXPECT_EQ(HttpRequest(services_->BaseUrl() + "/test/headers", "{\"k\":\"v\"}", hwnd_, 26064), 1);
  ASSERT_TRUE(WaitReply());
  EXPECT_EQ(got_.msg, 26064u);
  Json::Value v;
  ASSERT_TRUE(Json::Reader().parse(got_.content, v));
  EXPECT_EQ(v["method"].asString(), "POST");
  EXPECT_EQ(v["body"].asString(), "{\"k\":\"v\"}");
}

TEST_F(NetJsonTest, ConnectionRefusedStillRepliesWithStatusZero) {
  std::string url = "http://127.0.0.1:" + std::to_string(Quillon::Testing::NetFreePort()) + "/x";
  // A refused connection still returns 1 and later delivers a message with status 0 and empty
  // content.
  EXPECT_EQ(RequestHttpCtrl(url, hwnd_, 25757, 1, "{}", 1), 1);
  ASSERT_TRUE(WaitReply());
  EXPECT_EQ(got_.status, 0);
  EXPECT_EQ(got_.content, "");
  EXPECT_EQ(HttpMsgData::LiveCount(), live_);
}

TEST_F(NetJsonTest, ServerErrorDeliversItsStatusAndBody) {
  Quillon::Services::Fault f;
  f.status = 500;
  services_->SetFault("/verdan/echo", f);
  // A 500 status is delivered together with the server's error body.
  RequestHttpCtrl(services_->BaseUrl() + "/verdan/echo", hwnd_, 30002, 1, "{}", 1);
  ASSERT_TRUE(WaitReply());
  EXPECT_EQ(got_.status, 500);
  EXPECT_NE(got_.content.find("\"code\":500"), std::string::npos);
}

TEST_F(NetJsonTest, ReplyToAGoneWindowIsReleased) {
  HWND gone = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  DestroyWindow(gone);
  RequestHttpCtrl(services_->BaseUrl() + "/verdan/echo", gone, 30008, 1, "{}", 1);
  // The reply for our live window arrives after the one for the gone window.
  RequestHttpCtrl(services_->BaseUrl() + "/verdan/echo", hwnd_, 30009, 1, "{}", 1);
  ASSERT_TRUE(WaitReply());
  // The reply for the destroyed window cannot be handled by it, yet the live count must return to
  // baseline, so that reply is released too.
  ASSERT_TRUE(MessageLoop::Instance().RunUntil([this] { return HttpMsgData::LiveCount() == live_; },
                                               std::chrono::milliseconds(5000)));
}

TEST_F(NetJsonTest, BlockingHttpDownload) {
  std::string out;
  // The blocking HttpDownload returns nonzero on success with the echoed body in out. A 404 and a
  // refused connection both return 0.
  EXPECT_NE(HttpDownload("POST", "", "{\"plan\":1}", services_->BaseUrl() + "/verdan/echo", out, 1), 0);
  EXPECT_EQ(out, "{\"plan\":1}");
  out.clear();
  Quillon::Services::Fault f;
  f.status = 404;
  services_->SetFault("/verdan/echo", f);
  EXPECT_EQ(HttpDownload("POST", "", "{}", services_->BaseUrl() + "/verdan/echo", out, 1), 0);
  std::string refused = "http://127.0.0.1:" + std::to_string(Quillon::Testing::NetFreePort()) + "/x";
  EXPECT_EQ(HttpDownload("POST", "", "{}", refused, out, 1), 0);
}

TEST_F(NetJsonTest, BlockingHttpDownloadSendsExtraHeaders) {
  std::string out;
  // Extra headers are separated by CRLF, and the Content-Type given here replaces the default one.
  ASSERT_NE(HttpDownload("POST", "X-Plan: 7\r\nContent-Type: application/json", "{}",
                         services_->BaseUrl() + "/test/headers", out, 1),
            0);
  Json::Value v;
  ASSERT_TRUE(Json::Reader().parse(out, v));
  EXPECT_EQ(v["headers"]["x-plan"].asString(), "7");
  EXPECT_EQ(v["headers"]["content-type"].asString(), "application/json");
}

}  // namespace
