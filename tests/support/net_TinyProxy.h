// A real tinyproxy on 127.0.0.1 for tests, started through posix_spawn with its own
// configuration file, optionally with basic authentication.
#pragma once

#include <sys/types.h>

#include <string>

namespace Quillon {
namespace Testing {

class NetTinyProxy {
 public:
  NetTinyProxy() = default;
  ~NetTinyProxy();
  NetTinyProxy(const NetTinyProxy&) = delete;
  NetTinyProxy& operator=(const NetTinyProxy&) = delete;

  // Empty user: no authentication. Returns false (with Error()) when tinyproxy is
  // missing or does not come up.
  bool Start(const std::string& user = std::string(), const std::string& password = std::string());
  void Stop();

  int Port() const { return port_; }
  const std::string& Error() const { return error_; }
  static bool Available();

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
  std::string error_;
};

// A free TCP port on 127.0.0.1 with nothing listening on it (connection refused).
int NetFreePort();
// True once something accepts connections on 127.0.0.1:port.
bool NetPortAccepts(int port);

}  // namespace Testing
}  // namespace Quillon
