// The sample edition services as an HTTP server: start and stop, determinism,
// gzip per endpoint, access log, and clear 4xx errors for bad requests.
#include <gtest/gtest.h>

#include <cpprest/http_client.h>
#include <json/json.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "host/SysKit.h"
#include "services/SampleServices.h"
#include "support/net_TinyProxy.h"

using Quillon::Services::Endpoint;
using Quillon::Services::SampleServices;
using Quillon::Services::ServicesOptions;
using web::http::http_request;
using web::http::http_response;
using web::http::methods;

namespace {

// The reply's parts as the tests read them: json holds whatever parsed from the (decompressed)
// body, and jsonOk is false when parsing failed, as with an empty body.
struct Reply {
  int status = 0;
  std::string body;                            // as received (not decompressed)
  std::map<std::string, std::string> headers;  // names in lower case
  Json::Value json;
  bool jsonOk = false;
};

// Each call uses a new client and blocks on the reply; a refused connection throws. A body, and
// with it the JSON content type, is only set when non-empty, so the empty-body cases send none.
Reply Send(const std::string& base, const std::string& method, const std::string& path, const std::string& body = "",
           const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  web::http::client::http_client client(base);
  http_request rq(method);
  rq.set_request_uri(path);
  for (const auto& h : headers) rq.headers().add(h.first, h.second);
  if (!body.empty()) rq.set_body(body, "application/json");
  http_response rs = client.request(rq).get();
  Reply r;
  r.status = rs.status_code();
  auto bytes = rs.extract_vector().get();
  r.body.assign(bytes.begin(), bytes.end());
  for (const auto& h : rs.headers()) r.headers[Quillon::Text::ToLowerAscii(h.first)] = h.second;
  std::string text = r.body;
  auto enc = r.headers.find("content-encoding");
  if (enc != r.headers.end() && Quillon::Text::EqualsNoCase(enc->second, "gzip")) {
    // The buffer is 50 times the compressed size plus 1024; n carries its size in and the
    // decompressed length out. If decompression fails, text stays the raw bytes and JSON parsing
    // fails.
    std::vector<unsigned char> out(r.body.size() * 50 + 1024);
    unsigned long n = out.size();
    if (gzdecompress(reinterpret_cast<const unsigned char*>(r.body.data()), r.body.size(), out.data(), &n) == 0)
      text.assign(reinterpret_cast<char*>(out.data()), n);
  }
  r.jsonOk = Json::Reader().parse(text, r.json);
  return r;
}

// Registers two extra endpoints before Start, one with required fields and one that throws, so
// every test, including the parameterized ones, can reach them.
class SampleServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Endpoint strict;
    strict.path = "/test/strict";
    strict.methods = {"POST"};
    strict.requiredFields = {"userid", "plan"};
    strict.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                        Quillon::Services::ServiceContext&) { reply.json["ok"] = rq.json["userid"]; };
    services_.AddEndpoint(strict);
    Endpoint throws;
    throws.path = "/test/throws";
    throws.methods = {"GET"};
    throws.handler = [](const Quillon::Services::ServiceRequest&, Quillon::Services::ServiceReply&,
                        Quillon::Services::ServiceContext&) { throw std::runtime_error("boom"); };
    services_.AddEndpoint(throws);
    // Default options pick a free loopback port and the default seed checked in the info test.
    ASSERT_TRUE(services_.Start(ServicesOptions()));
  }
  SampleServices services_;
};

TEST_F(SampleServicesTest, StartsOnAFreeLoopbackPort) {
  EXPECT_GT(services_.Port(), 0);
  EXPECT_EQ(services_.BaseUrl(), "http://127.0.0.1:" + std::to_string(services_.Port()));
  Reply r = Send(services_.BaseUrl(), methods::GET, "/verdan/info");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.json["service"].asString(), "verdan-services");
  EXPECT_EQ(r.json["seed"].asUInt(), 20261213u);
}

// The fixture's server is also running; a second server on the chosen port works, a third on the
// same port must fail to start, and Stop clears IsRunning.
TEST_F(SampleServicesTest, StartsOnAChosenPortAndRefusesATakenOne) {
  SampleServices other;
  ServicesOptions o;
  o.port = Quillon::Testing::NetFreePort();
  ASSERT_TRUE(other.Start(o));
  EXPECT_EQ(other.Port(), o.port);
  SampleServices third;
  EXPECT_FALSE(third.Start(o));
  other.Stop();
  EXPECT_FALSE(other.IsRunning());
}

