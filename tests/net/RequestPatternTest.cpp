// Pattern A and pattern B against the real sample services: requests on the wire,
// gzip-aware extraction, failure lines, waiting and non-waiting owners.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>

#include "host/SysKit.h"
#include "net/NetRequest.h"
#include "support/net_LogCapture.h"
#include "support/net_Services.h"
#include "support/net_TinyProxy.h"

namespace Net = Quillon::ORB::VERDAN::Net;
using Quillon::Services::Fault;
using Quillon::Testing::NetLogCapture;

namespace {

// One SampleServices instance serves every test of this suite and of the parameterized suites
// derived from it. SetUp and TearDown reset faults, the access log and the client configuration,
// so a fault or timeout set by one test does not reach the next.
class RequestPatternTest : public ::testing::Test {
 protected:
  // After release() the raw static pointer owns the services. TearDownTestSuite deletes them and
  // sets the pointer back to null.
  static void SetUpTestSuite() { services_ = Quillon::Testing::NetStartServices().release(); }
  static void TearDownTestSuite() {
    delete services_;
    services_ = nullptr;
  }
  void SetUp() override {
    // An ASSERT in SetUp stops the test at once if the shared services are no longer running.
    ASSERT_TRUE(services_->IsRunning());
    services_->ClearFaults();
    // Tests read AccessLog().back(), so the log must hold only this test's requests.
    services_->ClearAccessLog();
    // This undoes per-test client settings such as the 300 ms timeout that
    // TimeOutIsLoggedAndTheWaitingOwnerReturns sets.
    Net::Testing::ResetClientConfig();
  }
  void TearDown() override {
    services_->ClearFaults();
    Net::Testing::ResetClientConfig();
  }

  // Builds a request to the echo endpoint, which the tests show answers with the posted body and,
  // unless a fault says otherwise, gzips it. No method is set, so it goes as a POST. Its tag
  // "[EchoOwner::DownLoad]" is the prefix every failure line below expects.
  Net::Request Echo(const Json::Value& body) {
    Net::Request r;
    r.tag = "[EchoOwner::DownLoad]";
    r.baseUrl = services_->BaseUrl();
    r.path = "/verdan/echo";
    r.body = body;
    return r;
  }

  // A request to the endpoint that answers with what it received (method, path,
  // query, headers, body); the answer lands in got.
  Net::Request ToHeaders(const char* tag, Json::Value& got) {
    Net::Request r;
    r.tag = tag;
    r.baseUrl = services_->BaseUrl();
    r.path = "/test/headers";
    // got is captured by reference, so the caller's variable must stay alive until the send
    // returns.
    r.onJson = [&got](const Json::Value& v) { got = v; };
    return r;
  }

