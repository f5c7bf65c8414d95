// Pattern A round trips against the sample services with six concurrent workers,
// measured against a raw cpprestsdk loop with the same concurrency in the same run.
// Prints both request rates and their ratio (target: pattern A >= 0.85 x raw).
//
//   http_pattern_a [seconds-per-round (default 1.5)] [rounds (default 4)]
// Rounds alternate raw and pattern A so that drift of a shared machine hits both.
#include <cpprest/http_client.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "net/NetRequest.h"
#include "services/SampleServices.h"

namespace Net = Quillon::ORB::VERDAN::Net;

namespace {

// Both sides use six concurrent workers, so their rates are compared at equal concurrency.
constexpr int kWorkers = 6;

// Rate counts only successful requests over the wall time; it is 0 when no time was recorded.
struct Result {
  long requests = 0;
  long failures = 0;
  double seconds = 0;
  double Rate() const { return seconds > 0 ? requests / seconds : 0; }
};

// Fn must supply MakeWorker(int) and Run(State&). Each thread builds its state once and then loops
// on Run until stop. The counters are relaxed because they are read only after the join.
template <typename Fn>
Result RunWorkers(double seconds, Fn oneRequest) {
  std::atomic<bool> stop{false};
  std::atomic<long> done{0}, failed{0};
  std::vector<std::thread> workers;
  auto started = std::chrono::steady_clock::now();
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      auto state = oneRequest.MakeWorker(w);
      while (!stop.load(std::memory_order_relaxed)) {
        if (oneRequest.Run(state))
          done.fetch_add(1, std::memory_order_relaxed);
        else
          failed.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  // A request still in flight when stop is set runs to completion, so the measured time slightly
  // exceeds the requested seconds.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : workers) t.join();
  Result r;
  // Measured after the join, so the time covers every counted request.
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  r.requests = done.load();
  r.failures = failed.load();
  return r;
}

// Each worker reuses one Net::Request, built once with the same fields as Raw's body.
struct PatternA {
  std::string base;
  struct State {
    Net::Request request;
    long parsed = 0;
  };
  State MakeWorker(int w) const {
    State s;
    s.request.tag = "[Bench::PatternA]";
    s.request.baseUrl = base;
    s.request.path = "/bench/echo";
    s.request.body["userid"] = "alice";
    s.request.body["worker"] = w;
    s.request.body["codes"] = "600000.sh,000001.sz,00700.hk";
    return s;
  }
  bool Run(State& s) const {
    bool ok = false;
    // ok is a local captured by reference, so this relies on SendAndWait having run onJson before
    // it returns. Success needs a parsed outcome whose echoed JSON still holds userid.
    s.request.onJson = [&ok](const Json::Value& v) { ok = v.isMember("userid"); };
    Net::Outcome o = Net::SendAndWait(s.request);
    return o.parsed && ok;
  }
};

// Each worker owns one http_client, held by shared_ptr so that State can be returned by value.
struct Raw {
  std::string base;
  struct State {
    std::shared_ptr<web::http::client::http_client> client;
    web::json::value body;
  };
  State MakeWorker(int w) const {
    State s;
    s.client = std::make_shared<web::http::client::http_client>(base);
    s.body[U("userid")] = web::json::value::string(U("alice"));
    s.body[U("worker")] = web::json::value::number(w);
    s.body[U("codes")] = web::json::value::string(U("600000.sh,000001.sz,00700.hk"));
    return s;
  }
  bool Run(State& s) const {
    try {
      // Any exception from the request or from extract_json counts as a failure instead of ending
      // the worker.
      web::json::value v = s.client->request(web::http::methods::POST, U("/bench/echo"), s.body)
                               .then([](const web::http::http_response& r) { return r.extract_json(); })
                               .get();
      return v.has_field(U("userid"));
    } catch (const std::exception&) {
      return false;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The same fallback applies here: non-numbers and values that are not positive give 1.5 s and 4
  // rounds.
  double seconds = argc > 1 ? std::atof(argv[1]) : 1.5;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 4;
  if (seconds <= 0) seconds = 1.5;
  if (rounds <= 0) rounds = 4;

  Quillon::Services::SampleServices services;
  Quillon::Services::Endpoint echo;
  echo.path = "/bench/echo";
  echo.methods = {"POST"};
  // Echoes the request JSON back, so both sides can check for userid in the reply.
  echo.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                    Quillon::Services::ServiceContext&) { reply.json = rq.json; };
  services.AddEndpoint(echo);
  if (!services.Start(Quillon::Services::ServicesOptions())) {
    std::fprintf(stderr, "cannot start the sample services\n");
    return 1;
  }
  PatternA a{services.BaseUrl()};
  Raw raw{services.BaseUrl()};

  // Warm-up of both paths (thread pool, connections).
  RunWorkers(0.3, raw);
  // Warm-up runs of 0.3 s for each side; their results are discarded.
  RunWorkers(0.3, a);

  Result ra, rr;
  // Sums over rounds, so Rate is total requests over total time; for example, 4 × 1.5 s per side
  // with 12,000 requests gives 2,000 per second.
  for (int i = 0; i < rounds; ++i) {
    Result x = RunWorkers(seconds, raw);
    Result y = RunWorkers(seconds, a);
    rr.requests += x.requests;
    rr.failures += x.failures;
    rr.seconds += x.seconds;
    ra.requests += y.requests;
    ra.failures += y.failures;
    ra.seconds += y.seconds;
  }
  services.Stop();

  // Falls back to 0 when the raw side recorded no successes, which avoids dividing by zero.
  double ratio = rr.Rate() > 0 ? ra.Rate() / rr.Rate() : 0;
  std::printf("http_pattern_a: %d workers, %d x %.1f s per side\n", kWorkers, rounds, seconds);
  std::printf("  raw cpprestsdk loop : %9.1f requests/s (%ld requests, %ld failed)\n", rr.Rate(), rr.requests,
              rr.failures);
  std::printf("  pattern A           : %9.1f requests/s (%ld requests, %ld failed)\n", ra.Rate(), ra.requests,
              ra.failures);
  std::printf("  ratio pattern A / raw: %.3f (target >= 0.85: %s)\n", ratio, ratio >= 0.85 ? "met" : "NOT met");
  return 0;
}
