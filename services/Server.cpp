// SampleServices on cpprestsdk's http_listener.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cpprest/http_listener.h>
#include <cpprest/uri.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/SysKit.h"
#include "services/SampleServices.h"

namespace Quillon {
namespace Services {

using web::http::http_request;
using web::http::http_response;

namespace {

int PickFreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
    socklen_t len = sizeof(addr);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) port = ntohs(addr.sin_port);
  }
  ::close(fd);
  return port;
}

std::string CompactJson(const Json::Value& v) {
  Json::StreamWriterBuilder b;
  b["indentation"] = "";
  b["emitUTF8"] = true;
  return Json::writeString(b, v);
}

bool ParseJson(const std::string& text, Json::Value& out, std::string& error) {
  Json::CharReaderBuilder b;
  b["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &out, &error);
}

bool MethodIn(const std::string& m, const std::vector<std::string>& list) {
  for (const auto& x : list)
    if (x == m) return true;
  return false;
}

std::string Join(const std::vector<std::string>& list, const char* sep) {
  std::string s;
  for (const auto& x : list) s += (s.empty() ? "" : sep) + x;
  return s;
}

}  // namespace

struct SampleServices::Impl {
  ServicesOptions options;
  int port = 0;
  std::unique_ptr<SampleData> data;
  std::unique_ptr<web::http::experimental::listener::http_listener> listener;

  mutable std::mutex mutex;  // endpoints, faults, access log
  std::vector<Endpoint> endpoints;
  std::vector<std::pair<std::string, Fault>> faults;
  std::deque<AccessRecord> access;
  std::ofstream accessFile;

  bool TakeFault(const std::string& path, Fault& out) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& f : faults) {
      if (!PathMatches(f.first, path) || f.second.times == 0) continue;
      out = f.second;
      if (f.second.times > 0) --f.second.times;
      return true;
    }
    return false;
  }

  bool FindEndpoint(const std::string& path, Endpoint& out) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& e : endpoints)
      if (PathMatches(e.path, path)) {
        out = e;
        return true;
      }
    return false;
  }

  void Record(const AccessRecord& r) {
    char line[2048];
    std::snprintf(line, sizeof(line), "%s %s%s%s %d %zu %.1fms%s%s", r.method.c_str(), r.path.c_str(),
                  r.query.empty() ? "" : "?", r.query.c_str(), r.status, r.bytes, r.ms,
                  r.via.empty() ? "" : " via=", r.via.c_str());
    std::lock_guard<std::mutex> lock(mutex);
    access.push_back(r);
    while (access.size() > 1000) access.pop_front();
    if (accessFile.is_open()) accessFile << line << std::endl;
    if (options.accessLogToStdout) {
      std::fprintf(stdout, "%s\n", line);
      std::fflush(stdout);
    }
  }

  void Handle(http_request request);
  void Respond(const http_request& request, const ServiceRequest& rq, const Endpoint* endpoint, ServiceReply reply,
               const Fault* fault, std::chrono::steady_clock::time_point started);
  void HandleFaultAdmin(const ServiceRequest& rq, ServiceReply& reply);
};

void SampleServices::Impl::HandleFaultAdmin(const ServiceRequest& rq, ServiceReply& reply) {
  // {"path": "/x", "clear": true} or {"path": "/x", "status": 500, "garbageBody": true, ...}
  if (!rq.jsonValid || !rq.json.isObject()) return reply.Error(400, "malformed_json", "body is not a JSON object");
  if (rq.json.get("clear", false).asBool()) {
    std::lock_guard<std::mutex> lock(mutex);
    faults.clear();
    reply.json["cleared"] = true;
    return;
  }
  if (!rq.json["path"].isString()) return reply.Error(400, "missing_field", "missing field: path");
  Fault f;
  f.status = rq.json.get("status", 0).asInt();
  f.garbageBody = rq.json.get("garbageBody", false).asBool();
  f.body = rq.json.get("body", "").asString();
  f.truncateGzip = rq.json.get("truncateGzip", false).asBool();
  f.gzip = rq.json.get("gzip", -1).asInt();
  f.encodingHeader = rq.json.get("encodingHeader", "Content-Encoding").asString();
  f.encodingValue = rq.json.get("encodingValue", "gzip").asString();
  f.delayMs = rq.json.get("delayMs", 0).asInt();
  f.times = rq.json.get("times", -1).asInt();
  {
    std::lock_guard<std::mutex> lock(mutex);
    faults.emplace_back(rq.json["path"].asString(), f);
  }
  reply.json["set"] = rq.json["path"];
}