  static Quillon::Services::SampleServices* services_;
};

Quillon::Services::SampleServices* RequestPatternTest::services_ = nullptr;

// The non-ASCII name checks that UTF-8 passes through the wire and the log unchanged. The log text
// lists the keys sorted, as "n", "name", "userid".
Json::Value Small() {
  Json::Value v;
  v["userid"] = "alice";
  v["n"] = 42;
  v["name"] = "浦发银行";
  return v;
}

TEST_F(RequestPatternTest, PostJsonSendsTheBuilderHeadersAndLogsTheBody) {
  Json::Value got;
  Net::Request r = ToHeaders("[HeaderOwner::DownLoad]", got);
  r.body["userid"] = "alice";
  // The capture must exist before the send, or the post line is missed.
  NetLogCapture capture;
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_EQ(o.status, 200);
  EXPECT_TRUE(o.parsed);
  EXPECT_EQ(got["method"].asString(), "POST");
  EXPECT_EQ(got["path"].asString(), "/test/headers");
  // A JSON post carries the charset and asks for gzip or deflate replies. The PostText test shows
  // that pattern B does neither.
  EXPECT_EQ(got["headers"]["content-type"].asString(), "application/json; charset=utf-8");
  EXPECT_EQ(got["headers"]["accept-encoding"].asString(), "gzip, deflate");
  EXPECT_EQ(got["body"].asString(), "{\"userid\":\"alice\"}");
  EXPECT_EQ(capture.Texts(), std::vector<std::string>({"[HeaderOwner::DownLoad] Post:{\"userid\":\"alice\"}"}));
}

TEST_F(RequestPatternTest, PostLogMasksSecretsButTheWireCarriesThem) {
  Json::Value got;
  Net::Request r = ToHeaders("[SecretOwner::Upload]", got);
  r.body["userid"] = "alice";
  r.body["session"] = "tok-123";
  NetLogCapture capture;
  Net::SendAndWait(r);
  // "session" was added after "userid" but comes first, because the compact text sorts keys. Only
  // the log copy replaces its value with "***".
  EXPECT_EQ(got["body"].asString(), "{\"session\":\"tok-123\",\"userid\":\"alice\"}");
  EXPECT_EQ(capture.Texts(),
            std::vector<std::string>({"[SecretOwner::Upload] Post:{\"session\":\"***\",\"userid\":\"alice\"}"}));
}

TEST_F(RequestPatternTest, PathWithoutLeadingSlashIsAppended) {
  Json::Value got;
  Net::Request r = ToHeaders("[T]", got);
  // Without a leading slash the client inserts one between baseUrl and path, so the server still
  // sees "/test/headers".
  r.path = "test/headers";
  r.method = Net::Method::Get;
  Net::SendAndWait(r);
  EXPECT_EQ(got["path"].asString(), "/test/headers");
}

TEST_F(RequestPatternTest, GetHasNoBodyNoExtraHeadersAndItsQuery) {
  Json::Value got;
  Net::Request r = ToHeaders("[MenuAuthorityManage::DownLoad]", got);
  r.method = Net::Method::Get;
  r.query = {{"userid", "alice bob"}};
  NetLogCapture capture;
  Net::SendAndWait(r);
  EXPECT_EQ(got["method"].asString(), "GET");
  // The space is percent-encoded as %20. A GET also writes no post line, which is why the capture
  // below must stay empty.
  EXPECT_EQ(got["query"].asString(), "userid=alice%20bob");
  EXPECT_EQ(got["body"].asString(), "");
  EXPECT_FALSE(got["headers"].isMember("accept-encoding"));
  EXPECT_FALSE(got["headers"].isMember("content-type"));
  EXPECT_TRUE(capture.Texts().empty()) << capture.Dump();
}

TEST_F(RequestPatternTest, GetWithReadyMadeQueryText) {
  Net::Request r;
  r.tag = "[T]";
  r.baseUrl = services_->BaseUrl();
  r.path = "ehr-interface/api/query";
  r.method = Net::Method::Get;
  // queryText goes out verbatim: the colons and commas arrive unencoded, unlike query pairs.
  r.queryText = "method=search&data=key:600000,company_type:listed";
  services_->AddEndpoint(Quillon::Testing::NetHeadersEndpoint());
  // Served by the headers endpoint under another path.
  Quillon::Services::Endpoint e = Quillon::Testing::NetHeadersEndpoint();
  e.path = "/ehr-interface/api/query";
  services_->AddEndpoint(e);
  Json::Value got;
  r.onJson = [&](const Json::Value& v) { got = v; };
  Net::SendAndWait(r);
  EXPECT_EQ(got["query"].asString(), "method=search&data=key:600000,company_type:listed");
}

TEST_F(RequestPatternTest, PatternBPostsTextWithoutAcceptEncoding) {
  Json::Value got;
  Net::Request r = ToHeaders("[VirtualListData::SaveMyIndex]", got);
  r.method = Net::Method::PostText;
  // The text is sent as written. Its keys keep the order b, a, where a JSON body would be sorted.
  r.bodyText = "{\"b\":1,\"a\":2}";
  NetLogCapture capture;
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(o.parsed);
  EXPECT_EQ(got["headers"]["content-type"].asString(), "application/json");
  EXPECT_FALSE(got["headers"].isMember("accept-encoding"));
  EXPECT_EQ(got["body"].asString(), "{\"b\":1,\"a\":2}");
  EXPECT_TRUE(capture.Has("[VirtualListData::SaveMyIndex] Post:{\"b\":1,\"a\":2}")) << capture.Dump();
}

TEST_F(RequestPatternTest, UrlPostLogForm) {
  Net::Request r = Echo(Small());
  r.tag = "[VirtualListData::DownloadTask]";
  // The UrlPost form logs the full URL, then ". Post:", a CRLF and the compact body, as the
  // expected line spells out.
  r.postLog = Net::PostLog::UrlPost;
  r.onJson = [](const Json::Value&) {};
  NetLogCapture capture;
  Net::SendAndWait(r);
  std::string body = "{\"n\":42,\"name\":\"浦发银行\",\"userid\":\"alice\"}";
  EXPECT_TRUE(
      capture.Has("[VirtualListData::DownloadTask] url:" + services_->BaseUrl() + "/verdan/echo. Post:\r\n" + body))
      << capture.Dump();
}

// --- gzip replies from the real server ---

TEST_F(RequestPatternTest, GzipReplyIsDecoded) {
  Net::Request r = Echo(Small());
  Json::Value got;
  r.onJson = [&](const Json::Value& v) { got = v; };
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(o.parsed);
  EXPECT_EQ(got, Small());
  auto log = services_->AccessLog();
  ASSERT_FALSE(log.empty());
  // The access log shows the server really gzipped the reply, so equality with Small() proves that
  // decoding took place.
  EXPECT_EQ(log.back().contentEncoding, "gzip");
}

TEST_F(RequestPatternTest, GzipLargeUniverseIsDecoded) {
  Net::Request r;
  r.tag = "[T]";
  r.baseUrl = services_->BaseUrl();
  r.path = "/verdan/securities";
  Json::Value got;
  r.onJson = [&](const Json::Value& v) { got = v; };
  Net::SendAndWait(r);
  // The whole securities list arrives, which shows that a large gzip reply is decoded completely.
  EXPECT_EQ(got["data"].size(), services_->Data().Securities().size());
  EXPECT_EQ(services_->AccessLog().back().contentEncoding, "gzip");
}

struct HeaderCase {
  const char* name;
  const char* header;
  const char* value;
};

// gtest prints a parameter through PrintTo, so failures name the case instead of dumping the
// struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class GzipHeaderCaseTest : public RequestPatternTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(GzipHeaderCaseTest, NameAndValueWithoutCase) {
  Fault f;
  // The server sends the encoding header with exactly this spelling of name and value. Decoding
  // must work for all three spellings.
  f.encodingHeader = GetParam().header;
  f.encodingValue = GetParam().value;
  services_->SetFault("/verdan/echo", f);
  Net::Request r = Echo(Small());
  Json::Value got;
  r.onJson = [&](const Json::Value& v) { got = v; };
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(o.parsed);
  EXPECT_EQ(got, Small());
  EXPECT_EQ(services_->AccessLog().back().contentEncoding, GetParam().value);
}

