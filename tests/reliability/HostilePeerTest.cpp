// Every transport of the module against a peer on loopback that drips, stalls,
// floods and inflates. Under each, the request ends within its deadline, holds no
// more memory than its reply limit, tells why it failed, and the log stays small.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/NetBounds.h"
#include "host/NetJson.h"
#include "host/Window.h"
#include "net/HttpHelper.h"
#include "net/NetRequest.h"
#include "report/ReportNodeData.h"
#include "report/TreeIndexDataLookup.h"
#include "services/SampleServices.h"
#include "support/HostilePeer.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Host::MessageLoop;
using verdan_test::HostilePeer;

namespace {

// Matches the "within 2000 ms" text the stalling peers are expected to report.
constexpr std::chrono::milliseconds kDeadline(2000);
// 4 MiB (4194304 bytes) for data replies. The small limit below is 64 KiB (65536 bytes), which is
// the number a flood against `LogonDownload` is expected to name.
constexpr size_t kDataLimit = 4u << 20;
constexpr size_t kSmallLimit = 64u << 10;

// What a transport reports: whether it failed, and the text it gave or logged.
struct Result {
  bool failed = false;
  std::string why;
};

using Transport = std::function<Result(const std::string& base)>;

struct TransportRow {
  const char* name;
  Transport run;
  size_t limit;  // the reply limit it reads under
};

// Joins the captured log lines, one per line, so a transport that reports only through the log can
// still be searched for its reason.
std::string Joined(const std::vector<TavChartLog::Line>& lines) {
  std::string all;
  for (const auto& l : lines) all += l.text + "\n";
  return all;
}

std::vector<TransportRow> Transports() {
  return {
      {"SendAndWait",
       [](const std::string& base) {
         // A null JSON value delivered to `onJson` also counts as failure, since this layer may
         // hand over null instead of setting `failed`.
         V::Net::Request r;
         r.tag = "[Hostile::Wait]";
         r.baseUrl = base;
         r.path = "/ehr-interface/Test/PostTestApi";
         r.body["symbol"] = "600000.sh";
         bool gotNull = false;
         r.onJson = [&](const Json::Value& v) { gotNull = v.isNull(); };
         V::Net::Outcome o = V::Net::SendAndWait(r);
         return Result{o.failed || gotNull, o.error};
       },
       kDataLimit},
      {"SendAsync",
       [](const std::string& base) {
         V::Net::Request r;
         r.tag = "[Hostile::Async]";
         r.baseUrl = base;
         r.path = "/ehr-interface/API/Analysis";
         bool gotNull = false;
         r.onJson = [&gotNull](const Json::Value& v) { gotNull = v.isNull(); };
         // The callback may arrive on another thread, so the flag is atomic. The loop waits up to
         // 60 s, well past the deadline, so a transport that ignores the deadline shows up in the
         // time check, not as a hang here.
         std::atomic<bool> done{false};
         V::Net::Outcome out;
         V::Net::SendAsync(r, [&](const V::Net::Outcome& o) {
           out = o;
           done = true;
         });
         MessageLoop::Instance().RunUntil([&] { return done.load(); }, std::chrono::seconds(60));
         return Result{out.failed || gotNull, out.error};
       },
       kDataLimit},
      {"LogonDownload",
       [](const std::string& base) {
         std::string out;
         // A return of 0 means the download failed. This transport's reason is read from the log.
         const int ok = V::HttpHelper::HTTPDownload(base + "/sx-api/API/sxLogin", "{\"user\":\"a\"}", out);
         return Result{ok == 0, Joined(TavChartLog::CapturedLines())};
       },
       kSmallLimit},
      {"NetJsonDownload",
       [](const std::string& base) {
         std::string out;
         const int ok = HttpDownload("POST", "", "{\"plan\":1}", base + "/sx-api/API/sxPlanOp", out, 1);
         return Result{ok == 0, Joined(TavChartLog::CapturedLines())};
       },
       kDataLimit},
      {"NetJsonMessage",
       [](const std::string& base) {
         Result res;
         bool got = false;
         // Only the message id given to `RequestHttpCtrl` below is handled. The handler releases
         // the reply data it receives, and any status other than 200 counts as failure.
         HWND hwnd = Quillon::Host::CreateHostWindow([&](HWND, UINT msg, WPARAM, LPARAM lp) -> LRESULT {
           if (msg != 30001) return 0;
           auto* data = reinterpret_cast<HttpMsgData*>(lp);
           res.failed = data->GetStatus() != 200;
           res.why = data->GetError();
           data->Release();
           got = true;
           return 0;
         });
         RequestHttpCtrl(base + "/ehr-interface/sxAPI/treeList", hwnd, 30001, 1, "{}", 1);
         MessageLoop::Instance().RunUntil([&] { return got; }, std::chrono::seconds(60));
         DestroyWindow(hwnd);
         return res;
       },
       kDataLimit},
  };
}

struct PeerRow {
  const char* name;
  HostilePeer::Kind kind;
  // Text the failure names; "%limit" stands for the transport's reply limit.
  std::string why;
  // The gzip bomb is only paired with the first two transports, `SendAndWait` and `SendAsync`.
  bool gzipAware;  // only the JSON request layer inflates
};

std::vector<PeerRow> Peers() {
  return {
      {"drip", HostilePeer::Drip, "no complete reply within 2000 ms", false},
      {"dripHead", HostilePeer::DripHead, "no complete reply within 2000 ms", false},
      {"stall", HostilePeer::Stall, "no complete reply within 2000 ms", false},
      {"flood", HostilePeer::Flood, "reply refused: 1073741824 bytes, over the limit of %limit bytes", false},
      {"floodChunked", HostilePeer::FloodChunked, "reply refused: at least ", false},
      {"gzipBomb", HostilePeer::GzipBomb, "reply refused: gzip body of ", true},
  };
}

struct Case {
  size_t peer, transport;
};

// Peer-major order: the five plain peers each meet all five transports, and the gzip bomb meets
// two, giving 27 cases. A case's index is its parameter.
std::vector<Case> Cases() {
  std::vector<Case> out;
  const auto peers = Peers();
  const auto transports = Transports();
  for (size_t p = 0; p < peers.size(); ++p)
    for (size_t t = 0; t < transports.size(); ++t)
      if (!peers[p].gzipAware || t < 2) out.push_back({p, t});
  return out;
}

std::string CaseName(const ::testing::TestParamInfo<size_t>& info) {
  const Case c = Cases()[info.param];
  // For example "flood_LogonDownload".
  return std::string(Peers()[c.peer].name) + "_" + Transports()[c.transport].name;
}

// A missing file counts as 0 bytes, so a log first created during the test counts in full.
off_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

class HostilePeerTest : public verdan_test::HostFixture, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The current bounds are saved so `TearDown` can restore them after the test has narrowed
    // them.
    saved_ = Quillon::Host::GetNetBounds();
    Quillon::Host::NetBounds b;
    b.deadline = kDeadline;
    b.dataReplyBytes = kDataLimit;
    b.smallReplyBytes = kSmallLimit;
    Quillon::Host::SetNetBounds(b);
    // Logging goes into the test home so the test can measure how much the log file grows.
    TavChartLog::SetLogDirectory(Home() + "log");
  }
  void TearDown() override {
    TavChartLog::SetLogDirectory("");
    Quillon::Host::SetNetBounds(saved_);
    Quillon::Host::TaskPool::WaitAll();
    HostFixture::TearDown();
  }
  Quillon::Host::NetBounds saved_;
};

