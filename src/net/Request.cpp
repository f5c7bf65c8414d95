// Pattern A / pattern B requests for owners (NetRequest.h) on the shared chain.
#include <cpprest/uri_builder.h>

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <mutex>

#include "host/Log.h"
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

pplx::task<void> RunRequestChain(const std::string& tag, web::http::client::http_client& client,
                                 http_request request, ReplyHandler on200, std::shared_ptr<Outcome> outcome) {
  if (!outcome) outcome = std::make_shared<Outcome>();
  return client.request(std::move(request))
      .then([tag, on200, outcome](const http_response& response) -> pplx::task<void> {
        // Reply continuation.
        outcome->status = response.status_code();
        if (response.status_code() == status_codes::OK) {
          return on200(response).then([outcome]() { outcome->parsed = true; });
        }
        TavChartLog::LogWarning("%s failed. status code :%d", tag.c_str(), (int)response.status_code());
        return pplx::task_from_result();
      })
      .then([tag, outcome](pplx::task<void> chain) {
        // Final continuation: observe the outcome of the whole chain.
        try {
          chain.get();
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

std::string CompactJson(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  b["emitUTF8"] = true;
  return Json::writeString(b, v);
}

ReplyHandler OwnerHandler(const Request& r) {
  if (r.onText) {
    auto onText = r.onText;
    return [onText](const http_response& response) {
      return response.extract_vector().then([onText](const std::vector<unsigned char>& body) {
        onText(std::string(body.begin(), body.end()));
      });
    };
  }
  auto onJson = r.onJson;
  auto parse = [onJson](const web::json::value& v) {
    if (onJson) onJson(ToJsonCpp(v));
  };
  if (r.method == Method::PostText) return LibraryJsonReplyHandler(parse);
  return JsonReplyHandler(parse);
}

void LogPost(const Request& r, const std::string& url, const std::string& body) {
  switch (r.postLog) {
    case PostLog::TagPost:
      if (r.method != Method::Get) TavChartLog::LogNormal("%s Post:%s", r.tag.c_str(), body.c_str());
      break;
    case PostLog::UrlPost:
      TavChartLog::LogNormal("%s url:%s. Post:\r\n%s", r.tag.c_str(), url.c_str(), body.c_str());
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
  std::string key = std::to_string(c.timeout<std::chrono::microseconds>().count());
  key += p.is_default() ? "|d" : p.is_disabled() ? "|x" : p.is_auto_discovery() ? "|a" : "|u" + p.address().to_string();
  if (p.credentials().is_set()) {
    key += "|" + p.credentials().username();
    key += "|" + std::to_string(std::hash<std::string>()(*p.credentials()._internal_decrypt()));
  }
  return key;
}

std::shared_ptr<web::http::client::http_client> ClientFor(const utility::string_t& baseUrl) {
  web::uri base(baseUrl);
  if (!g_reuseConnections.load(std::memory_order_relaxed))
    return std::make_shared<web::http::client::http_client>(base, SharedHttpClientConfig());
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<web::http::client::http_client>> clients;
  static std::string clientsKey;
  std::string key = ConfigKey();
  std::lock_guard<std::mutex> lock(mutex);
  if (key != clientsKey) {
    clients.clear();
    clientsKey = key;
  }
  auto it = clients.find(base.to_string());
  if (it != clients.end()) return it->second;
  if (clients.size() >= 64) clients.clear();  // bounded: owners use a handful of hosts
  auto client = std::make_shared<web::http::client::http_client>(base, SharedHttpClientConfig());
  clients.emplace(base.to_string(), client);
  return client;
}

// Steps 1 to 5: builds the client and the request and starts the chain.
pplx::task<void> Start(const Request& r, std::shared_ptr<Outcome> outcome) {
  std::shared_ptr<web::http::client::http_client> clientRef = ClientFor(r.baseUrl);
  web::http::client::http_client& client = *clientRef;
  web::uri_builder builder;
  builder.append_path(r.path);
  for (const auto& q : r.query) builder.append_query(q.first, q.second);
  if (!r.queryText.empty()) builder.append_query(r.queryText, false);
  web::uri relative = builder.to_uri();

  const std::string url = web::uri_builder(client.base_uri()).append(relative).to_string();
  std::string body;
  http_request request;
  switch (r.method) {
    case Method::PostJson: {
      body = CompactJson(r.body);
      LogPost(r, url, body);
      // The body serialised once (jsoncpp, compact UTF-8): what is logged is what is sent.
      BuildJsonPostRequest(request, body, relative);
      break;
    }
    case Method::Get:
      LogPost(r, url, body);
      request.set_method(web::http::methods::GET);
      request.set_request_uri(relative);
      break;
    case Method::PostText: {
      body = r.bodyText.empty() ? CompactJson(r.body) : r.bodyText;
      LogPost(r, url, body);
      // The library's text overload: method, path with query, body, content type.
      request.set_method(web::http::methods::POST);
      request.set_request_uri(relative);
      request.set_body(body, "application/json");
      break;
    }
  }
  // The request keeps the client's pipeline alive until the chain ends.
  return RunRequestChain(r.tag, client, std::move(request), OwnerHandler(r), outcome);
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
  auto outcome = std::make_shared<Outcome>();
  try {
    Start(request, outcome).wait();
  } catch (const std::exception& e) {
    LogRequestFunctionFailure(request.tag, &e, *outcome);
  } catch (...) {
    LogRequestFunctionFailure(request.tag, nullptr, *outcome);
  }
  return *outcome;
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