// The lambda turns each case's name into the test name, for example
// Headers/GzipHeaderCaseTest.NameAndValueWithoutCase/Canonical.
INSTANTIATE_TEST_SUITE_P(Headers, GzipHeaderCaseTest,
                         ::testing::Values(HeaderCase{"Canonical", "Content-Encoding", "gzip"},
                                           HeaderCase{"LowerNameUpperValue", "content-encoding", "GZIP"},
                                           HeaderCase{"UpperNameMixedValue", "CONTENT-ENCODING", "GZip"}),
                         [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

// Owners that read replies from their text get only plain text: a body the library
// would refuse (malformed UTF-8) or one the owner declines goes the value path, with
// the library's outcome; gzip bodies are decoded first.
TEST_F(RequestPatternTest, TextReadersGetOnlyPlainReplies) {
  // gzip=1 makes the server compress body, and ownerTakes is what onJsonText returns. Take the
  // third row: the text reader runs but returns false, so onJson also runs and parsed is true. The
  // bytes \xff\xfe are malformed UTF-8, so neither callback runs and parsed is false.
  struct Case {
    const char* body;
    int gzip;
    bool ownerTakes;
    bool textCalled, jsonCalled, parsed;
  } cases[] = {
      {R"({"a":[1,"x"]})", 1, true, true, false, true},       {R"({"a":[1,"x"]})", 0, true, true, false, true},
      {R"({"a":[1,"x"]})", 1, false, true, true, true},        // declined: value path
      {"{\"a\":\"\xff\xfe\"}", 1, true, false, false, false},  // refused by the library
      {"{\"a\":\"\xff\xfe\"}", 0, true, false, false, false},
  };
  for (const Case& c : cases) {
    Fault f;
    f.body = c.body;
    f.gzip = c.gzip;
    // SetFault replaces the previous row's fault on the same path. The rows therefore do not add
    // up.
    services_->SetFault("/verdan/echo", f);
    Net::Request r = Echo(Small());
    bool textCalled = false, jsonCalled = false;
    std::string text;
    Json::Value got;
    r.onJsonText = [&](const std::string& t) {
      textCalled = true;
      text = t;
      return c.ownerTakes;
    };
    r.onJson = [&](const Json::Value& v) {
      jsonCalled = true;
      got = v;
    };
    NetLogCapture capture;
    Net::Outcome o = Net::SendAndWait(r);
    EXPECT_EQ(textCalled, c.textCalled) << c.body << " gzip " << c.gzip;
    EXPECT_EQ(jsonCalled, c.jsonCalled) << c.body << " gzip " << c.gzip;
    EXPECT_EQ(o.parsed, c.parsed) << c.body << " gzip " << c.gzip << capture.Dump();
    if (c.textCalled) {
      // The text equals the raw body in the gzip rows too, which shows the body is decompressed
      // before onJsonText sees it.
      EXPECT_EQ(text, c.body);
    }
    if (c.jsonCalled) {
      EXPECT_EQ(got["a"][1], Json::Value("x"));
    }
  }
}

TEST_F(RequestPatternTest, TruncatedGzipGivesNull) {
  Fault f;
  f.truncateGzip = true;
  services_->SetFault("/verdan/echo", f);
  Net::Request r = Echo(Small());
  bool called = false;
  // got starts as a string, so isNull afterwards proves that onJson was handed a null value.
  Json::Value got = Json::Value("unset");
  r.onJson = [&](const Json::Value& v) {
    called = true;
    got = v;
  };
  NetLogCapture capture;
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(called);
  EXPECT_TRUE(got.isNull());
  // A truncated gzip body is no failure: the owner gets null and the outcome is not marked failed.
  EXPECT_FALSE(o.failed) << capture.Dump();
}

TEST_F(RequestPatternTest, OverBoundGzipGivesNull) {
  Json::Value big;
  big["pad"] = std::string(400000, 'a');  // compresses far better than 20:1
  Net::Request r = Echo(big);
  r.postLog = Net::PostLog::None;
  bool called = false;
  Json::Value got = Json::Value("unset");
  r.onJson = [&](const Json::Value& v) {
    called = true;
    got = v;
  };
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(called);
  EXPECT_TRUE(got.isNull());
  auto log = services_->AccessLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().contentEncoding, "gzip");
  // Here bytes*20 < 400000 means the compressed reply is under 20000 bytes. Its expansion ratio is
  // therefore above 20, and the client hands the owner null.
  EXPECT_LT(log.back().bytes * 20, 400000u);
}

TEST_F(RequestPatternTest, JustUnderTheBoundDecodes) {
  // Random-looking text compresses poorly: well inside 20 x n.
  Json::Value v;
  std::string s;
  // 5000 rounds of 8 hex digits make a 40000-character pad. Its varied digits keep the gzip ratio
  // far below 20, so the reply must decode intact.
  for (int i = 0; i < 5000; ++i) s += Quillon::Text::Format("%08x", (unsigned)(i * 2654435761u));
  v["pad"] = s;
  Net::Request r = Echo(v);
  r.postLog = Net::PostLog::None;
  Json::Value got;
  r.onJson = [&](const Json::Value& x) { got = x; };
  Net::SendAndWait(r);
  EXPECT_EQ(got, v);
}

TEST_F(RequestPatternTest, DeflateIsReadAsPlainJson) {
  Fault f;
  f.gzip = 0;
  // The deflate label arrives on an uncompressed body. The client reads that body as plain JSON
  // and does not inflate it.
  f.headers = {{"Content-Encoding", "deflate"}};
  services_->SetFault("/verdan/echo", f);
  Net::Request r = Echo(Small());
  Json::Value got;
  r.onJson = [&](const Json::Value& v) { got = v; };
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(o.parsed);
  EXPECT_EQ(got, Small());
}

TEST_F(RequestPatternTest, CompressedBodyThatIsNotDecodedFailsToParse) {
  struct Case {
    const char* name;
    const char* encodingValue;  // nullptr: the server's own label
    Net::Method method;
  };
  const Case cases[] = {
      {"deflate label on a gzip body", "deflate", Net::Method::PostJson},
      // the server compresses although pattern B did not ask
      {"pattern B does not decode gzip", nullptr, Net::Method::PostText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fault f;
    // With nullptr the fault keeps its default encoding label, meaning the server's own.
    if (c.encodingValue) f.encodingValue = c.encodingValue;
    f.gzip = 1;
    services_->SetFault("/verdan/echo", f);
    Net::Request r = Echo(Small());
    r.method = c.method;
    bool called = false;
    r.onJson = [&](const Json::Value&) { called = true; };
    NetLogCapture capture;
    Net::Outcome o = Net::SendAndWait(r);
    EXPECT_FALSE(called);
    EXPECT_TRUE(o.failed);
    // Each case yields exactly one exception line and no parser call, because a compressed body
    // that is not decoded cannot parse.
    EXPECT_EQ(capture.CountContaining("[EchoOwner::DownLoad] exception:"), 1) << capture.Dump();
  }
}

// --- failures ---

class StatusTest : public RequestPatternTest, public ::testing::WithParamInterface<int> {};

TEST_P(StatusTest, NonOkStatusLogsAndSkipsTheParser) {
  Fault f;
  f.status = GetParam();
  services_->SetFault("/verdan/echo", f);
  // Both methods share one fault. The status check runs before either parser path.
  for (Net::Method m : {Net::Method::PostJson, Net::Method::PostText}) {
    Net::Request r = Echo(Small());
    r.method = m;
    r.tag = "[UserAuthorityManage::DownLoad]";
    r.postLog = Net::PostLog::None;
    bool called = false;
    r.onJson = [&](const Json::Value&) { called = true; };
    NetLogCapture capture;
    Net::Outcome o = Net::SendAndWait(r);
    EXPECT_FALSE(called);
    EXPECT_EQ(o.status, GetParam());
    // A non-OK status is logged but not reported as failed. The outcome carries the status, and
    // the parser never runs.
    EXPECT_FALSE(o.failed);
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u) << capture.Dump();
    // The line has a space before the colon and nothing after the code, and it is logged at
    // Warning level.
    EXPECT_EQ(lines[0].text, "[UserAuthorityManage::DownLoad] failed. status code :" + std::to_string(GetParam()));
    EXPECT_EQ(lines[0].level, TavChartLog::Warning);
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, StatusTest, ::testing::Values(204, 304, 404, 500));

TEST_F(RequestPatternTest, MalformedJsonIsLoggedInTheFinalContinuation) {
  Fault f;
  f.garbageBody = true;
  f.gzip = 0;
  services_->SetFault("/verdan/echo", f);
  Net::Request r = Echo(Small());
  r.postLog = Net::PostLog::None;
  bool called = false;
  r.onJson = [&](const Json::Value&) { called = true; };
  NetLogCapture capture;
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_FALSE(called);
  EXPECT_TRUE(o.failed);
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u) << capture.Dump();
  // A parse failure logs the outcome's error text after "exception:", with no trailing full stop.
  EXPECT_EQ(lines[0].text, "[EchoOwner::DownLoad] exception:" + o.error);
  EXPECT_EQ(lines[0].level, TavChartLog::Warning);
}

// A standard exception from the parser is logged with its text; any other
// throw is the wide line without one.
TEST_F(RequestPatternTest, ParserExceptionIsLoggedInTheFinalContinuation) {
  struct Case {
    const char* name;
    std::function<void(const Json::Value&)> parser;
    const char* line;
  };
  const Case cases[] = {
      {"std::exception", [](const Json::Value&) { throw std::runtime_error("owner could not parse"); },
       "[EchoOwner::DownLoad] exception:owner could not parse"},
      {"non-standard exception", [](const Json::Value&) { throw 7; }, "[EchoOwner::DownLoad] exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Net::Request r = Echo(Small());
    r.postLog = Net::PostLog::None;
    // Whatever the owner's parser throws is caught by the request code and turns the outcome into
    // failed.
    r.onJson = c.parser;
    NetLogCapture capture;
    Net::Outcome o = Net::SendAndWait(r);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>({c.line}));
  }
}

TEST_F(RequestPatternTest, ConnectionRefusedIsLoggedAndTheWaitingOwnerReturns) {
  Net::Request r = Echo(Small());
  // A port from NetFreePort is used so that the connection is refused.
  r.baseUrl = "http://127.0.0.1:" + std::to_string(Quillon::Testing::NetFreePort());
  r.postLog = Net::PostLog::None;
  bool called = false;
  r.onJson = [&](const Json::Value&) { called = true; };
  NetLogCapture capture;
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_FALSE(called);
  EXPECT_TRUE(o.failed);
  // Status 0 means no HTTP answer ever arrived.
  EXPECT_EQ(o.status, 0);
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u) << capture.Dump();
  EXPECT_EQ(lines[0].text, "[EchoOwner::DownLoad] exception:" + o.error);
  EXPECT_FALSE(o.error.empty());
}

