// The sample edition services: a real HTTP server on 127.0.0.1 (Boost.Beast)
// serving the registered endpoints (services/Router.h) over a
// deterministic sample data set. Used by the `verdan-services` program, embedded by
// the `verdan` program, and by tests. No cpprestsdk in this header.
//
//   Quillon::Services::SampleServices services;
//   if (services.Start({})) use(services.BaseUrl());   // "http://127.0.0.1:41234"
//   services.Stop();                                    // also done by the destructor
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "services/Router.h"
#include "services/SampleData.h"

namespace Quillon {
namespace Services {

struct ServicesOptions {
  int port = 0;                    // 0: a free port
  unsigned seed = 20261213;        // the sample data seed
  std::string accessLogPath;       // append one line per request (empty: no file)
  bool accessLogToStdout = false;  // also print each access line
  bool faultAdmin = false;         // serve POST /__verdan/fault (out-of-process tests)
};

// Test switch per endpoint path: applies to requests whose path matches `path`
// (exact, or prefix with a trailing '*').
struct Fault {
  int status = 0;                                              // non-zero: answer this status (204/304 without body)
  bool garbageBody = false;                                    // body "this is not json{" with a JSON content type
  std::string body{};                                          // non-empty: this raw body instead of the handler's
  bool truncateGzip = false;                                   // gzip the reply and cut the compressed body in half
  int gzip = -1;                                               // -1 endpoint rule, 0 never, 1 always (even unasked)
  std::string encodingHeader = "Content-Encoding";             // name used for the gzip header
  std::string encodingValue = "gzip";                          // value used for the gzip header
  int delayMs = 0;                                             // wait before answering
  std::vector<std::pair<std::string, std::string>> headers{};  // extra reply headers
  int times = -1;                                              // number of requests it applies to (-1: until cleared)
};

struct AccessRecord {
  std::string method, path, query;
  int status = 0;
  size_t bytes = 0;
  double ms = 0;
  std::string via;  // "Via" request header (set by proxies)
  std::string userAgent;
  std::string contentEncoding;  // of the reply
};

class SampleServices {
 public:
  SampleServices();
  ~SampleServices();
  SampleServices(const SampleServices&) = delete;
  SampleServices& operator=(const SampleServices&) = delete;

  // Starts listening on 127.0.0.1 (chosen or free port). False when it cannot.
  bool Start(const ServicesOptions& options);
  void Stop();
  bool IsRunning() const;

  std::string BaseUrl() const;  // "http://127.0.0.1:<port>" (no trailing '/')
  int Port() const;
  const SampleData& Data() const;  // valid while running

  // Endpoints besides the registered ones (tests); replaces one with the same path.
  void AddEndpoint(const Endpoint& endpoint);

  void SetFault(const std::string& path, const Fault& fault);
  void ClearFaults();

  std::vector<AccessRecord> AccessLog() const;  // the last 1000 requests
  void ClearAccessLog();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Embedded use by the `verdan` program: one process-wide instance.
// Starts it (free port unless given) and returns the base URL, or "" on failure.
// accessLogPath: file that receives one line per request (empty: none).
std::string StartEmbeddedServices(unsigned seed = 20261213, int port = 0, const std::string& accessLogPath = "");
void StopEmbeddedServices();

}  // namespace Services
}  // namespace Quillon
