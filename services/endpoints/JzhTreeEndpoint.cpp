// POST /ehr-interface/API/returnJzhTree {"name"}: a tag classification tree,
// {"code": 0, "md5", "tree"}, as the installation's tag tree files hold it. 404 for
// a name that is not a tag classification.
#include <string>

#include "services/Router.h"
#include "services/SampleClassification.h"
#include "services/SampleData.h"

VERDAN_SERVICE_ENDPOINT(JzhTreeEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/API/returnJzhTree";
  e.methods = {"POST"};
  e.gzip = true;
  e.requiredFields = {"name"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    const Json::Value& name = rq.json["name"];
    Json::Value doc = name.isString() ? Quillon::Services::SampleTagTree(ctx.data, name.asString()) : Json::Value();
    if (doc.isNull()) {
      reply.Error(404, "not_found", "no classification " + (name.isString() ? name.asString() : std::string("?")));
      return;
    }
    reply.json["code"] = 0;
    reply.json["md5"] = doc["md5"];
    reply.json["tree"] = doc["tree"];
  };
  return e;
}