TEST_F(RequestPatternTest, TimeOutIsLoggedAndTheWaitingOwnerReturns) {
  // The server waits 1500 ms and the client gives up after 300 ms. Returning under 1400 ms shows
  // that the timeout, not the reply, ended the wait.
  Net::Testing::SetRequestTimeout(std::chrono::milliseconds(300));
  Fault f;
  f.delayMs = 1500;
  services_->SetFault("/verdan/echo", f);
  Net::Request r = Echo(Small());
  r.postLog = Net::PostLog::None;
  bool called = false;
  r.onJson = [&](const Json::Value&) { called = true; };
  NetLogCapture capture;
  auto started = std::chrono::steady_clock::now();
  Net::Outcome o = Net::SendAndWait(r);
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::milliseconds(1400));
  EXPECT_FALSE(called);
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(capture.Texts(), std::vector<std::string>({"[EchoOwner::DownLoad] exception:" + o.error}));
}

TEST_F(RequestPatternTest, RequestFunctionCatchHasTheFullStop) {
  Net::Request r = Echo(Small());
  // The space makes the URL fail while the request is being built. That catch's line ends with a
  // full stop, unlike the lines from later stages.
  r.baseUrl = "http://bad host:80";
  NetLogCapture capture;
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(capture.Texts(), std::vector<std::string>({"[EchoOwner::DownLoad] exception:" + o.error + "."}));
}