void SampleServices::Impl::Handle(http_request request) {
  auto started = std::chrono::steady_clock::now();
  ServiceRequest rq;
  try {
    rq.method = request.method();
    rq.path = web::uri::decode(request.relative_uri().path());
    if (rq.path.empty()) rq.path = "/";
    rq.queryText = request.relative_uri().query();
    for (const auto& kv : web::uri::split_query(rq.queryText)) rq.query[web::uri::decode(kv.first)] = web::uri::decode(kv.second);
    for (const auto& h : request.headers()) rq.headers[Text::ToLowerAscii(h.first)] = h.second;
    std::vector<unsigned char> body = request.extract_vector().get();
    rq.body.assign(body.begin(), body.end());
  } catch (const std::exception& e) {
    ServiceReply reply;
    reply.Error(400, "bad_request", e.what());
    Respond(request, rq, nullptr, reply, nullptr, started);
    return;
  }

  ServiceReply reply;
  Fault fault;
  bool hasFault = TakeFault(rq.path, fault);

  if (options.faultAdmin && rq.path == "/__verdan/fault") {
    std::string err;
    rq.jsonValid = ParseJson(rq.body, rq.json, err);
    if (rq.method != "POST") reply.Error(405, "method_not_allowed", "use POST");
    else HandleFaultAdmin(rq, reply);
    Respond(request, rq, nullptr, reply, nullptr, started);
    return;
  }

  Endpoint endpoint;
  bool found = FindEndpoint(rq.path, endpoint);
  if (!found) {
    reply.Error(404, "not_found", "no endpoint " + rq.path);
  } else if (!MethodIn(rq.method, endpoint.methods)) {
    reply.Error(405, "method_not_allowed", rq.method + " is not allowed on " + rq.path + "; use " + Join(endpoint.methods, ", "));
    reply.headers.emplace_back("Allow", Join(endpoint.methods, ", "));
  } else {
    std::string err;
    bool wantsJson = endpoint.jsonBody && (rq.method == "POST" || rq.method == "PUT");
    if (!rq.body.empty()) rq.jsonValid = ParseJson(rq.body, rq.json, err);
    if (wantsJson && (!rq.jsonValid || !rq.json.isObject())) {
      reply.Error(400, "malformed_json",
                  rq.body.empty() ? "the body must be a JSON object" : "the body is not a JSON object: " + err);
    } else {
      std::vector<std::string> missing;
      for (const auto& field : endpoint.requiredFields)
        if (!rq.json.isObject() || !rq.json.isMember(field)) missing.push_back(field);
      if (!missing.empty()) {
        reply.Error(400, "missing_field", "missing field: " + Join(missing, ", "));
        Json::Value list(Json::arrayValue);
        for (const auto& m : missing) list.append(m);
        reply.json["fields"] = list;
      } else if (endpoint.handler) {
        try {
          ServiceContext ctx{*data};
          endpoint.handler(rq, reply, ctx);
        } catch (const std::exception& e) {
          reply = ServiceReply();
          reply.Error(500, "internal", e.what());
        } catch (...) {
          reply = ServiceReply();
          reply.Error(500, "internal", "unknown failure");
        }
      }
    }
  }
  Respond(request, rq, found ? &endpoint : nullptr, std::move(reply), hasFault ? &fault : nullptr, started);
}

void SampleServices::Impl::Respond(const http_request& request, const ServiceRequest& rq, const Endpoint* endpoint,
                                   ServiceReply reply, const Fault* fault, std::chrono::steady_clock::time_point started) {
  AccessRecord rec;
  rec.method = rq.method;
  rec.path = rq.path;
  rec.query = rq.queryText;
  rec.via = rq.Header("via");
  rec.userAgent = rq.Header("user-agent");
  try {
    if (fault && fault->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));

    int status = reply.status;
    std::string body = reply.raw ? reply.rawBody : CompactJson(reply.json);
    std::string contentType = reply.contentType;
    bool noBody = false;
    if (fault) {
      if (fault->status) {
        status = fault->status;
        if (status == 204 || status == 304) noBody = true;
        else if (status >= 400 && !fault->garbageBody && fault->body.empty()) {
          ServiceReply e;
          e.Error(status, "injected", "fault injected for " + rq.path);
          body = CompactJson(e.json);
        }
      }
      if (fault->garbageBody) body = "this is not json{";
      if (!fault->body.empty()) body = fault->body;
    }

    bool acceptsGzip = Text::ToLowerAscii(rq.Header("accept-encoding")).find("gzip") != std::string::npos;
    bool gzip = endpoint && endpoint->gzip && acceptsGzip;
    if (fault && fault->gzip >= 0) gzip = fault->gzip == 1;
    if (fault && fault->truncateGzip) gzip = true;
    if (noBody) gzip = false;

    http_response response(static_cast<web::http::status_code>(status));
    std::string encodingHeader = "Content-Encoding", encodingValue = "gzip";
    if (gzip) {
      body = gzcompress(body);
      if (fault) {
        encodingHeader = fault->encodingHeader;
        encodingValue = fault->encodingValue;
        if (fault->truncateGzip) body.resize(body.size() / 2);
      }
      response.headers().add(encodingHeader, encodingValue);
      rec.contentEncoding = encodingValue;
    }
    for (const auto& h : reply.headers) response.headers().add(h.first, h.second);
    if (fault)
      for (const auto& h : fault->headers) response.headers().add(h.first, h.second);
    if (!noBody) {
      response.set_body(std::vector<unsigned char>(body.begin(), body.end()));
      response.headers().set_content_type(contentType);
      rec.bytes = body.size();
    }
    rec.status = status;
    // Recorded before the reply leaves, so a client that got its reply finds it.
    rec.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    Record(rec);
    request.reply(response).wait();
  } catch (const std::exception&) {
    // The client went away; nothing more to answer.
  }
}

