// NetJson and host transports on cpprestsdk (the one place in platform/ that uses
// it; see CMakeLists.txt).
#include "host/NetJson.h"

#include <cpprest/http_client.h>

#include <exception>
#include <mutex>

#include "host/Log.h"
#include "host/NetBounds.h"
#include "host/SysKit.h"
#include "host/Window.h"
#include "net/BoundedBody.h"

namespace {

// This counts HttpMsgData objects alive: the constructor adds one and the destructor takes one
// away.
std::atomic<long> g_liveReplies{0};
// The timeout is read each time a client config is made, so SetNetJsonTimeout affects only
// requests started after it.
std::atomic<long long> g_timeoutMs{30000};

web::http::client::http_client_config MakeConfig() {
  web::http::client::http_client_config config;
  config.set_timeout(std::chrono::milliseconds(g_timeoutMs.load()));
  if (!__proxy_server__.empty() && __proxy_port__ > 0) {
    std::string proxy = Quillon::Text::Format("%s:%d", __proxy_server__.c_str(), __proxy_port__);
    if (proxy.find("://") == std::string::npos) proxy = "http://" + proxy;
    web::web_proxy webProxy{web::uri(proxy)};
    if (!__proxy_username__.empty()) webProxy.set_credentials(web::credentials(__proxy_username__, __proxy_password__));
    config.set_proxy(webProxy);
  }
  return config;
}

web::http::http_request MakeRequest(const std::string& verb, const std::string& body, const web::uri& target,
                                    const std::string& extraHeaders) {
  web::http::http_request request(verb);
  // The client is bound to the authority alone, so the path and query travel here as the request's
  // resource.
  request.set_request_uri(target.resource());
  size_t pos = 0;
  // Header lines are split on CRLF and each "Name: value" pair is trimmed. A line without a colon
  // is skipped. On the last line end equals the size, so pos goes past it and the loop ends.
  while (pos < extraHeaders.size()) {
    size_t end = extraHeaders.find("\r\n", pos);
    if (end == std::string::npos) end = extraHeaders.size();
    std::string line = extraHeaders.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos)
      request.headers().add(Quillon::Text::Trim(line.substr(0, colon)), Quillon::Text::Trim(line.substr(colon + 1)));
    pos = end + 2;
  }
  // A body is attached for POST or whenever one is given. A Content-Type from the extra headers is
  // kept; otherwise JSON is assumed.
  if (verb == web::http::methods::POST || !body.empty()) {
    std::string type = request.headers().content_type();
    request.set_body(body, type.empty() ? std::string("application/json; charset=utf-8") : type);
  }
  return request;
}

// Only the scheme, host and positive port are kept, with http as the default scheme, because the
// path goes into the request itself.
web::uri Authority(const web::uri& target) {
  web::uri_builder b;
  b.set_scheme(target.scheme().empty() ? "http" : target.scheme());
  b.set_host(target.host());
  if (target.port() > 0) b.set_port(target.port());
  return b.to_uri();
}

void Deliver(HWND hwnd, UINT msg, int status, std::string content, std::string error) {
  // The reply object goes to the receiver with the message. If posting fails, it is released here
  // so it does not leak.
  HttpMsgData* data = new HttpMsgData(status, std::move(content), std::move(error));
  if (!PostMessage(hwnd, msg, (WPARAM)status, (LPARAM)data)) data->Release();
}