TEST_P(HostilePeerTest, EndsInTimeWithinItsMemoryAndSaysWhy) {
  const Case c = Cases()[GetParam()];
  const PeerRow peerRow = Peers()[c.peer];
  const TransportRow transport = Transports()[c.transport];
  // A gzip bomb of 256 MB inflated (some 250 KB on the wire) passes the
  // 20 x bound and the data limit alike; a flood announces 1 GB.
  HostilePeer peer(peerRow.kind, peerRow.kind == HostilePeer::GzipBomb ? 256ull << 20 : 1ull << 30);
  peer.intervalMs = 150;

  const size_t peakBefore = verdan_test::PeakResidentBytes();
  const off_t logBefore = FileSize(Home() + "log/verdan.log");
  const auto started = std::chrono::steady_clock::now();
  Result r = transport.run(peer.BaseUrl());
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_TRUE(r.failed);
  std::string why = peerRow.why;
  const size_t at = why.find("%limit");
  // 6 is the length of "%limit". For `LogonDownload` against the flood, the expected text becomes
  // "...over the limit of 65536 bytes".
  if (at != std::string::npos) why.replace(at, 6, std::to_string(transport.limit));
  // The reason may come from the returned text or from the log, so both are searched together.
  EXPECT_NE((r.why + "\n" + Joined(TavChartLog::CapturedLines())).find(why), std::string::npos)
      << "expected: " << why << "\ngot: " << r.why;
  EXPECT_GE(peer.Requests(), 1);
  // Bounds held: time (the deadline plus generous slack), memory (a few times the
  // limit, never the flood) and the log (a few lines, never the reply).
  EXPECT_LT(took, std::chrono::seconds(10));
  // The allowance is 8 × 4 MiB + 64 MiB = 96 MiB, well below both the 256 MiB bomb and the 1 GiB
  // flood.
  EXPECT_LT(verdan_test::PeakResidentBytes() - peakBefore, 8 * kDataLimit + (64u << 20));
  EXPECT_LT(FileSize(Home() + "log/verdan.log") - logBefore, 64 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Peers, HostilePeerTest, ::testing::Range<size_t>(0, Cases().size()), CaseName);

}  // namespace

