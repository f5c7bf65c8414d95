// Pattern A / pattern B requests for owners (NetRequest.h) on the shared chain.
#include <cpprest/uri_builder.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "host/Log.h"
#include "host/JsonText.h"
#include "host/NetBounds.h"
#include "host/ThreadAnnotations.h"
#include "net/BoundedBody.h"
#include "net/HttpClientConfig.h"
#include "net/HttpJson.h"
#include "net/NetRequest.h"
#include "net/RequestPattern.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Net {

using web::http::http_request;
using web::http::http_response;
using web::http::status_codes;

namespace {

// A kept-alive connection the server has closed in the meantime fails while the
// request is written (the server never saw it); cpprestsdk itself retries only when
// the status line cannot be read. Such a request is sent once more on a new client.
bool IsStaleConnectionError(const std::error_code& ec) {
  const int v = ec.value();
  return v == EPIPE || v == ECONNRESET || v == ECONNABORTED;
}

}  // namespace

pplx::task<void> RunRequestChain(const std::string& tag, pplx::task<http_response> sent, ReplyHandler on200,
                                 std::shared_ptr<Outcome> outcome, std::function<pplx::task<http_response>()> resend) {
  if (!outcome) outcome = std::make_shared<Outcome>();
  auto reply = [tag, on200, outcome](const http_response& response) -> pplx::task<void> {
    // Reply continuation.
    outcome->status = response.status_code();
    if (response.status_code() == status_codes::OK) return on200(response);
    TavChartLog::LogWarning("%s failed. status code :%d", tag.c_str(), (int)response.status_code());
    return pplx::task_from_result();
  };
  return sent
      .then([reply, resend](pplx::task<http_response> t) -> pplx::task<void> {
        http_response response;
        try {
          response = t.get();
        } catch (const web::http::http_exception& e) {
          if (!resend || !IsStaleConnectionError(e.error_code())) throw;
          return resend().then(reply);
        }
        return reply(response);
      })
      .then([tag, outcome](pplx::task<void> chain) {
        // Final continuation: observe the outcome of the whole chain.
        try {
          chain.get();
          outcome->parsed = outcome->status == status_codes::OK;
        } catch (const std::exception& e) {
          outcome->parsed = false;
          outcome->failed = true;
          outcome->error = e.what();
          TavChartLog::LogWarningA("%s exception:%s", tag.c_str(), e.what());
        } catch (...) {
          outcome->parsed = false;
          outcome->failed = true;
          TavChartLog::LogWarning("%s exception", tag.c_str());
        }
      });
}

pplx::task<void> RunRequestChain(const std::string& tag, web::http::client::http_client& client, http_request request,
                                 ReplyHandler on200, std::shared_ptr<Outcome> outcome) {
  return RunRequestChain(tag, client.request(std::move(request)), std::move(on200), std::move(outcome));
}

ReplyHandler JsonReplyHandler(std::function<void(const web::json::value&)> parser) {
  return [parser](const http_response& response) {
    return ExtractJsonReplyAsync(response).then([parser](const web::json::value& v) {
      if (parser) parser(v);
    });
  };
}

ReplyHandler LibraryJsonReplyHandler(std::function<void(const web::json::value&)> parser) {
  return [parser](const http_response& response) {
    return response.extract_json().then([parser](const web::json::value& v) {
      if (parser) parser(v);
    });
  };
}

Json::Value ToJsonCpp(const web::json::value& v) {
  switch (v.type()) {
    case web::json::value::Null:
      return Json::Value(Json::nullValue);
    case web::json::value::Boolean:
      return Json::Value(v.as_bool());
    case web::json::value::String:
      return Json::Value(utility::conversions::to_utf8string(v.as_string()));
    case web::json::value::Number: {
      const web::json::number& n = v.as_number();
      if (n.is_int64()) return Json::Value(static_cast<Json::Int64>(n.to_int64()));
      if (n.is_uint64()) return Json::Value(static_cast<Json::UInt64>(n.to_uint64()));
      return Json::Value(n.to_double());
    }
    case web::json::value::Array: {
      Json::Value out(Json::arrayValue);
      const web::json::array& a = v.as_array();
      for (const auto& e : a) out.append(ToJsonCpp(e));
      return out;
    }
    case web::json::value::Object: {
      Json::Value out(Json::objectValue);
      const web::json::object& o = v.as_object();
      for (const auto& kv : o) out[utility::conversions::to_utf8string(kv.first)] = ToJsonCpp(kv.second);
      return out;
    }
  }
  return Json::Value();
}

