// Shared pieces of the download benchmarks: the raw HTTP floor that a download
// through the module is measured against (the same POST requests sent by a plain
// cpprestsdk client on a number of workers, bodies read, not parsed).
#pragma once

#include <cpprest/http_client.h>
#include <json/json.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "host/JsonText.h"

namespace bench_support {

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// JSON text without white space, UTF-8 kept as it is (as the module sends it).
inline std::string CompactJson(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// User plus system CPU of the whole process (client and in-process services).
inline double ProcessCpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Rounds of the raw floor and the module's download taken in turn (after one raw
// warm-up): the best time of each and the process CPU each took per round.
struct RoundFigures {
  double bestRaw = 1e9, bestModule = 1e9, cpuRaw = 0, cpuModule = 0;
};
template <class Raw, class Module>
RoundFigures AlternateRounds(int rounds, Raw raw, Module module) {
  RoundFigures f;
  raw();
  for (int i = 0; i < rounds; ++i) {
    double c0 = ProcessCpuSeconds();
    f.bestRaw = std::min(f.bestRaw, raw());
    double c1 = ProcessCpuSeconds();
    f.bestModule = std::min(f.bestModule, module());
    f.cpuRaw += (c1 - c0) / rounds;
    f.cpuModule += (ProcessCpuSeconds() - c1) / rounds;
  }
  return f;
}

struct RawRequest {
  std::string path, body;
};

// Sends every request once, shared out over `workers` clients, each asking for gzip;
// a reply that is not 200 or has no body counts as a failure. Seconds taken.
inline double RawFloor(const std::string& base, const std::vector<RawRequest>& requests, int workers, long& failures) {
  std::atomic<size_t> next{0};
  std::atomic<long> failed{0};
  auto started = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      web::http::client::http_client client(base);
      for (size_t i = next.fetch_add(1); i < requests.size(); i = next.fetch_add(1)) {
        try {
          web::http::http_request rq(web::http::methods::POST);
          rq.set_request_uri(requests[i].path);
          rq.headers().add(U("Accept-Encoding"), U("gzip"));
          rq.set_body(requests[i].body, "application/json; charset=utf-8");
          auto rp = client.request(rq).get();
          auto bytes = rp.extract_vector().get();
          if (rp.status_code() != 200 || bytes.empty()) failed.fetch_add(1);
        } catch (const std::exception&) {
          failed.fetch_add(1);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  failures = failed.load();
  return Seconds(started);
}

}  // namespace bench_support