// --- non-waiting owners ---

TEST_F(RequestPatternTest, AsyncOwnerReturnsAtOnceAndCompletesLater) {
  Fault f;
  f.delayMs = 200;
  services_->SetFault("/verdan/echo", f);
  Net::Request r = Echo(Small());
  std::promise<Net::Outcome> done;
  // The flag is atomic because onJson writes it on the completion path while the test thread reads
  // it.
  std::atomic<bool> parsed{false};
  r.onJson = [&](const Json::Value& v) { parsed = v == Small(); };
  auto started = std::chrono::steady_clock::now();
  // SendAsync returns at once. r, done and parsed are captured by reference and stay alive because
  // the test blocks on the future below.
  Net::SendAsync(r, [&](const Net::Outcome& o) { done.set_value(o); });
  // The server delays 200 ms, so returning within 150 ms shows that SendAsync did not wait for the
  // reply.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(150));
  Net::Outcome o = done.get_future().get();
  EXPECT_TRUE(o.parsed);
  EXPECT_TRUE(parsed);
}

TEST_F(RequestPatternTest, AsyncFailureInBuildingCallsDone) {
  Net::Request r = Echo(Small());
  r.baseUrl = "http://bad host:80";
  std::promise<Net::Outcome> done;
  NetLogCapture capture;
  // Even when building fails, the done callback runs, so an owner waiting on the future never
  // hangs.
  Net::SendAsync(r, [&](const Net::Outcome& o) { done.set_value(o); });
  Net::Outcome o = done.get_future().get();
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(capture.Count("[EchoOwner::DownLoad] exception:" + o.error + "."), 1);
}

