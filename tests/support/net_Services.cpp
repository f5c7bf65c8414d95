/*
 * Sets up sample services for network tests. NetStartServices registers the header-echo endpoint
 * before Start, so it is there from the first request, and passes the seed through
 * ServicesOptions. The endpoint's handler returns the request's method, path, raw query text, body
 * and headers as JSON.
 */
#include "support/net_Services.h"

namespace Quillon {
namespace Testing {

std::unique_ptr<Services::SampleServices> NetStartServices(unsigned seed) {
  std::unique_ptr<Services::SampleServices> s(new Services::SampleServices);
  s->AddEndpoint(NetHeadersEndpoint());
  Services::ServicesOptions options;
  options.seed = seed;
  s->Start(options);
  return s;
}

Services::Endpoint NetHeadersEndpoint() {
  Services::Endpoint e;
  e.path = "/test/headers";
  e.methods = {"GET", "POST", "PUT", "DELETE"};
  e.jsonBody = false;
  e.handler = [](const Services::ServiceRequest& rq, Services::ServiceReply& reply, Services::ServiceContext&) {
    reply.json["method"] = rq.method;
    reply.json["path"] = rq.path;
    reply.json["query"] = rq.queryText;
    reply.json["body"] = rq.body;
    // Each header becomes a key under "headers"; a name written twice keeps its last value.
    for (const auto& h : rq.headers) reply.json["headers"][h.first] = h.second;
  };
  return e;
}

}  // namespace Testing
}  // namespace Quillon
