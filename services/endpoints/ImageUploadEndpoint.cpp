// POST /ehr-interface/image/phUploadByClient {"imgStr": Base64 PNG, "imgName"}:
// stores the picture and answers {"code": 0, "imgUrl": address}; the picture is
// served back by GET /ehr-interface/image/file/<n>.png. A body whose picture is not
// Base64 of a PNG, or without a name, answers {"code": 1, "message"}.
#include <map>
#include <mutex>
#include <string>

#include "host/SysKit.h"
#include "services/Router.h"

namespace {

struct ImageStore {
  std::mutex mutex;                          // guards files and next
  std::map<std::string, std::string> files;  // stored name -> PNG bytes
  int next = 1;
};

ImageStore& Images() {
  static ImageStore* s = new ImageStore;  // lives until exit: services may answer during teardown
  return *s;
}

constexpr const char* kImagePrefix = "/ehr-interface/image/file/";

}  // namespace

using Quillon::Services::Endpoint;
using Quillon::Services::ServiceContext;
using Quillon::Services::ServiceReply;
using Quillon::Services::ServiceRequest;

VERDAN_SERVICE_ENDPOINT(ImageUploadEndpoint) {
  Endpoint e;
  e.path = "/ehr-interface/image/phUploadByClient";
  e.requiredFields = {"imgStr", "imgName"};
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    const Json::Value& name = rq.json["imgName"];
    const std::string png = rq.json["imgStr"].isString() ? Base64_Decode(rq.json["imgStr"].asString()) : std::string();
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || !name.isString() || name.asString().empty()) {
      rp.json["code"] = 1;
      rp.json["message"] = "imgStr must be a Base64 PNG picture and imgName a name";
      return;
    }
    std::string stored;
    {
      ImageStore& s = Images();
      std::lock_guard<std::mutex> lock(s.mutex);
      stored = std::to_string(s.next++) + ".png";
      s.files[stored] = png;
    }
    std::string host = rq.Header("host");
    if (host.empty()) host = "127.0.0.1";
    rp.json["code"] = 0;
    rp.json["imgUrl"] = "http://" + host + kImagePrefix + stored;
  };
  return e;
}

VERDAN_SERVICE_ENDPOINT(ImageFileEndpoint) {
  Endpoint e;
  e.path = std::string(kImagePrefix) + "*";
  e.methods = {"GET"};
  e.jsonBody = false;
  e.handler = [](const ServiceRequest& rq, ServiceReply& rp, ServiceContext&) {
    const std::string name = rq.path.substr(std::string(kImagePrefix).size());
    ImageStore& s = Images();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.files.find(name);
    if (it == s.files.end()) return rp.Error(404, "not_found", "no such picture");
    rp.raw = true;
    rp.rawBody = it->second;
    rp.contentType = "image/png";
  };
  return e;
}
