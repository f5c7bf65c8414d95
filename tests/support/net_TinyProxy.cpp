/*
 * Runs a tinyproxy child on loopback for tests and provides two port helpers. Start writes a
 * configuration into a fresh temporary directory, spawns tinyproxy in the foreground with stderr
 * saved to a file, and polls its port until it accepts connections. On failure it tries again on a
 * new port, up to five times. Stop sends SIGTERM, waits up to about two seconds, then sends
 * SIGKILL. Start calls Stop first and the destructor calls Stop, so an object has at most one
 * child.
 */
#include <fcntl.h>
#include "support/net_TinyProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace Quillon {
namespace Testing {

namespace {
const char* const kTinyproxy = "/usr/bin/tinyproxy";
}

// Binding to port 0 lets the kernel choose a port, read back with getsockname. The port is only
// known to be free at that moment, which Start's retries cover. Any failure returns 0.
int NetFreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
    socklen_t len = sizeof(addr);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

// A successful connect means something is listening; a refused connection gives false.
bool NetPortAccepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  ::close(fd);
  return ok;
}

bool NetTinyProxy::Available() { return ::access(kTinyproxy, X_OK) == 0; }

NetTinyProxy::~NetTinyProxy() { Stop(); }

bool NetTinyProxy::Start(const std::string& user, const std::string& password) {
  Stop();
  if (!Available()) {
    error_ = "tinyproxy is not installed";
    return false;
  }
  // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
  char tmpl[] = "/tmp/verdan-tinyproxy-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    error_ = "mkdtemp failed";
    return false;
  }
  dir_ = tmpl;
  ::chmod(dir_.c_str(), 0777);  // tinyproxy may drop to "nobody" when started as root
  // Each attempt takes a new port and rewrites the configuration.
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = NetFreePort();
    std::string conf = dir_ + "/tinyproxy.conf";
    {
      std::ofstream f(conf);
      f << "Port " << port_ << "\n"
        << "Listen 127.0.0.1\n"
        << "Timeout 30\n"
        << "MaxClients 50\n"
        << "Allow 127.0.0.1\n"
        << "LogLevel Error\n"
        << "LogFile \"" << dir_ << "/tinyproxy.log\"\n"
        << "ViaProxyName \"tinyproxy\"\n";
      // When running as root, the proxy runs as nobody/nogroup, and the 0777 directory lets that
      // user write its log.
      if (::getuid() == 0) f << "User nobody\nGroup nogroup\n";
      if (!user.empty()) f << "BasicAuth " << user << " " << password << "\n";
    }
    // -d keeps tinyproxy in the foreground, so pid is the proxy itself and can be signalled and
    // reaped.
    std::vector<std::string> args = {kTinyproxy, "-d", "-c", conf};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, kTinyproxy, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      error_ = "posix_spawn tinyproxy failed";
      // A spawn failure returns at once without another attempt.
      return false;
    }
    pid_ = pid;
    // Readiness of a child process: poll its port (bounded), not a result of the test.
    for (int i = 0; i < 200; ++i) {
      if (NetPortAccepts(port_)) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Kills a child that is running but never accepted a connection before the next attempt.
    Stop();
  }
  // O_TRUNC leaves only the last attempt's stderr in the file.
  std::ifstream err(dir_ + "/stderr.txt");
  std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  error_ = "tinyproxy did not start: " + text;
  return false;
}

void NetTinyProxy::Stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // 100 waits of 20 ms give the proxy about 2 s to exit after SIGTERM.
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: SIGKILL, then a blocking wait to reap it.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
  }
}

}  // namespace Testing
}  // namespace Quillon
