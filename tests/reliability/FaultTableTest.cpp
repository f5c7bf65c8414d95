// Every fault a service can show, against the three downloads that matter most:
// the report list, the analysis store and the menu update. Under each fault the
// call returns, the progress closes, the data and files of the earlier successful
// run stay as they were, and the failure is logged in the module's own form.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/VirtualData.h"
#include "frame/FrameMenu.h"
#include "host/Chart.h"
#include "host/Module.h"
#include "host/Securities.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "net/NetRequest.h"
#include "report/VirtualListData.h"
#include "services/SampleServices.h"
#include "services/endpoints/IndexTreeCatalogue.h"
#include "support/TestHome.h"

namespace V = Quillon::ORB::VERDAN;
using Quillon::Host::MessageLoop;
using Quillon::Services::Fault;

namespace {

// The report and analysis stores both post to their own paths, so a fault set on one path leaves
// the other endpoints of the sample services answering normally.
const char* const kReportPath = "/ehr-interface/Test/PostTestApi";
const char* const kAnalysisPath = "/ehr-interface/API/Analysis";
const char* const kMenuPath = "/sx-api/API/sxGetMenu";
// Report downloads log under this tag, and the analysis rows expect it too; for `kReportTag` and
// `kMenuTag` a row's expected line is the tag plus the failure text.
const char* const kReportTag = "[VirtualListData::DownloadTask]";
const char* const kMenuTag = "[FrameMenu::DownLoad]";

// An HTTP peer on loopback that reads a request, promises a 4096-byte body, sends
// the first few bytes of it and closes the connection.
class DroppingServer {
 public:
  // Binding to port 0 lets the kernel pick a free loopback port; `getsockname` then reads that
  // port back so `BaseUrl` can name it. The accept thread starts only once `port_` is set.
  DroppingServer() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 16);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // `stop_` is set first, and shutting down and closing the listening socket makes the blocked
  // `accept` fail, so `Serve` returns and `join` cannot hang.
  ~DroppingServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Counts the replies sent, which is how `ExpectFaultMet` knows the dropping peer was really
  // reached.
  int Answered() const { return answered_.load(); }

