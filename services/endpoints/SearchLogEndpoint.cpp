// Search log collection: the terminal uploads one record per search. The record is
// a JSON object carried as text in "content"; the service checks it and keeps the
// last records for inspection (GET /__verdan/searchlog).
#include <deque>
#include <mutex>
#include <sstream>
#include <string>

#include "services/Router.h"

namespace {

using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

struct SearchLogStore {
  std::mutex mutex;  // guards records
  std::deque<Json::Value> records;
};

SearchLogStore& Store() {
  static SearchLogStore* store = new SearchLogStore();
  return *store;
}

const char* const kRequiredMembers[] = {"actionname", "os", "user", "usergroup", "webtitle", "datetime", "search"};

}  // namespace

// POST /API/AliyunLogWrite {"project": "vizeroruvuv", "content": "<JSON object text>"}
VERDAN_SERVICE_ENDPOINT(SearchLogWriteEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/API/AliyunLogWrite";
  e.methods = {"POST"};
  e.requiredFields = {"project", "content"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& reply, ServiceContext&) {
    auto refuse = [&reply](int code, const std::string& message) {
      reply.json["code"] = code;
      reply.json["message"] = message;
    };
    if (!rq.json["project"].isString() || rq.json["project"].asString() != "vizeroruvuv")
      return refuse(1001, "unknown project");
    if (!rq.json["content"].isString()) return refuse(1002, "content must be a text");
    Json::Value record;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(rq.json["content"].asString());
    if (!Json::parseFromStream(builder, in, &record, &errors) || !record.isObject())
      return refuse(1002, "content is not a JSON object");
    for (const char* member : kRequiredMembers)
      if (!record[member].isString()) return refuse(1003, std::string("content lacks ") + member);
    {
      std::lock_guard<std::mutex> lock(Store().mutex);
      Store().records.push_back(record);
      while (Store().records.size() > 200) Store().records.pop_front();
    }
    reply.json["code"] = 0;
    reply.json["message"] = "success";
  };
  return e;
}

// GET /__verdan/searchlog: the records received, oldest first.
VERDAN_SERVICE_ENDPOINT(SearchLogInspectEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/__verdan/searchlog";
  e.methods = {"GET"};
  e.jsonBody = false;
  e.handler = [](const ServiceRequest&, ServiceReply& reply, ServiceContext&) {
    Json::Value records(Json::arrayValue);
    std::lock_guard<std::mutex> lock(Store().mutex);
    for (const Json::Value& r : Store().records) records.append(r);
    reply.json["records"] = records;
  };
  return e;
}
