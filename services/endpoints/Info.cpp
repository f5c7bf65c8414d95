// GET /verdan/info: what this server is (seed, size of the universe, endpoints).
#include "services/Router.h"
#include "services/SampleData.h"

VERDAN_SERVICE_ENDPOINT(InfoEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/verdan/info";
  e.methods = {"GET"};
  e.handler = [](const Quillon::Services::ServiceRequest&, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    reply.json["code"] = 0;
    reply.json["service"] = "verdan-services";
    reply.json["seed"] = ctx.data.Seed();
    reply.json["securities"] = static_cast<Json::UInt64>(ctx.data.Securities().size());
  };
  return e;
}