 private:
  // Handles one connection at a time. It reads the whole request (head plus `Content-Length` body)
  // before replying, so the client is already waiting on the reply when the body is cut short.
  void Serve() {
    while (!stop_) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[4096];
      // `npos` means the head has not been parsed yet; after parsing it holds the body length, or
      // 0 when no `Content-Length` is present.
      size_t bodyNeeded = std::string::npos;
      for (;;) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        // A peer that closes or errors early still gets the truncated reply below.
        if (n <= 0) break;
        request.append(buf, (size_t)n);
        size_t end = request.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        if (bodyNeeded == std::string::npos) {
          bodyNeeded = 0;
          // Only the head is lowercased, so the header name matches in any case.
          std::string lower = request.substr(0, end);
          for (auto& ch : lower) ch = (char)tolower((unsigned char)ch);
          size_t cl = lower.find("content-length:");
          // 15 is the length of "content-length:", and `stoul` skips the spaces after it. With the
          // head ending at offset 100 and "Content-Length: 12", the loop stops once 116 bytes have
          // arrived.
          if (cl != std::string::npos) bodyNeeded = std::stoul(lower.substr(cl + 15));
        }
        if (request.size() >= end + 4 + bodyNeeded) break;
      }
      // Promises 4096 bytes but sends only an unfinished JSON prefix, then closes. The client sees
      // the connection end mid-body.
      const std::string reply =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
          "4096\r\n\r\n{\"symbol\":[\"600000.sh\",";
      send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ++answered_;
      shutdown(c, SHUT_RDWR);
      close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

// A JSON object that gzips to far less than a twentieth of its size.
std::string Oversized() { return "{\"symbol\":[]" + std::string(200000, ' ') + "}"; }

struct FaultRow {
  const char* name;
  Fault fault;
  // When true, `Inject` starts a `DroppingServer` and ignores `fault`.
  bool dropConnection;  // answered by DroppingServer instead of the services
  bool shortTimeout;    // the request time-out goes down to 300 ms
  // Log text expected for the report and analysis downloads (a line contains it);
  // for the menu, "" means the parser silently rejects the document.
  std::string listLog, analysisLog, menuLog;
};

// Each row's position is the test parameter, and `RowName` turns its `name` into the test suffix,
// so names must be unique and usable as identifiers.
std::vector<FaultRow> Faults() {
  // Builds a fault that sets only the HTTP status and leaves every other field at its default.
  auto status = [](int s) {
    Fault f;
    f.status = s;
    return f;
  };
  Fault garbage;
  garbage.garbageBody = true;
  Fault wrongTypes;
  // Every key here has a different JSON type from the same key in the `truncated` body, so no
  // field the parsers read has the type they expect.
  wrongTypes.body = R"({"symbol":"600000.sh","index":[1],"data":{"x":1},"field":"1","group":7,"menu":"m"})";
  Fault truncated;
  truncated.body = R"({"symbol":["600000.sh"],"index":{"guid":"g"},"data":[1],"field":[1],"group":"g","menu":[]})";
  truncated.truncateGzip = true;
  Fault oversized;
  oversized.body = Oversized();
  oversized.gzip = 1;
  // 1500 ms is five times the 300 ms time-out that the `slowPastTimeout` row switches on, so the
  // request gives up first.
  Fault slow;
  slow.delayMs = 1500;
  // Rows whose fault happens at transport or status level expect the report tag for both the
  // report and the analysis downloads.
  const std::string list = kReportTag, menu = kMenuTag;
  return {
      {"status500", status(500), false, false, list + " failed. status code :500", list + " failed. status code :500",
       menu + " failed. status code :500"},
      {"status204", status(204), false, false, list + " failed. status code :204", list + " failed. status code :204",
       menu + " failed. status code :204"},
      {"status304", status(304), false, false, list + " failed. status code :304", list + " failed. status code :304",
       menu + " failed. status code :304"},
      {"garbageBody", garbage, false, false, list + " exception:", list + " exception:", menu + " exception:"},
      {"wrongJsonTypes", wrongTypes, false, false, "[VirtualListData::FillJsonData] Data error.\r\n{",
       "[VirtualData::FillJsonData] Data error.\r\n{", ""},
      {"truncatedGzip", truncated, false, false, "[VirtualListData::FillJsonData] Data error.\r\nnull",
       "[VirtualData::FillJsonData] Data error.\r\nnull", ""},
      {"oversizedGzip", oversized, false, false, "[VirtualListData::FillJsonData] Data error.\r\nnull",
       "[VirtualData::FillJsonData] Data error.\r\nnull", ""},
      {"slowPastTimeout", slow, false, true, list + " exception:", list + " exception:", menu + " exception:"},
      {"droppedMidBody", Fault(), true, false, list + " exception:", list + " exception:", menu + " exception:"},
  };
}

// Rebuilds the whole table just to read one name.
std::string RowName(const ::testing::TestParamInfo<size_t>& info) { return Faults()[info.param].name; }

class FaultTableTest : public verdan_test::HostFixture, public ::testing::WithParamInterface<size_t> {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The row is copied, so the table is built again for each test instance.
    row_ = Faults()[GetParam()];
    services_ = std::make_unique<Quillon::Services::SampleServices>();
    ASSERT_TRUE(services_->Start({}));
    // The menu base is a static setting shared by every `FrameMenu`. `TearDown` clears it so it
    // does not carry over to the next test.
    V::FrameMenu::SetApiBaseOverride(services_->BaseUrl());
    RECT rc{};
    rc.right = 800;
    rc.bottom = 600;
    chart_ = std::make_unique<Quillon::UI::ChartContainer>();
    ASSERT_TRUE(chart_->Create(nullptr, rc));
    // Records each splash on/off change under the mutex, which `SplashClosed` also takes while
    // reading.
    chart_->SetSplashObserver([this](bool on, const std::string&) {
      std::lock_guard<std::mutex> lock(splashMutex_);
      splashOn_.push_back(on);
    });
  }

  void TearDown() override {
    // Undoes the short request time-out and the menu base override first. Then it waits for every
    // pooled task before the chart and services they may still use are destroyed.
    V::Net::Testing::ResetClientConfig();
    V::FrameMenu::SetApiBaseOverride("");
    Quillon::Host::TaskPool::WaitAll();
    chart_.reset();
    services_.reset();
    dropper_.reset();
    HostFixture::TearDown();
  }

  // Switches the fault on for `path` (or points `setBase` at the dropping peer).
  void Inject(const std::string& path, const std::function<void(const std::string&)>& setBase) {
    // The dropping peer is created only here, after the first successful run, so that run always
    // goes to the sample services.
    if (row_.dropConnection) {
      dropper_ = std::make_unique<DroppingServer>();
      setBase(dropper_->BaseUrl());
    } else {
      services_->SetFault(path, row_.fault);
    }
    if (row_.shortTimeout) V::Net::Testing::SetRequestTimeout(std::chrono::milliseconds(300));
    // Restarting the capture drops the lines of the first run, so `HasLineContaining` only sees
    // what the faulted run logged.
    TavChartLog::StopCapture();
    TavChartLog::StartCapture();
  }

