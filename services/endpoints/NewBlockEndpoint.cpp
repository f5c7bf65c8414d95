// GET /cache/newblock/<code>.json: the securities file of an industry node,
// {"symbols": [...], "names": [...]}, from the sample classification data. The
// file's revision ("newblock/<code>") picks its members. 404 for an unknown node.
#include <string>

#include "services/Router.h"
#include "services/SampleClassification.h"
#include "services/SampleData.h"

VERDAN_SERVICE_ENDPOINT(NewBlockEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/cache/newblock/*";
  e.methods = {"GET"};
  e.gzip = true;
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    static const std::string kPrefix = "/cache/newblock/";
    static const std::string kSuffix = ".json";
    std::string name = rq.path.substr(kPrefix.size());
    std::string code;
    if (name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
      code = name.substr(0, name.size() - kSuffix.size());
    Json::Value doc =
        Quillon::Services::SampleNodeSecurities(ctx.data, code, ctx.data.FileRevision("newblock/" + code));
    if (doc.isNull()) {
      reply.Error(404, "not_found", "no block file " + name);
      return;
    }
    reply.json = doc;
  };
  return e;
}