namespace {

// A catalogue whose every folder lists 40 new folders: the indicator look-up walks
// it depth-first and would never end; it stops after a bounded number of requests
// and says so.
TEST(IndicatorLookupTest, StopsOnACatalogueWithoutEnd) {
  Quillon::Services::SampleServices services;
  std::atomic<int> asked{0};
  // Folder ids start at 100 and never repeat, so every reply opens 40 folders the walk has not
  // seen.
  std::atomic<int> nextId{100};
  Quillon::Services::Endpoint e;
  e.path = std::string("/") + V::ReportView::TreeIndexData::kTreeListPath;
  e.methods = {"POST"};
  e.handler = [&asked, &nextId](const Quillon::Services::ServiceRequest&, Quillon::Services::ServiceReply& rp,
                                Quillon::Services::ServiceContext&) {
    rp.json["code"] = 0;
    Json::Value result(Json::arrayValue);
    for (int k = 0; k < 40; ++k) {
      Json::Value folder;
      folder["sectionid"] = nextId.fetch_add(1);
      folder["name"] = "folder";
      result.append(folder);
    }
    rp.json["result"] = result;
    ++asked;
  };
  services.AddEndpoint(e);
  ASSERT_TRUE(services.Start({}));
  // The guid matches nothing, so the walk can only end by reaching its own request bound.
  const auto r = V::ReportView::TreeIndexData::LookupIndexByGuid("沪深", "NO-SUCH-GUID", services.BaseUrl());
  EXPECT_FALSE(r.found);
  // Both the folders loaded and the requests the service received must stay within the 2000 that
  // the error message names.
  EXPECT_LE(r.foldersLoaded, 2000);
  EXPECT_LE(asked.load(), 2000);
  EXPECT_NE(r.error.find("the walk stopped after 2000 folder requests"), std::string::npos) << r.error;
}

}  // namespace