  // Closed means the chart reports the splash off, and the last recorded change was off. At least
  // one change must exist, so a splash that never opened does not count.
  bool SplashClosed() {
    std::lock_guard<std::mutex> lock(splashMutex_);
    return !chart_->IsSplashEnabled() && !splashOn_.empty() && !splashOn_.back();
  }

  // The injected fault was really met (guards against a fault on the wrong path).
  void ExpectFaultMet(const std::string& path) {
    if (row_.dropConnection) {
      EXPECT_GE(dropper_->Answered(), 1);
      return;
    }
    // Counts the service's access-log entries for `path`.
    int hits = 0;
    for (const auto& a : services_->AccessLog())
      if (a.path == path) ++hits;
    EXPECT_GE(hits, 1) << path;
  }

  FaultRow row_;
  std::unique_ptr<Quillon::Services::SampleServices> services_;
  std::unique_ptr<DroppingServer> dropper_;
  std::unique_ptr<Quillon::UI::ChartContainer> chart_;
  std::mutex splashMutex_;
  std::vector<bool> splashOn_;
};

// The first stocks of the sample universe: the companies the services have values for.
std::vector<Quillon::Host::SecurityRecord> FirstStocks(const Quillon::Services::SampleData& data, size_t n) {
  // Keeps the first `n` stocks in `Securities()` order, or fewer if the data has fewer.
  std::vector<Quillon::Host::SecurityRecord> out;
  for (const auto& s : data.Securities())
    if (s.kind == Quillon::Host::kKindStock && out.size() < n) out.push_back(s);
  return out;
}

// A closing price of the sample indicator catalogue (no parameters).
std::string ClosingPriceGuid(const Quillon::Services::SampleData& data) {
  for (const auto& ind : Quillon::Services::IndexCatalogueFor(data).indicators)
    if (ind.name == "收盘价" && ind.params.empty()) return ind.guid;
  // Returns empty when no indicator has that name without parameters.
  return std::string();
}

TEST_P(FaultTableTest, ReportDownloadKeepsItsCellsAndClosesTheSplash) {
  using namespace V::ReportView;
  auto list = std::make_shared<VirtualListData>();
  // The paint object draws from `list`, which must outlive it. `DetachView` at the end unhooks it
  // before `list` is released.
  auto* paint = chart_->CreateChartExtendPaint(10082, "CHART_EXTEND_MULTILINE_LIST", list.get());
  ASSERT_NE(paint, nullptr);
  HWND owner = Quillon::Host::CreateHostWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
  list->SetApiBase(services_->BaseUrl());
  list->SetMarket("沪深");
  list->AttachView(chart_.get(), paint, owner);
  for (const auto& s : FirstStocks(services_->Data(), 8)) list->AddSecurity(s.code, s.name);
  list->AddColumn(
      std::make_shared<ReportIndexData>("收盘价", ClosingPriceGuid(services_->Data()), kValueDecimal, "double"));
  // Both conditions must hold at once: the download has ended and the splash has been closed. The
  // loop gives up after 20 s and returns false.
  auto done = [&] {
    return MessageLoop::Instance().RunUntil([&] { return !list->IsDownloading() && SplashClosed(); },
                                            std::chrono::seconds(20));
  };
  auto cells = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < list->GetRowCount(); ++r) {
      auto* items = list->GetItem(r, 2);
      out.push_back(items && items->GetCount() ? (*items)[0].text : std::string("<none>"));
    }
    return out;
  };

  ASSERT_TRUE(list->StartDownload());
  ASSERT_TRUE(done());
  const std::vector<std::string> before = cells();
  ASSERT_NE(before[0], "--");  // the sample services filled the first run

  // For the dropping row, only this list's base moves to the dropping peer; the services keep
  // serving every other path.
  Inject(kReportPath, [&](const std::string& base) { list->SetApiBase(base); });
  ASSERT_TRUE(list->StartDownload());
  ASSERT_TRUE(done()) << "the download never ended";
  // A failed download must leave no queued task behind.
  EXPECT_EQ(list->GetPendingTasks(), 0);
  // The faulted run must leave every cell exactly as the first run filled it.
  EXPECT_EQ(cells(), before);
  EXPECT_TRUE(HasLineContaining(row_.listLog)) << row_.listLog;
  ExpectFaultMet(kReportPath);

  // The view is detached before its owner window is destroyed.
  list->DetachView();
  DestroyWindow(owner);
}