TEST_F(RequestPatternTest, AsyncConnectionRefusedLogsInTheFinalContinuation) {
  Net::Request r = Echo(Small());
  r.baseUrl = "http://127.0.0.1:" + std::to_string(Quillon::Testing::NetFreePort());
  r.postLog = Net::PostLog::None;
  std::promise<Net::Outcome> done;
  NetLogCapture capture;
  Net::SendAsync(r, [&](const Net::Outcome& o) { done.set_value(o); });
  Net::Outcome o = done.get_future().get();
  EXPECT_TRUE(o.failed);
  // A refused connection in async mode logs the line without the full stop, like the waiting path.
  EXPECT_EQ(capture.Texts(), std::vector<std::string>({"[EchoOwner::DownLoad] exception:" + o.error}));
}

TEST_F(RequestPatternTest, TextParserGetsTheRawBody) {
  Net::Request r;
  r.tag = "[FrameMenu::DownloadFile]";
  r.baseUrl = services_->BaseUrl();
  r.path = "/verdan/info";
  r.method = Net::Method::Get;
  std::string text;
  // onText receives the unparsed body text, and the outcome still counts as parsed.
  r.onText = [&](const std::string& t) { text = t; };
  Net::Outcome o = Net::SendAndWait(r);
  EXPECT_TRUE(o.parsed);
  EXPECT_NE(text.find("\"service\":\"verdan-services\""), std::string::npos) << text;
}

}  // namespace
