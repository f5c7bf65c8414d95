// The sample services as a program under idle and slow clients: 60 connections that
// never send a byte and 200 that send a request head and then drip its body. While
// they hang, a request is answered at once, an oversized upload is refused, the
// addresses the services hand out ignore the client's Host header, and SIGTERM ends
// the program within 2 s.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/ChildProgram.h"
#include "support/TestHome.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends a whole request and reads until the server closes or `limit` passes.
std::string Exchange(int port, const std::string& request, std::chrono::milliseconds limit) {
  int fd = Connect(port);
  if (fd < 0) return "<no connection>";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  const auto end = Clock::now() + limit;
  for (;;) {
    const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char buf[8192];
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reply.append(buf, (size_t)n);
  }
  close(fd);
  return reply;
}

std::string Post(const std::string& path, const std::string& body, const std::string& host = "127.0.0.1") {
  return "POST " + path + " HTTP/1.1\r\nHost: " + host +
         "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

TEST(ServicesSoakTest, AnswersWhileIdleAndSlowClientsHangAndStopsOnSigterm) {
  verdan_test::TempDir dir;
  verdan_test::ChildProgram services(verdan_test::BesideTest("verdan-services"), {"--quiet"}, dir.path() + "err.txt");
  ASSERT_TRUE(services.WaitForOutput("\n", std::chrono::seconds(30)));
  const std::string base = services.Output().substr(0, services.Output().find('\n'));
  const int port = std::stoi(base.substr(base.rfind(':') + 1));

  std::vector<int> idle, slow;
  for (int i = 0; i < 60; ++i) idle.push_back(Connect(port));
  const std::string head =
      "POST /verdan/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
      "100000\r\n\r\n{";
  for (int i = 0; i < 200; ++i) {
    int fd = Connect(port);
    if (fd >= 0) send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  // The slow clients drip their bodies, a byte each every 200 ms, until the end.
  std::atomic<bool> stop{false};
  std::thread drip([&] {
    while (!stop) {
      for (int fd : slow)
        if (fd >= 0) send(fd, " ", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      for (int k = 0; k < 20 && !stop; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  // A request is answered at once.
  auto started = Clock::now();
  std::string echo = Exchange(port, Post("/verdan/echo", "{\"ping\":1}"), std::chrono::seconds(10));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(echo.compare(0, 12, "HTTP/1.1 200"), 0) << echo.substr(0, 200);
  EXPECT_NE(echo.find("\"ping\":1"), std::string::npos);

  // An upload over the bound is refused on its head.
  std::string big = Exchange(port,
                             "POST /verdan/echo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n"
                             "Content-Type: application/json\r\n\r\n{",
                             std::chrono::seconds(10));
  EXPECT_EQ(big.compare(0, 12, "HTTP/1.1 413"), 0) << big.substr(0, 200);

  // The menu's addresses are the services' own, whatever Host the client claims.
  std::string menu = Exchange(port, Post("/sx-api/API/sxGetMenu", "{\"group\":\"research\"}", "evil.example:666"),
                              std::chrono::seconds(10));
  EXPECT_EQ(menu.compare(0, 12, "HTTP/1.1 200"), 0) << menu.substr(0, 200);
  EXPECT_EQ(menu.find("evil.example"), std::string::npos);
  EXPECT_NE(menu.find("127.0.0.1:" + std::to_string(port)), std::string::npos);

  // SIGTERM while the clients still hang.
  started = Clock::now();
  services.Signal(SIGTERM);
  auto r = services.Wait(std::chrono::seconds(10));
  const auto took = Clock::now() - started;
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(took, std::chrono::seconds(2));

  stop = true;
  drip.join();
  for (int fd : idle)
    if (fd >= 0) close(fd);
  for (int fd : slow)
    if (fd >= 0) close(fd);
}

}  // namespace
