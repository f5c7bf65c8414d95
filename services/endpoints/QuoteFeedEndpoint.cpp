// The moving quotes of the sample session (services/SampleFeed.h), for the host's
// quote push:
//
//   GET  /verdan/quotes?codes=000001.sh,399001.sz[&tick=N]
//   POST /verdan/quotes {"codes": ["000001.sh", ...], "tick"?: N}
//   -> {"code": 0, "date": "2026-12-14", "time": "09:41:15", "tick": N, "final": false,
//       "quotes": [{"code", "name", "preclose", "open", "high", "low", "price",
//                   "change", "ratio", "indexvalue", "volume", "amount"}],
//       "unknown": [codes the session does not quote]}
//
// Without "tick" the session clock runs from the services' start: a new tick every
// three seconds, 4800 ticks to the close ("final" true from then on). The same tick
// always gives the same quotes. "ratio" is the change in percent; "indexvalue"
// equals "price" (the exchange's own index value for indexes).
#include <cmath>
#include <string>
#include <vector>

#include "host/SysKit.h"
#include "services/Router.h"
#include "services/SampleData.h"
#include "services/SampleFeed.h"

namespace {

using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

double Cents(double v) { return std::round(v * 100) / 100; }

}  // namespace

VERDAN_SERVICE_ENDPOINT(QuoteFeedEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/verdan/quotes";
  e.methods = {"GET", "POST"};
  e.gzip = true;
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext& ctx) {
    std::vector<std::string> codes;
    int tick = Quillon::Services::FeedTickNow(ctx.data);
    if (rq.method == "POST") {
      if (!rq.json.isObject() || !rq.json["codes"].isArray())
        return reply.Error(400, "bad_parameter", "codes must be an array of security codes");
      for (const auto& c : rq.json["codes"])
        if (c.isString()) codes.push_back(c.asString());
      if (rq.json.isMember("tick")) {
        if (!rq.json["tick"].isInt()) return reply.Error(400, "bad_parameter", "tick must be an integer");
        tick = rq.json["tick"].asInt();
      }
    } else {
      const std::string list = rq.Query("codes");
      size_t start = 0;
      while (start < list.size()) {
        size_t comma = list.find(',', start);
        std::string code =
            Quillon::Text::Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!code.empty()) codes.push_back(code);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      const std::string t = rq.Query("tick");
      if (!t.empty()) {
        if (t.size() > 6 || t.find_first_not_of("0123456789") != std::string::npos)
          return reply.Error(400, "bad_parameter", "tick must be a number of 0 to 4800");
        tick = std::stoi(t);
      }
    }
    if (codes.empty()) return reply.Error(400, "bad_parameter", "codes names no security");
    if (tick < 0 || tick > Quillon::Services::kFeedTicks)
      return reply.Error(400, "bad_parameter", "tick must be a number of 0 to 4800");
    Json::Value quotes(Json::arrayValue), unknown(Json::arrayValue);
    for (const std::string& code : codes) {
      Quillon::Services::FeedQuote q;
      if (!Quillon::Services::FeedQuoteAt(ctx.data, code, tick, q)) {
        unknown.append(code);
        continue;
      }
      Json::Value item;
      item["code"] = q.code;
      item["name"] = q.name;
      item["preclose"] = q.preClose;
      item["open"] = q.open;
      item["high"] = q.high;
      item["low"] = q.low;
      item["price"] = q.price;
      item["change"] = Cents(q.price - q.preClose);
      item["ratio"] = Cents((q.price - q.preClose) / q.preClose * 100);
      item["indexvalue"] = q.price;
      item["volume"] = q.volume;
      item["amount"] = q.amount;
      quotes.append(item);
    }
    reply.json["code"] = 0;
    reply.json["date"] = Quillon::Services::kFeedDate;
    reply.json["time"] = Quillon::Services::FeedTimeOfTick(tick);
    reply.json["tick"] = tick;
    reply.json["final"] = tick >= Quillon::Services::kFeedTicks;
    reply.json["quotes"] = quotes;
    reply.json["unknown"] = unknown;
  };
  return e;
}
