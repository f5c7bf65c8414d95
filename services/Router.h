// Endpoints of the sample edition services. No cpprestsdk here: an endpoint is a
// path, its methods, its body rules and a handler over jsoncpp values.
//
// Adding an endpoint is one function in its own file under services/endpoints/:
//
//   #include "services/Router.h"
//   VERDAN_SERVICE_ENDPOINT(MenuEndpoint) {
//     Quillon::Services::Endpoint e;
//     e.path = "/sx-api/API/sxGetMenu";
//     e.methods = {"POST"};
//     e.gzip = true;                       // gzip when the client accepts it
//     e.requiredFields = {"userid"};       // 400 when missing
//     e.handler = [](const auto& rq, auto& rp, auto& ctx) { rp.json["menu"] = ...; };
//     return e;
//   }
//
// The server answers for every endpoint: 404 for unknown paths, 405 (with "Allow")
// for other methods, 400 for a body that is not a JSON object when jsonBody is set
// and for missing required fields, 500 when the handler throws. Error bodies are
// JSON objects {"code": <status>, "error": "<kind>", "message": "<text>"}.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quillon {
namespace Services {

class SampleData;

struct ServiceRequest {
  std::string method;                          // "GET", "POST", ...
  std::string path;                            // decoded, "/sx-api/API/sxGetMenu"
  std::string queryText;                       // raw query text, without '?'
  std::map<std::string, std::string> query;    // decoded parameters
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;                            // raw body bytes
  Json::Value json;                            // parsed body (null when none or not JSON)
  bool jsonValid = false;                      // body parsed as JSON

  std::string Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
  std::string Query(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
  }
};

struct ServiceReply {
  int status = 200;
  Json::Value json = Json::Value(Json::objectValue);  // sent as compact UTF-8 JSON
  bool raw = false;                                   // send rawBody instead of json
  std::string rawBody;
  std::string contentType = "application/json; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;

  // Fills an error reply {"code", "error", "message"}.
  void Error(int status, const std::string& kind, const std::string& message);
};

struct ServiceContext {
  const SampleData& data;
};

using Handler = std::function<void(const ServiceRequest&, ServiceReply&, ServiceContext&)>;

struct Endpoint {
  std::string path;  // exact path, or a prefix when it ends in '*' ("/cache/newblock/*")
  std::vector<std::string> methods = {"POST"};
  bool gzip = false;                        // gzip the reply when the request accepts gzip
  bool jsonBody = true;                     // POST/PUT bodies must be JSON objects
  std::vector<std::string> requiredFields;  // members the JSON body must have
  Handler handler;
};

using EndpointFactory = Endpoint (*)();

// Registry filled by static registrations (VERDAN_SERVICE_ENDPOINT) at load time.
bool RegisterEndpointFactory(EndpointFactory factory);
std::vector<Endpoint> RegisteredEndpoints();

// Path matching shared by the server: exact, or prefix for a trailing '*'.
bool PathMatches(const std::string& pattern, const std::string& path);

// The server answers a path with the first endpoint that matches it, so an endpoint
// whose path another endpoint also takes (the same path, or a prefix pattern that
// covers it) could never answer, or would answer by registration order. Returns the
// first such path, "" when every endpoint answers its own paths alone. The server
// refuses to start on a shadowed path.
std::string ShadowedEndpointPath(const std::vector<Endpoint>& endpoints);

}  // namespace Services
}  // namespace Quillon

#define VERDAN_SERVICE_ENDPOINT(NAME)                                                         \
  static ::Quillon::Services::Endpoint NAME();                                                \
  static const bool NAME##_registered_ = ::Quillon::Services::RegisterEndpointFactory(&NAME); \
  static ::Quillon::Services::Endpoint NAME()