// Starts the request on the task pool; the reply goes to the window in every case.
int StartMessageRequest(const char* tag, const std::string& url, const std::string& verb, const std::string& body,
                        HWND hwnd, UINT msg) {
  try {
    web::uri target(url);
    if (target.host().empty()) throw std::invalid_argument("no host in URL");
    // Anything thrown while building the URI, client or request lands in the catches below. The
    // window then gets a status-0 error reply synchronously and the call returns 0.
    web::http::client::http_client client(Authority(target), MakeConfig());
    // The reply within the data limit and the request's deadline; the deadline
    // lives until the reply has been delivered.
    const Quillon::Host::NetBounds bounds = Quillon::Host::GetNetBounds();
    auto deadline = std::make_shared<Quillon::BoundedHttp::RequestDeadline>(bounds.deadline);
    const size_t limit = bounds.dataReplyBytes;
    Quillon::BoundedHttp::WithDeadline(
        client.request(MakeRequest(verb, body, target, std::string()), deadline->Token()), deadline)
        .then([deadline, limit](const web::http::http_response& r) {
          // The body is read within the byte limit and deadline, and any status is passed on with
          // it, not only 200.
          return Quillon::BoundedHttp::ReadBody(r, limit, deadline).then([r](const std::vector<unsigned char>& bytes) {
            return std::make_pair((int)r.status_code(), std::string(bytes.begin(), bytes.end()));
          });
        })
        .then([hwnd, msg, tag, deadline](pplx::task<std::pair<int, std::string>> t) {
          try {
            auto reply = t.get();
            Deliver(hwnd, msg, reply.first, std::move(reply.second), std::string());
          } catch (const std::exception& e) {
            TavChartLog::LogWarningA("[%s] exception:%s", tag, e.what());
            Deliver(hwnd, msg, 0, std::string(), e.what());
          } catch (...) {
            TavChartLog::LogWarning("[%s] exception", tag);
            Deliver(hwnd, msg, 0, std::string(), "unknown");
          }
        });
    return 1;
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[%s] exception:%s.", tag, e.what());
    Deliver(hwnd, msg, 0, std::string(), e.what());
  } catch (...) {
    TavChartLog::LogWarning("[%s] exception", tag);
    Deliver(hwnd, msg, 0, std::string(), "unknown");
  }
  return 0;
}

}  // namespace

HttpMsgData::HttpMsgData(int status, std::string content, std::string error)
    : status_(status), content_(std::move(content)), error_(std::move(error)) {
  g_liveReplies.fetch_add(1);
}

HttpMsgData::~HttpMsgData() { g_liveReplies.fetch_sub(1); }

long HttpMsgData::LiveCount() { return g_liveReplies.load(); }

int RequestHttpCtrl(const utility::string_t& url, HWND hwnd, UINT msg, int method, const std::string& body,
                    int /*utf8*/) {
  // Method 1 means POST; any other value means GET.
  return StartMessageRequest("RequestHttpCtrl", url, method == 1 ? "POST" : "GET", body, hwnd, msg);
}

int RequestHttpA(const std::string& url, HWND hwnd, UINT msg) {
  return StartMessageRequest("RequestHttpA", url, "GET", std::string(), hwnd, msg);
}

int HttpRequest(const utility::string_t& url, const std::string& body, HWND hwnd, UINT msg) {
  // The verb follows the body: an empty body sends GET, any other sends POST.
  return StartMessageRequest("HttpRequest", url, body.empty() ? "GET" : "POST", body, hwnd, msg);
}

// The call blocks on .get() until the reply or its deadline. An empty verb means POST. It returns
// 1 only for status 200, with the body in out; on any other status or error it returns 0 and
// leaves out untouched.
int HttpDownload(const std::string& verb, const std::string& headers, const std::string& body,
                 const utility::string_t& url, std::string& out, int /*utf8*/) {
  try {
    web::uri target(url);
    if (target.host().empty()) return 0;
    web::http::client::http_client client(Authority(target), MakeConfig());
    const Quillon::Host::NetBounds bounds = Quillon::Host::GetNetBounds();
    auto deadline = std::make_shared<Quillon::BoundedHttp::RequestDeadline>(bounds.deadline);
    web::http::http_response r =
        Quillon::BoundedHttp::WithDeadline(
            client.request(MakeRequest(verb.empty() ? "POST" : verb, body, target, headers), deadline->Token()),
            deadline)
            .get();
    if (r.status_code() != web::http::status_codes::OK) return 0;
    std::vector<unsigned char> bytes = Quillon::BoundedHttp::ReadBody(r, bounds.dataReplyBytes, deadline).get();
    out.assign(bytes.begin(), bytes.end());
    return 1;
  } catch (const std::exception& e) {
    TavChartLog::LogWarningA("[HttpDownload] exception:%s.", e.what());
  } catch (...) {
    TavChartLog::LogWarning("[HttpDownload] exception");
  }
  return 0;
}

namespace Quillon {
namespace Host {
void SetNetJsonTimeout(std::chrono::milliseconds timeout) { g_timeoutMs.store(timeout.count()); }
}  // namespace Host
}  // namespace Quillon