TEST_F(SampleServicesTest, UniverseIsRealisticWithEveryMarketSuffix) {
  const auto& all = services_.Data().Securities();
  EXPECT_GE(all.size(), 1000u);
  std::set<std::string> suffixes, codes;
  for (const auto& s : all) {
    // Takes the text after the last dot; a code without a dot would yield the whole code, since
    // npos + 1 is 0.
    suffixes.insert(s.code.substr(s.code.rfind('.') + 1));
    codes.insert(s.code);
  }
  EXPECT_EQ(codes.size(), all.size());  // unique codes
  for (const char* m : {"sh", "sz", "hk", "fe"}) EXPECT_TRUE(suffixes.count(m)) << m;
  // Besides the four named suffixes, at least ten distinct ones must exist.
  EXPECT_GE(suffixes.size(), 10u);
  Reply r = Send(services_.BaseUrl(), methods::GET, "/verdan/securities?market=hk&limit=3");
  ASSERT_TRUE(r.jsonOk);
  ASSERT_EQ(r.json["data"].size(), 3u);
  for (const auto& item : r.json["data"])
    EXPECT_EQ(item["code"].asString().substr(item["code"].asString().size() - 3), ".hk");
}

// The default seed must give byte-identical listings across servers, while seed 7 must give
// different data and a different hash.
TEST_F(SampleServicesTest, SameSeedSameDataOtherSeedOtherData) {
  SampleServices same, other;
  ServicesOptions o;
  ASSERT_TRUE(same.Start(o));
  o.seed = 7;
  ASSERT_TRUE(other.Start(o));
  Reply a = Send(services_.BaseUrl(), methods::GET, "/verdan/securities");
  Reply b = Send(same.BaseUrl(), methods::GET, "/verdan/securities");
  Reply c = Send(other.BaseUrl(), methods::GET, "/verdan/securities");
  EXPECT_EQ(a.body, b.body);
  EXPECT_NE(a.json["data"], c.json["data"]);
  EXPECT_EQ(services_.Data().Hash("k"), same.Data().Hash("k"));
  EXPECT_NE(services_.Data().Hash("k"), other.Data().Hash("k"));
}

// Gzip needs both the client's Accept-Encoding and the endpoint's consent; the zipped body must be
// smaller yet decode to the same JSON.
TEST_F(SampleServicesTest, GzipOnlyWhenTheEndpointAndTheClientAgree) {
  Reply plain = Send(services_.BaseUrl(), methods::GET, "/verdan/securities");
  EXPECT_EQ(plain.headers.count("content-encoding"), 0u);
  Reply zipped =
      Send(services_.BaseUrl(), methods::GET, "/verdan/securities", "", {{"Accept-Encoding", "gzip, deflate"}});
  EXPECT_EQ(zipped.headers["content-encoding"], "gzip");
  EXPECT_LT(zipped.body.size(), plain.body.size());
  EXPECT_EQ(zipped.json, plain.json);
  Reply info = Send(services_.BaseUrl(), methods::GET, "/verdan/info", "", {{"Accept-Encoding", "gzip"}});
  EXPECT_EQ(info.headers.count("content-encoding"), 0u);  // endpoint without gzip
}

// One bad request: name also names the test instance, status is the expected HTTP code, and error
// is the expected "error" string of the JSON body.
struct BadCase {
  const char* name;
  const char* method;
  const char* path;
  const char* body;
  int status;
  const char* error;
};

// Lets gtest print a failing case by its name instead of raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// Inherits the fixture, so the test endpoints exist for every case.
class BadRequestTest : public SampleServicesTest, public ::testing::WithParamInterface<BadCase> {};

// Each error must be a JSON body repeating the status as code, with a non-empty message, and must
// not take the server down.
TEST_P(BadRequestTest, ClearJsonError) {
  const BadCase& c = GetParam();
  Reply r = Send(services_.BaseUrl(), c.method, c.path, c.body);
  EXPECT_EQ(r.status, c.status);
  ASSERT_TRUE(r.jsonOk) << r.body;
  EXPECT_EQ(r.json["code"].asInt(), c.status);
  EXPECT_EQ(r.json["error"].asString(), c.error);
  EXPECT_FALSE(r.json["message"].asString().empty());
  // And the server is still there.
  EXPECT_EQ(Send(services_.BaseUrl(), methods::GET, "/verdan/info").status, 200);
}