SampleServices::SampleServices() : impl_(new Impl) {}

SampleServices::~SampleServices() { Stop(); }

bool SampleServices::Start(const ServicesOptions& options) {
  Stop();
  impl_->options = options;
  impl_->data.reset(new SampleData(options.seed));
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<Endpoint> added = impl_->endpoints;
    impl_->endpoints = RegisteredEndpoints();
    for (const auto& e : added) {
      bool replaced = false;
      for (auto& have : impl_->endpoints)
        if (have.path == e.path) {
          have = e;
          replaced = true;
        }
      if (!replaced) impl_->endpoints.push_back(e);
    }
  }
  if (!options.accessLogPath.empty()) impl_->accessFile.open(options.accessLogPath, std::ios::app);

  for (int attempt = 0; attempt < 20; ++attempt) {
    int port = options.port > 0 ? options.port : PickFreePort();
    if (port <= 0) continue;
    try {
      auto listener = std::make_unique<web::http::experimental::listener::http_listener>(
          web::uri(Text::Format("http://127.0.0.1:%d", port)));
      Impl* impl = impl_.get();
      listener->support([impl](http_request request) { impl->Handle(std::move(request)); });
      // OPTIONS needs its own handler, or the listener answers it itself and the
      // browser pre-flights never reach the endpoints that serve them.
      listener->support(web::http::methods::OPTIONS, [impl](http_request request) { impl->Handle(std::move(request)); });
      listener->open().wait();
      impl_->listener = std::move(listener);
      impl_->port = port;
      return true;
    } catch (const std::exception&) {
      if (options.port > 0) break;  // the chosen port is taken
    }
  }
  impl_->data.reset();
  if (impl_->accessFile.is_open()) impl_->accessFile.close();
  return false;
}

void SampleServices::Stop() {
  if (!impl_ || !impl_->listener) return;
  try {
    impl_->listener->close().wait();
  } catch (...) {
  }
  impl_->listener.reset();
  impl_->port = 0;
  if (impl_->accessFile.is_open()) impl_->accessFile.close();
}

bool SampleServices::IsRunning() const { return impl_->listener != nullptr; }

std::string SampleServices::BaseUrl() const {
  return impl_->port ? Text::Format("http://127.0.0.1:%d", impl_->port) : std::string();
}

int SampleServices::Port() const { return impl_->port; }

const SampleData& SampleServices::Data() const { return *impl_->data; }

void SampleServices::AddEndpoint(const Endpoint& endpoint) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (auto& e : impl_->endpoints)
    if (e.path == endpoint.path) {
      e = endpoint;
      return;
    }
  impl_->endpoints.push_back(endpoint);
}

void SampleServices::SetFault(const std::string& path, const Fault& fault) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (auto& f : impl_->faults)
    if (f.first == path) {
      f.second = fault;
      return;
    }
  impl_->faults.emplace_back(path, fault);
}

void SampleServices::ClearFaults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

std::vector<AccessRecord> SampleServices::AccessLog() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return std::vector<AccessRecord>(impl_->access.begin(), impl_->access.end());
}

void SampleServices::ClearAccessLog() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->access.clear();
}

namespace {
std::mutex& EmbeddedMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed at exit (cpprestsdk's statics may be gone by then); the program
// calls StopEmbeddedServices, and the process end closes the socket otherwise.
std::unique_ptr<SampleServices>& Embedded() {
  static std::unique_ptr<SampleServices>* s = new std::unique_ptr<SampleServices>();
  return *s;
}
}  // namespace

std::string StartEmbeddedServices(unsigned seed, int port, const std::string& accessLogPath) {
  std::lock_guard<std::mutex> lock(EmbeddedMutex());
  if (Embedded() && Embedded()->IsRunning()) return Embedded()->BaseUrl();
  Embedded().reset(new SampleServices);
  ServicesOptions options;
  options.seed = seed;
  options.port = port;
  options.accessLogPath = accessLogPath;
  if (!Embedded()->Start(options)) {
    Embedded().reset();
    return std::string();
  }
  return Embedded()->BaseUrl();
}

void StopEmbeddedServices() {
  std::lock_guard<std::mutex> lock(EmbeddedMutex());
  Embedded().reset();
}

}  // namespace Services
}  // namespace Quillon
