// GET /ehr-interface/api/query?method=search&data=key:<code>,company_type:listed
// The listed company of a security code: {"code":100, "response":{"companys":
// [{"company_id", "company_name", "seccode"}]}}; an empty "companys" array for a
// code that is no sample stock or for another company type.
#include <string>

#include "host/Securities.h"
#include "host/SysKit.h"
#include "services/Router.h"
#include "services/SampleCompanyDirectory.h"
#include "services/SampleData.h"

VERDAN_SERVICE_ENDPOINT(CompanyQueryEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/ehr-interface/api/query";
  e.methods = {"GET"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    // Any method other than "search" gets a 400 reply.
    if (rq.Query("method") != "search") return reply.Error(400, "bad_parameter", "method must be search");
    // data = "name:value,name:value"
    std::string key, type;
    // Example: "key:600000.SH,company_type:listed" gives key "600000.SH" and type "listed". Items
    // without a colon are skipped, a repeated name keeps its last value, and only the first colon
    // splits an item.
    std::string data = rq.Query("data");
    size_t start = 0;
    while (start <= data.size()) {
      size_t comma = data.find(',', start);
      std::string item = data.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      size_t colon = item.find(':');
      if (colon != std::string::npos) {
        std::string name = item.substr(0, colon), value = item.substr(colon + 1);
        if (name == "key") key = value;
        if (name == "company_type") type = value;
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // Without a key the reply is 400, even when a type was given.
    if (key.empty()) return reply.Error(400, "bad_parameter", "data needs key:<code>");
    Json::Value companys(Json::arrayValue);
    // The key is lowercased first, so "600000.SH" and "600000.sh" find the same record.
    const Quillon::Host::SecurityRecord* s = ctx.data.FindSecurity(Quillon::Text::ToLowerAscii(key));
    // Any other type, an unknown code or a non-stock record still gets code 100, with an empty
    // "companys".
    if (type == "listed" && s && s->kind == Quillon::Host::kKindStock) {
      Json::Value c;
      // The company id is sent as text, not as a number.
      c["company_id"] = Quillon::Text::Format("%d", Quillon::Services::ListedCompanyId(ctx.data, s->code));
      c["company_name"] = s->name;
      c["seccode"] = s->code;
      companys.append(c);
    }
    reply.json["code"] = 100;
    reply.json["response"]["companys"] = companys;
  };
  return e;
}
