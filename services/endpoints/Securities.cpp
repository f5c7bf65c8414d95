// GET or POST /verdan/securities: the sample securities universe, optionally only
// one market suffix ("market": "sh") and a page ("offset", "limit"). Gzip-encoded
// when the client accepts it.
#include "host/SysKit.h"
#include "services/Router.h"
#include "services/SampleData.h"

// Answers GET or POST with the sample securities as a JSON list of code, name, market and kind,
// plus the data seed. Each parameter comes from the JSON body when the body is an object with that
// member, otherwise from the query string. Securities are filtered by market suffix first, then
// paged with offset and limit.
VERDAN_SERVICE_ENDPOINT(SecuritiesEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/verdan/securities";
  e.methods = {"GET", "POST"};
  e.gzip = true;
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext& ctx) {
    // A body member wins over a query parameter of the same name, even when the body value is
    // empty.
    auto param = [&rq](const char* name) -> std::string {
      if (rq.json.isObject() && rq.json.isMember(name)) return rq.json[name].asString();
      return rq.Query(name);
    };
    std::string market = Quillon::Text::ToLowerAscii(param("market"));
    long offset = 0, limit = -1;
    try {
      // std::stol throws on text with no leading integer or on a value out of range, and both
      // cases become the 400 reply; trailing text is ignored, so "12abc" reads as 12.
      if (!param("offset").empty()) offset = std::stol(param("offset"));
      if (!param("limit").empty()) limit = std::stol(param("limit"));
    } catch (const std::exception&) {
      return reply.Error(400, "bad_parameter", "offset and limit must be integers");
    }
    Json::Value list(Json::arrayValue);
    long index = 0;
    for (const auto& s : ctx.data.Securities()) {
      if (!market.empty()) {
        size_t dot = s.code.rfind('.');
        // Codes without a dot never match a market filter; the suffix after the last dot is
        // compared case-insensitively, so "600000.SH" matches "sh".
        if (dot == std::string::npos || Quillon::Text::ToLowerAscii(s.code.substr(dot + 1)) != market) continue;
      }
      // Only securities that pass the market filter count toward the offset, so offset 2 with
      // limit 3 returns the third to fifth matches; a negative offset skips nothing.
      if (index++ < offset) continue;
      // A negative limit (the default -1) means no cap, and limit 0 returns an empty list.
      if (limit >= 0 && static_cast<long>(list.size()) >= limit) break;
      Json::Value item;
      item["code"] = s.code;
      item["name"] = s.name;
      item["market"] = s.market;
      item["kind"] = s.kind;
      list.append(item);
    }
    reply.json["code"] = 0;
    reply.json["seed"] = ctx.data.Seed();
    reply.json["data"] = list;
  };
  return e;
}