TEST_P(FaultTableTest, AnalysisDownloadKeepsItsCellsAndFinishes) {
  using namespace V::DataAnalysis;
  TavModule9 module;
  std::vector<WPARAM> finished;
  // Records the `WPARAM` of each completion message. The count adds up across runs, so the second
  // run waits for a total of 2.
  HWND window = Quillon::Host::CreateHostWindow([&finished](HWND, UINT msg, WPARAM wp, LPARAM) -> LRESULT {
    if (msg == VirtualData::kMsgDownloadFinished) finished.push_back(wp);
    return 0;
  });
  auto store = std::make_shared<VirtualData>();
  store->SetApiBase(services_->BaseUrl());
  store->SetOwner(&module, chart_.get());
  store->SetWindow(window);
  for (const auto& s : FirstStocks(services_->Data(), 8)) store->AddRow(s.code, s.name);
  auto index = std::make_shared<VirtaulIndexData>("市值（万元）", 1, kAnalysisPath, 0x2EC8CA, kChartTypeBar, 0, "市值",
                                                  "label-市值", 0);
  store->AddIndex(index);
  auto run = [&](size_t count) {
    // A request that `RequestData` refuses to start counts as a failure, without waiting.
    if (!store->RequestData()) return false;
    return MessageLoop::Instance().RunUntil(
        // The completion message ends the progress: the module closes its splash on it.
        [&] { return finished.size() >= count && !store->IsDownloading(); }, std::chrono::seconds(20));
  };
  auto texts = [&] {
    std::vector<std::string> out;
    for (int pos = 0; pos < store->GetRowCount(); ++pos) out.push_back(store->GetCellText(pos, index->column));
    return out;
  };

  ASSERT_TRUE(run(1));
  const std::vector<std::string> before = texts();
  // The first run must have filled the first row, or an unchanged table would prove nothing.
  ASSERT_FALSE(before[0].empty());

  Inject(kAnalysisPath, [&](const std::string& base) { store->SetApiBase(base); });
  store->ResetDownloaded();
  ASSERT_TRUE(run(2)) << "the download never finished";
  EXPECT_EQ(texts(), before);
  EXPECT_TRUE(HasLineContaining(row_.analysisLog)) << row_.analysisLog;
  ExpectFaultMet(kAnalysisPath);

  store->ClearOwner();
  DestroyWindow(window);
}

TEST_P(FaultTableTest, MenuUpdateKeepsTheMenuFilesAndWorkspaceFiles) {
  V::FrameMenu menu;
  // The first update, made with the healthy services, must succeed with 1 and produce at least one
  // top item. That gives the later comparison something to protect.
  ASSERT_EQ(menu.UpdateMenu("standard"), 1);
  const size_t topItems = menu.GetTopItems().size();
  ASSERT_GT(topItems, 0u);
  auto snapshot = [&] {
    std::map<std::string, std::string> out;
    // Captures both workspace menu files, plus the content of every downloaded file item keyed by
    // its local path. Any write, deletion or new path then shows up as a difference.
    out["localmenu.json"] = ReadHomeFile("syswsp/" + account_ + "/localmenu.json");
    out["downloadmenu.json"] = ReadHomeFile("syswsp/" + account_ + "/downloadmenu.json");
    for (const auto& entry : menu.GetFileItems()) {
      std::string content;
      Quillon::Path::ReadFile(entry.second->GetLocalPath(), content);
      out[entry.second->GetLocalPath()] = content;
    }
    return out;
  };
  const auto before = snapshot();
  ASSERT_FALSE(before.at("localmenu.json").empty());

  Inject(kMenuPath, [](const std::string& base) { V::FrameMenu::SetApiBaseOverride(base); });
  auto started = std::chrono::steady_clock::now();
  V::FrameMenu again;            // takes the API base in force now
  again.UpdateMenu("standard");  // returns: 0 for a failed request, 1 for a rejected document
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  // The first menu object must be untouched by the failed update of the second.
  EXPECT_EQ(menu.GetTopItems().size(), topItems);
  EXPECT_EQ(snapshot(), before);
  // Rows whose document is rejected silently log nothing to match, so only the rows with an
  // expected line are checked.
  if (!row_.menuLog.empty()) {
    EXPECT_TRUE(HasLineContaining(row_.menuLog)) << row_.menuLog;
  }
  // No save line means no menu file was rewritten under the fault.
  EXPECT_FALSE(HasLineContaining("[FrameMenu::SaveJsonFile] save file:"));
  ExpectFaultMet(kMenuPath);
}

// One instance per fault row, numbered from 0.
INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest, ::testing::Range<size_t>(0, Faults().size()), RowName);

}  // namespace
