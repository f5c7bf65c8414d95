// POST /ehr-interface/oss/fileUpload {"jsonContent": {...}}: keeps the uploaded
// table and answers {"code": 0, "data": "<address of the stored file>"}; the
// stored document is served back by GET /ehr-interface/oss/file/<n>.
// A body without an object "jsonContent" answers {"code": 2, "message"}.
#include <map>
#include <mutex>
#include <string>

#include "services/Router.h"

#include "host/JsonText.h"

namespace {

struct UploadStore {
  std::mutex mutex;                          // guards files and next
  std::map<std::string, std::string> files;  // name -> compact JSON text
  int next = 1;
};

UploadStore& Uploads() {
  static UploadStore* s = new UploadStore;  // lives until exit: services may answer during teardown
  return *s;
}

constexpr const char* kFilePrefix = "/ehr-interface/oss/file/";

}  // namespace

using Quillon::Services::Endpoint;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

VERDAN_SERVICE_ENDPOINT(FileUploadEndpoint) {
  Endpoint e;
  e.path = "/ehr-interface/oss/fileUpload";
  e.requiredFields = {"jsonContent"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    const Json::Value& content = rq.json["jsonContent"];
    if (!content.isObject()) {
      rp.json["code"] = 2;
      rp.json["message"] = "bad request: jsonContent must be an object";
      return;
    }
    std::string name;
    {
      UploadStore& s = Uploads();
      std::lock_guard<std::mutex> lock(s.mutex);
      name = std::to_string(s.next++) + ".json";
      s.files[name] = Quillon::JsonText::Compact(content);
    }
    std::string host = rq.Header("host");
    if (host.empty()) host = "127.0.0.1";
    rp.json["code"] = 0;
    rp.json["message"] = "ok";
    rp.json["data"] = "http://" + host + kFilePrefix + name;
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(FileDownloadEndpoint) {
  Endpoint e;
  e.path = std::string(kFilePrefix) + "*";
  e.methods = {"GET"};
  e.jsonBody = false;
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    const std::string name = rq.path.substr(std::string(kFilePrefix).size());
    UploadStore& s = Uploads();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.files.find(name);
    if (it == s.files.end()) return rp.Error(404, "not_found", "no such file");
    rp.raw = true;
    rp.rawBody = it->second;
  };
  return e;
}
