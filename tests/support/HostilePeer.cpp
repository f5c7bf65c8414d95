/*
 * Serves loopback HTTP connections that misbehave on purpose. The constructor binds a
 * kernel-chosen port and starts an acceptor thread, which hands each connection to its own Serve
 * thread. Serve reads one request whole, counts it, then answers according to kind_. Send tallies
 * bytes and client closes in atomics that the accessors read. open_ and threads_ are shared under
 * mutex_. stop_ is checked by the sending and waiting loops so the destructor can end them.
 */
#include "support/HostilePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>

#include <zlib.h>

#include <vector>

namespace verdan_test {

namespace {

// Compressed as a stream: the peer never holds the inflated text itself.
std::string CompressedSpaces(unsigned long long inflated) {
  z_stream zs{};
  // Adding 16 to MAX_WBITS makes zlib write a gzip wrapper rather than a zlib one.
  deflateInit2(&zs, 1, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string gz;
  std::vector<unsigned char> out(1 << 16);
  auto pump = [&](const std::string& in, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = (uInt)in.size();
    do {
      zs.next_out = out.data();
      zs.avail_out = (uInt)out.size();
      deflate(&zs, flush);
      gz.append(reinterpret_cast<char*>(out.data()), out.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  };
  pump("{\"symbol\":[", Z_NO_FLUSH);
  const std::string spaces(1 << 20, ' ');
  // The count rounds up to whole 1 MiB blocks. For example, 1<<30 gives 1024 pumps, and any
  // positive value gives at least one.
  for (unsigned long long done = 0; done < inflated; done += spaces.size()) pump(spaces, Z_NO_FLUSH);
  pump("]}", Z_FINISH);
  deflateEnd(&zs);
  return gz;
}

}  // namespace

HostilePeer::HostilePeer(Kind kind, unsigned long long floodBytes) : kind_(kind), floodBytes_(floodBytes) {
  if (kind == GzipBomb) bomb_ = CompressedSpaces(floodBytes);
  listen_ = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname reads back.
  bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listen_, 64);
  socklen_t len = sizeof a;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

HostilePeer::~HostilePeer() {
  stop_ = true;
  // shutdown wakes the acceptor blocked in accept. Joining it first means threads_ no longer grows
  // while the connections are shut down and joined.
  shutdown(listen_, SHUT_RDWR);
  close(listen_);
  acceptor_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : open_) shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : threads_) t.join();
}

void HostilePeer::Accept() {
  for (;;) {
    int fd = accept(listen_, nullptr, nullptr);
    if (fd < 0 || stop_) {
      if (fd >= 0) close(fd);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    open_.push_back(fd);
    threads_.emplace_back([this, fd] { Serve(fd); });
  }
}

bool HostilePeer::Pause() {
  // Sleeps in 10 ms steps so a stop is noticed within about 10 ms rather than after the whole
  // interval.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(intervalMs);
  while (!stop_ && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !stop_;
}

bool HostilePeer::Send(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    // MSG_NOSIGNAL turns a closed client into a failed send instead of a SIGPIPE.
    ssize_t n = send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) {
      // Failures after stop come from the destructor's shutdown, so only earlier failures count as
      // client closes.
      if (!stop_) ++closedByClient_;
      return false;
    }
    off += (size_t)n;
    sent_ += (unsigned long long)n;
  }
  return true;
}

void HostilePeer::Serve(int fd) {
  // The request: head and body (Content-Length).
  std::string request;
  char buf[8192];
  size_t need = std::string::npos;
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.append(buf, (size_t)n);
    size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos) continue;
    if (need == std::string::npos) {
      std::string head = request.substr(0, end);
      std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return (char)std::tolower(c); });
      size_t cl = head.find("content-length:");
      // need covers the head, the blank line and the body. For example, a 100-byte head with
      // Content-Length: 20 needs 124 bytes. The head is lowercased so the header name matches in
      // any case, and 15 is the length of "content-length:".
      need = end + 4 + (cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 15)));
    }
    if (request.size() >= need) break;
  }
  // A connection closed before sending any bytes is neither counted nor answered.
  if (request.empty()) return;
  ++requests_;

  const std::string type = "Content-Type: " + contentType + "\r\n";
  switch (kind_) {
    case Drip: {
      if (!Send(fd, "HTTP/1.1 200 OK\r\n" + type + "Content-Length: 4096\r\n\r\n{")) return;
      while (Pause())
        if (!Send(fd, " ")) return;
      return;
    }
    case DripHead: {
      const std::string head = "HTTP/1.1 200 OK\r\n" + type + "Content-Length: 2\r\n\r\n{}";
      for (char c : head) {
        if (!Send(fd, std::string(1, c)) || !Pause()) return;
      }
      return;
    }
    case Stall: {
      pollfd p{fd, POLLIN, 0};
      while (!stop_) {
        p.revents = 0;
        // Polling in 50 ms steps lets stop_ be noticed. Any data received is discarded.
        if (poll(&p, 1, 50) > 0) {
          ssize_t n = recv(fd, buf, sizeof buf, 0);
          if (n <= 0) return;  // the client gave up
        }
      }
      return;
    }
    case Flood:
    case FloodChunked: {
      const bool chunked = kind_ == FloodChunked;
      std::string head = "HTTP/1.1 200 OK\r\n" + type;
      head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                      : "Content-Length: " + std::to_string(floodBytes_) + "\r\n\r\n";
      if (!Send(fd, head)) return;
      // The 12-character prefix makes each block exactly 64 KiB.
      std::string block = "{\"symbol\":[\"" + std::string(64 * 1024 - 12, 'x');
      unsigned long long left = floodBytes_;
      while (!stop_ && (chunked || left > 0)) {
        // Without chunking, the last piece is cut to what is left. For example, 100000 bytes go as
        // 65536 then 34464.
        std::string piece = chunked ? block : block.substr(0, (size_t)std::min<unsigned long long>(left, block.size()));
        if (chunked) {
          char size[32];
          snprintf(size, sizeof size, "%zx\r\n", piece.size());
          piece = size + piece + "\r\n";
        } else {
          left -= piece.size();
        }
        if (!Send(fd, piece)) return;
        block[0] = 'x';  // only the very first bytes look like JSON
        block[1] = 'x';
      }
      return;
    }
    case GzipBomb:
      Send(fd, "HTTP/1.1 200 OK\r\n" + type +
                   "Content-Encoding: gzip\r\nContent-Length: " + std::to_string(bomb_.size()) + "\r\n\r\n" + bomb_);
      break;
    case Fixed:
      Send(fd, "HTTP/1.1 200 OK\r\n" + type + "Content-Length: " + std::to_string(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body);
      break;
  }
  // Wait for the client to close (or the peer to stop).
  pollfd p{fd, POLLIN, 0};
  // Only GzipBomb and Fixed reach this point. The peer leaves closing the connection to the
  // client.
  while (!stop_) {
    p.revents = 0;
    if (poll(&p, 1, 50) > 0 && recv(fd, buf, sizeof buf, 0) <= 0) break;
  }
}

size_t PeakResidentBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  return 0;
}

}  // namespace verdan_test
