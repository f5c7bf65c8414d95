// POST /sx-api/API/AliyunLogWrite: the edition's action log. The body is
// {"project": text, "content": text}, where the content is itself the JSON text of
// an object; both are required. Accepted records are kept (UserTrackLog.h) and
// answered with {"code": 0}.
#include <mutex>

#include "services/Router.h"
#include "services/endpoints/UserTrackLog.h"

namespace Quillon {
namespace Services {

namespace {
constexpr size_t kMaxKept = 10000;

struct Log {
  std::mutex mutex;  // guards entries
  std::vector<UserTrackLogEntry> entries;
};
Log& TheLog() {
  static Log* log = new Log;  // lives until exit: services may answer during static teardown
  return *log;
}
}  // namespace

std::vector<UserTrackLogEntry> UserTrackLogEntries() {
  std::lock_guard<std::mutex> lock(TheLog().mutex);
  return TheLog().entries;
}

void ClearUserTrackLog() {
  std::lock_guard<std::mutex> lock(TheLog().mutex);
  TheLog().entries.clear();
}

}  // namespace Services
}  // namespace Quillon

VERDAN_SERVICE_ENDPOINT(UserTrackLogEndpoint) {
  Quillon::Services::Endpoint e;
  e.path = "/sx-api/API/AliyunLogWrite";
  e.methods = {"POST"};
  e.requiredFields = {"project", "content"};
  e.handler = [](const Quillon::Services::ServiceRequest& rq, Quillon::Services::ServiceReply& reply,
                 Quillon::Services::ServiceContext&) {
    const Json::Value& project = rq.json["project"];
    const Json::Value& content = rq.json["content"];
    if (!project.isString() || !content.isString()) {
      reply.Error(400, "bad_request", "\"project\" and \"content\" must be texts");
      return;
    }
    Quillon::Services::UserTrackLogEntry entry;
    entry.project = project.asString();
    entry.contentText = content.asString();
    entry.body = rq.body;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    const std::string& text = entry.contentText;
    if (!r->parse(text.data(), text.data() + text.size(), &entry.content, &errors) || !entry.content.isObject()) {
      reply.Error(400, "bad_request", "\"content\" is not the JSON text of an object");
      return;
    }
    auto& log = Quillon::Services::TheLog();
    std::lock_guard<std::mutex> lock(log.mutex);
    if (log.entries.size() >= Quillon::Services::kMaxKept) log.entries.erase(log.entries.begin());
    log.entries.push_back(std::move(entry));
    reply.json["code"] = 0;
  };
  return e;
}
