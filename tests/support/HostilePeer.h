// A hostile HTTP peer on loopback: reads each request whole, then answers in the
// way it is told to misbehave. Counts what it sent and what it saw.
//
//   verdan_test::HostilePeer peer(verdan_test::HostilePeer::Drip);
//   request(peer.BaseUrl() + "/any/path");
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace verdan_test {

class HostilePeer {
 public:
  enum Kind {
    Drip,          // a 200 head promising 4096 bytes, then one body byte per interval
    DripHead,      // the status line itself one byte per interval
    Stall,         // reads the request and never answers
    Flood,         // a 200 head announcing `floodBytes`, then the bytes as fast as they go
    FloodChunked,  // a chunked 200 reply that never ends
    GzipBomb,      // a gzip body of a few hundred KB that inflates to `floodBytes`
    Fixed,         // a 200 JSON reply with `body` (what a well-behaved peer sends)
  };

  // floodBytes: what a flood announces, or what a gzip bomb inflates to (the bomb
  // is compressed here, before any request).
  explicit HostilePeer(Kind kind, unsigned long long floodBytes = 1ull << 30);
  ~HostilePeer();
  HostilePeer(const HostilePeer&) = delete;
  HostilePeer& operator=(const HostilePeer&) = delete;

  // Settings, before the first request arrives.
  int intervalMs = 200;
  std::string body = "{}";
  std::string contentType = "application/json; charset=utf-8";

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  int Requests() const { return requests_.load(); }
  unsigned long long BytesSent() const { return sent_.load(); }
  // Connections the client closed while the peer was still sending.
  int ClosedByClient() const { return closedByClient_.load(); }

 private:
  void Accept();
  void Serve(int fd);
  bool Send(int fd, const std::string& data);
  bool Pause();  // false when the peer is stopping

  Kind kind_;
  unsigned long long floodBytes_;
  std::string bomb_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::atomic<int> closedByClient_{0};
  std::atomic<unsigned long long> sent_{0};
  std::mutex mutex_;
  std::vector<int> open_;
  std::vector<std::thread> threads_;
  std::thread acceptor_;
};

// The peak resident size of this process so far (VmHWM), in bytes.
size_t PeakResidentBytes();

}  // namespace verdan_test