// The name generator uses each case's name, so the names must stay unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRequestTest,
    ::testing::Values(BadCase{"MalformedJson", "POST", "/verdan/echo", "{\"a\":", 400, "malformed_json"},
                      BadCase{"NotAnObject", "POST", "/verdan/echo", "[1,2]", 400, "malformed_json"},
                      BadCase{"EmptyBody", "POST", "/verdan/echo", "", 400, "malformed_json"},
                      BadCase{"MissingFields", "POST", "/test/strict", "{\"userid\":\"a\"}", 400, "missing_field"},
                      BadCase{"WrongMethod", "GET", "/verdan/echo", "", 405, "method_not_allowed"},
                      BadCase{"UnknownPath", "GET", "/no/such/thing", "", 404, "not_found"},
                      BadCase{"HandlerThrows", "GET", "/test/throws", "", 500, "internal"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// Both missing fields are listed, in the order they were required.
TEST_F(SampleServicesTest, MissingFieldsAreListed) {
  Reply r = Send(services_.BaseUrl(), methods::POST, "/test/strict", "{}");
  EXPECT_EQ(r.json["message"].asString(), "missing field: userid, plan");
  EXPECT_EQ(r.json["fields"].size(), 2u);
}

// DELETE is refused with 405, and the Allow header lists the endpoint's methods.
TEST_F(SampleServicesTest, WrongMethodNamesTheAllowedOnes) {
  Reply r = Send(services_.BaseUrl(), methods::DEL, "/verdan/securities");
  EXPECT_EQ(r.status, 405);
  EXPECT_EQ(r.headers["allow"], "GET, POST");
}

TEST_F(SampleServicesTest, AccessLogInMemoryAndInAFile) {
  // mkdtemp replaces the Xs in place, so dir then names the created directory.
  char dir[] = "/tmp/verdan-access-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::string path = std::string(dir) + "/access.log";
  SampleServices s;
  ServicesOptions o;
  o.accessLogPath = path;
  ASSERT_TRUE(s.Start(o));
  Send(s.BaseUrl(), methods::GET, "/verdan/info?x=1");
  Send(s.BaseUrl(), methods::POST, "/verdan/echo", "{bad");
  // Stop comes first so that both requests are recorded before the in-memory log and the file are
  // read.
  s.Stop();
  auto log = s.AccessLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/verdan/info");
  EXPECT_EQ(log[0].query, "x=1");
  EXPECT_EQ(log[0].status, 200);
  EXPECT_EQ(log[1].status, 400);
  std::ifstream f(path);
  std::string l1, l2;
  std::getline(f, l1);
  std::getline(f, l2);
  // rfind from position 0 checks for a prefix: method, path with query, and status, followed by
  // more fields after the space.
  EXPECT_EQ(l1.rfind("GET /verdan/info?x=1 200 ", 0), 0u) << l1;
  EXPECT_EQ(l2.rfind("POST /verdan/echo 400 ", 0), 0u) << l2;
  unlink(path.c_str());
  rmdir(dir);
}

// A fault with times 1 overrides a single reply, here an empty 204, and then expires.
TEST_F(SampleServicesTest, FaultsOverrideAndExpire) {
  Quillon::Services::Fault f;
  f.status = 204;
  f.times = 1;
  services_.SetFault("/verdan/info", f);
  Reply r = Send(services_.BaseUrl(), methods::GET, "/verdan/info");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.body, "");
  EXPECT_EQ(Send(services_.BaseUrl(), methods::GET, "/verdan/info").status, 200);
  // Reset so that the previous status and count do not carry over into the wildcard fault.
  f = Quillon::Services::Fault();
  f.garbageBody = true;
  services_.SetFault("/verdan/*", f);
  // The wildcard covers every path under /verdan/ until ClearFaults.
  EXPECT_EQ(Send(services_.BaseUrl(), methods::GET, "/verdan/info").body, "this is not json{");
  services_.ClearFaults();
  EXPECT_TRUE(Send(services_.BaseUrl(), methods::GET, "/verdan/info").jsonOk);
}

TEST_F(SampleServicesTest, EmbeddedInstanceForTheVerdanProgram) {
  std::string url = Quillon::Services::StartEmbeddedServices();
  ASSERT_FALSE(url.empty());
  // A second start returns the same URL, so there is only one embedded instance.
  EXPECT_EQ(Quillon::Services::StartEmbeddedServices(), url);  // one instance
  EXPECT_EQ(Send(url, methods::GET, "/verdan/info").status, 200);
  Quillon::Services::StopEmbeddedServices();
  // cpprestsdk keeps a port's acceptor while other listeners of the process are
  // open, so a stopped server either refuses or answers 404 without the endpoints.
  int status = 0;
  // A refused connection throws from Send, and is recorded as -1.
  try {
    status = Send(url, methods::GET, "/verdan/info").status;
  } catch (const std::exception&) {
    status = -1;
  }
  EXPECT_NE(status, 200);
}

}  // namespace