namespace {

std::string CompactJson(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// A reply body read as JSON for the owner (gzip rule applied): its text to
// onJsonText first when the text is plain (what the library would refuse or read
// otherwise, malformed UTF-8 for one, keeps the value path), else the parsed value
// to onJson.
void DeliverJson(const std::string& tag, const std::function<void(const Json::Value&)>& onJson,
                 const std::function<bool(const std::string&)>& onJsonText, bool gzip,
                 const std::vector<unsigned char>& body) {
  Json::Value v;
  if (gzip) {
    std::string text;
    bool overLimit = false;
    if (DecodeGzipText(body, text, &overLimit)) {
      if (onJsonText && IsPlainJsonText(text) && onJsonText(text)) return;
      v = ParseJsonCpp(text);
    } else if (overLimit) {
      TavChartLog::LogWarningA(
          "%s reply refused: gzip body of %zu bytes inflates past its limit; it starts: %s", tag.c_str(), body.size(),
          Host::LogPreview(std::string(body.begin(), body.begin() + std::min<size_t>(body.size(), 64))).c_str());
    }
  } else if (!body.empty()) {  // an empty body is a null value, as the library extracts it
    const std::string text(body.begin(), body.end());
    if (onJsonText && IsPlainJsonText(text) && onJsonText(text)) return;
    v = ParseJsonCpp(text);
  }
  if (onJson) onJson(v);
}

// The library's own JSON extraction (content type and character set rules) on a
// body already read within its bounds.
web::json::value LibraryJson(const http_response& response, std::vector<unsigned char> body) {
  http_response copy(response.status_code());
  copy.set_body(std::move(body));
  copy.headers() = response.headers();
  return copy._get_impl()->_extract_json(false);
}

// What the owner does with a 200 reply, once its body has been read.
struct ReplyDelivery {
  std::string tag;
  std::function<void(const Json::Value&)> onJson;
  std::function<bool(const std::string&)> onJsonText;
  std::function<void(const std::string&)> onText;
  bool gzipRule = true;  // pattern B reads every reply with the library's extraction (no gzip rule)

  explicit ReplyDelivery(const Request& r)
      : tag(r.tag),
        onJson(r.onJson),
        onJsonText(r.onJsonText),
        onText(r.onText),
        gzipRule(r.method != Method::PostText) {}

  void operator()(const http_response& response, std::vector<unsigned char> body) const {
    if (onText) {
      onText(std::string(body.begin(), body.end()));
      return;
    }
    const bool gzip = gzipRule && IsGzipEncoded(response);
    if (!gzip && !IsUtf8JsonReply(response)) {
      // Other content types and character sets: the library's extraction rules.
      const web::json::value v = LibraryJson(response, std::move(body));
      if (onJson) onJson(ToJsonCpp(v));
      return;
    }
    // The body bytes read once and parsed straight into jsoncpp.
    DeliverJson(tag, onJson, onJsonText, gzip, body);
  }
};

size_t ReplyLimit(const Request& r) {
  const Host::NetBounds b = Host::GetNetBounds();
  return r.replySize == ReplySize::Small ? b.smallReplyBytes : b.dataReplyBytes;
}

ReplyHandler OwnerHandler(const Request& r, std::shared_ptr<BoundedHttp::RequestDeadline> deadline) {
  const ReplyDelivery deliver(r);
  const size_t limit = ReplyLimit(r);
  return [deliver, limit, deadline](const http_response& response) -> pplx::task<void> {
    return BoundedHttp::ReadBody(response, limit, deadline).then([deliver, response](std::vector<unsigned char> body) {
      deliver(response, std::move(body));
    });
  };
}

// The body is logged with secret members masked (MaskSecretsForLog).
void LogPost(const Request& r, const std::string& url, const std::string& body) {
  switch (r.postLog) {
    case PostLog::TagPost:
      if (r.method != Method::Get) TavChartLog::LogNormal("%s Post:%s", r.tag.c_str(), MaskSecretsForLog(body).c_str());
      break;
    case PostLog::UrlPost:
      TavChartLog::LogNormal("%s url:%s. Post:\r\n%s", r.tag.c_str(), url.c_str(), MaskSecretsForLog(body).c_str());
      break;
    case PostLog::None:
      break;
  }
}

// Connection reuse (a documented change from "one client per request"): clients are
// kept per base URI and per state of the shared configuration, so a request reuses a
// kept-alive connection of an earlier one; any change of the configuration (proxy,
// credentials, time-out) gives new clients at once.
std::atomic<bool> g_reuseConnections{true};

std::string ConfigKey() {
  const web::http::client::http_client_config& c = SharedHttpClientConfig();
  const web::web_proxy& p = c.proxy();
  // The generation changes with every write through LoadCpprestClientConfig and the
  // test hooks (credentials included); the rest guards against other writers.
  std::string key = std::to_string(HttpClientConfigGeneration());
  key += "|" + std::to_string(c.timeout<std::chrono::microseconds>().count());
  key += p.is_default() ? "|d" : p.is_disabled() ? "|x" : p.is_auto_discovery() ? "|a" : "|u" + p.address().to_string();
  if (p.credentials().is_set()) key += "|" + p.credentials().username();
  return key;
}

struct ClientCache {
  Quillon::Mutex mutex;
  // By base URI.
  std::map<std::string, std::shared_ptr<web::http::client::http_client>> clients GUARDED_BY(mutex);
  std::string key GUARDED_BY(mutex);  // the configuration the clients were made with
};

// Never destroyed: kept clients must not be torn down after cpprestsdk's own
// statics (thread pool) at process exit.
ClientCache& Cache() {
  static ClientCache* cache = new ClientCache;
  return *cache;
}

// The client for a base URI; reused is true when it may hold pooled connections.
std::shared_ptr<web::http::client::http_client> ClientFor(const web::uri& base, bool fresh, bool& reused) {
  reused = false;
  if (!g_reuseConnections.load(std::memory_order_relaxed))
    return std::make_shared<web::http::client::http_client>(base, SharedHttpClientConfig());
  ClientCache& cache = Cache();
  std::string key = ConfigKey();
  Quillon::MutexLock lock(cache.mutex);
  if (key != cache.key) {
    cache.clients.clear();
    cache.key = key;
  }
  const std::string name = base.to_string();
  auto it = cache.clients.find(name);
  if (it != cache.clients.end() && !fresh) {
    reused = true;
    return it->second;
  }
  if (cache.clients.size() >= 64) cache.clients.clear();  // bounded: owners use a handful of hosts
  auto client = std::make_shared<web::http::client::http_client>(base, SharedHttpClientConfig());
  cache.clients[name] = client;
  return client;
}

// Sends on the kept client under the request's deadline; when that client may hold
// pooled connections, also gives the resend function (a new client) for a stale
// connection.
pplx::task<http_response> SendOnClient(const web::uri& base, const std::function<http_request()>& build,
                                       const std::shared_ptr<BoundedHttp::RequestDeadline>& deadline,
                                       std::function<pplx::task<http_response>()>& resend) {
  bool reused = false;
  auto client = ClientFor(base, false, reused);
  if (reused) {
    resend = [base, build, deadline]() {
      bool again = false;
      return BoundedHttp::WithDeadline(ClientFor(base, true, again)->request(build(), deadline->Token()), deadline);
    };
  }
  return BoundedHttp::WithDeadline(client->request(build(), deadline->Token()), deadline);
}

// Steps 1 to 4: the URL, the body (logged) and the function that builds the request.
struct PreparedRequest {
  web::uri base;
  std::function<http_request()> build;
};

PreparedRequest Prepare(const Request& r) {
  const web::uri base(r.baseUrl);
  web::uri_builder builder;
  builder.append_path(r.path);
  for (const auto& q : r.query) builder.append_query(q.first, q.second);
  if (!r.queryText.empty()) builder.append_query(r.queryText, false);
  const web::uri relative = builder.to_uri();
  const std::string url = web::uri_builder(base).append(relative).to_string();

  std::string body;
  if (r.method == Method::PostJson) body = r.bodyJsonText.empty() ? CompactJson(r.body) : r.bodyJsonText;
  if (r.method == Method::PostText) body = r.bodyText.empty() ? CompactJson(r.body) : r.bodyText;
  LogPost(r, url, body);

  const Method method = r.method;
  std::function<http_request()> build = [method, body, relative]() {
    http_request request;
    switch (method) {
      case Method::PostJson:
        // The body serialised once (jsoncpp, compact UTF-8): what is logged is what is sent.
        BuildJsonPostRequest(request, body, relative);
        break;
      case Method::Get:
        request.set_method(web::http::methods::GET);
        request.set_request_uri(relative);
        break;
      case Method::PostText:
        // The library's text overload: method, path with query, body, content type.
        request.set_method(web::http::methods::POST);
        request.set_request_uri(relative);
        request.set_body(body, "application/json");
        break;
    }
    return request;
  };
  return {base, std::move(build)};
}

std::shared_ptr<BoundedHttp::RequestDeadline> NewDeadline() {
  return std::make_shared<BoundedHttp::RequestDeadline>(Host::GetNetBounds().deadline);
}

// Step 5: sends and starts the chain; the deadline lives until the chain ends.
pplx::task<void> Start(const Request& r, std::shared_ptr<Outcome> outcome) {
  PreparedRequest p = Prepare(r);
  auto deadline = NewDeadline();
  std::function<pplx::task<http_response>()> resend;
  pplx::task<http_response> sent = SendOnClient(p.base, p.build, deadline, resend);
  return RunRequestChain(r.tag, std::move(sent), OwnerHandler(r, deadline), outcome, std::move(resend))
      .then([deadline]() {});
}

// A waiting owner's request run on its own thread: the same steps, log lines and
// outcome as the continuation chain, without handing each step to the task pool
// and back (three thread switches per request that a waiting caller gains nothing
// from).
void RunHere(const Request& r, Outcome& outcome) {
  // Request function: a failure here is logged by the caller's catch.
  PreparedRequest p = Prepare(r);
  auto deadline = NewDeadline();
  std::function<pplx::task<http_response>()> resend;
  pplx::task<http_response> sent = SendOnClient(p.base, p.build, deadline, resend);
  try {
    http_response response;
    try {
      response = sent.get();
    } catch (const web::http::http_exception& e) {
      if (!resend || !IsStaleConnectionError(e.error_code())) throw;
      response = resend().get();
    }
    // Reply continuation.
    outcome.status = response.status_code();
    if (response.status_code() == status_codes::OK) {
      std::vector<unsigned char> body = BoundedHttp::ReadBody(response, ReplyLimit(r), deadline).get();
      const ReplyDelivery deliver(r);
      deliver(response, std::move(body));
    } else {
      TavChartLog::LogWarning("%s failed. status code :%d", r.tag.c_str(), (int)response.status_code());
    }
    outcome.parsed = outcome.status == status_codes::OK;
  } catch (const std::exception& e) {
    // Final continuation.
    outcome.parsed = false;
    outcome.failed = true;
    outcome.error = e.what();
    TavChartLog::LogWarningA("%s exception:%s", r.tag.c_str(), e.what());
  } catch (...) {
    outcome.parsed = false;
    outcome.failed = true;
    TavChartLog::LogWarning("%s exception", r.tag.c_str());
  }
}

void LogRequestFunctionFailure(const std::string& tag, const std::exception* e, Outcome& outcome) {
  outcome.failed = true;
  if (e) {
    outcome.error = e->what();
    TavChartLog::LogWarningA("%s exception:%s.", tag.c_str(), e->what());
  } else {
    TavChartLog::LogWarning("%s exception", tag.c_str());
  }
}

}  // namespace

void SetConnectionReuse(bool on) { g_reuseConnections.store(on); }

Outcome SendAndWait(const Request& request) {
  Outcome outcome;
  try {
    RunHere(request, outcome);
  } catch (const std::exception& e) {
    LogRequestFunctionFailure(request.tag, &e, outcome);
  } catch (...) {
    LogRequestFunctionFailure(request.tag, nullptr, outcome);
  }
  return outcome;
}

void SendAsync(const Request& request, std::function<void(const Outcome&)> done) {
  auto outcome = std::make_shared<Outcome>();
  try {
    Start(request, outcome).then([outcome, done]() {
      if (!done) return;
      try {
        done(*outcome);
      } catch (...) {
        // The completion callback is the owner's; nothing may escape to the pool.
      }
    });
    return;
  } catch (const std::exception& e) {
    LogRequestFunctionFailure(request.tag, &e, *outcome);
  } catch (...) {
    LogRequestFunctionFailure(request.tag, nullptr, *outcome);
  }
  if (done) done(*outcome);
}

}  // namespace Net
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
