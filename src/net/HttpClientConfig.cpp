/*
 * Keeps one process-wide cpprestsdk client configuration and a generation counter, readable
 * through HttpClientConfigGeneration, that every successful change advances.
 * LoadCpprestClientConfig loads the network bounds. Then, if a proxy server and a positive port
 * are set, it builds the proxy text, adds a missing scheme, and installs the proxy with optional
 * credentials. The testing helpers overwrite the timeout or the whole configuration, and they
 * describe the current proxy.
 */
#include "net/HttpClientConfig.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>

#include "host/Log.h"
#include "host/NetBounds.h"
#include "module/Config.h"
#include "host/SysKit.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {
// The proxy text buffer holds 64 wide characters (63 and the end mark).
constexpr size_t kProxyTextChars = 63;
}  // namespace

namespace {
std::atomic<unsigned> g_generation{0};
}

unsigned HttpClientConfigGeneration() { return g_generation.load(); }

web::http::client::http_client_config& SharedHttpClientConfig() {
  // This function-local static is built on the first call, and every caller reads and changes this
  // one object without a lock here.
  static web::http::client::http_client_config config;
  return config;
}

void LoadCpprestClientConfig() {
  // Reply limits and the request deadline ([Network] of the edition configuration).
  Host::LoadNetBounds(Path::Make(Config::kVerdanConfig, __main_home__.c_str()));

  // Step 1: no server or no port: the system default proxy stays.
  if (__proxy_server__.empty() || __proxy_port__ <= 0) return;

  // Step 2. The "%s:%d" text lives in a 64-character buffer.
  std::string proxy = Text::CutChars(Text::Format("%s:%d", __proxy_server__.c_str(), __proxy_port__), kProxyTextChars);
  TavChartLog::LogNormal("[LoadCpprestClientConfig] proxy=%s", proxy.c_str());

  // Steps 3 to 5.
  if (!web::uri::validate(proxy)) {
    TavChartLog::LogNormal("[LoadCpprestClientConfig] proxy=%s is invalid", proxy.c_str());
    // Only text without "http" anywhere gets a scheme added. Invalid text that already contains it
    // goes on to the try block, where a throw from the uri constructor is logged.
    if (proxy.find("http") == std::string::npos) {
      std::string repaired = Text::Format("http://%s", proxy.c_str());
      if (!web::uri::validate(repaired)) {
        TavChartLog::LogNormal("[LoadCpprestClientConfig] proxy2=%s is invalid", repaired.c_str());
        return;
      }
      // The repaired text has already passed validation and is cut back to 63 characters like the
      // original.
      proxy = Text::CutChars(repaired, kProxyTextChars);
      TavChartLog::LogNormal("[LoadCpprestClientConfig] proxy2=%s", proxy.c_str());
    }
  }

  // Steps 6 to 9.
  try {
    TavChartLog::LogNormal("[LoadCpprestClientConfig] final proxy=%s", proxy.c_str());
    web::uri proxyUri(proxy);
    web::web_proxy webProxy(proxyUri);
    // Credentials are set only when both the user name and the password are non-empty.
    if (!__proxy_username__.empty() && !__proxy_password__.empty()) {
      webProxy.set_credentials(web::credentials(__proxy_username__, __proxy_password__));
    }
    SharedHttpClientConfig().set_proxy(webProxy);
    // The generation advances only after the proxy is installed; early returns and caught
    // exceptions leave it unchanged.
    g_generation.fetch_add(1);
  } catch (const std::exception& e) {
    TavChartLog::LogWarning("[LoadCpprestClientConfig] exception:%s.", e.what());
  } catch (...) {
    TavChartLog::LogWarning("[LoadCpprestClientConfig] exception");
  }
}

namespace Net {
namespace Testing {

void SetRequestTimeout(std::chrono::milliseconds timeout) {
  SharedHttpClientConfig().set_timeout(timeout);
  g_generation.fetch_add(1);
}

void ResetClientConfig() {
  // Assigning a default configuration drops the proxy and the timeout alike.
  SharedHttpClientConfig() = web::http::client::http_client_config();
  g_generation.fetch_add(1);
}

std::string DescribeProxy() {
  const web::web_proxy& p = SharedHttpClientConfig().proxy();
  // The special proxy modes are checked first; only an explicit proxy reports its address, with a
  // note if credentials are set.
  if (p.is_default()) return "default";
  if (p.is_disabled()) return "disabled";
  if (p.is_auto_discovery()) return "auto";
  std::string s = p.address().to_string();
  if (p.credentials().is_set()) s += " +credentials";
  return s;
}

}  // namespace Testing
}  // namespace Net

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
