// SampleServices on Boost.Beast: an asynchronous HTTP/1.1 server on loopback. Every
// connection reads its request under an overall deadline (a client that drips its
// request is cut off, not waited for), bodies are bounded, the number of open
// connections is capped, handlers run on a pool of their own, and Stop returns at
// once whatever the clients do.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cpprest/uri.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/SysKit.h"
#include "host/JsonText.h"
#include "services/SampleServices.h"

namespace Quillon {
namespace Services {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

// Limits of the listener.
constexpr auto kRequestDeadline = std::chrono::seconds(10);  // a whole request, head and body
// Read adds this to kRequestDeadline for every request after the first, so a kept-alive client has
// 15 + 10 = 25 seconds from the end of the last reply to finish its next request.
constexpr auto kIdleKeepAlive = std::chrono::seconds(15);    // a kept-alive connection waiting for its next request
// Set before every async_write in Write and Refuse; a reply that takes longer fails the write and
// the connection is closed.
constexpr auto kWriteDeadline = std::chrono::seconds(30);    // a whole reply
// 32u << 20 is 33,554,432 bytes. It is passed to the parser as body_limit, and a body over it
// makes OnRead answer 413.
constexpr size_t kMaxBody = 32u << 20;                       // request bodies (uploads)
// Accept compares the count before its own increment, so with 512 connections open the 513th is
// closed at once.
constexpr int kMaxConnections = 512;                         // open at once; more are closed on arrival
// Used both as the io_context concurrency hint and as the number of threads that run it.
constexpr int kIoThreads = 2;
// Handle runs on a pool of this size, so a slow endpoint handler delays only other handlers and
// not socket reads or writes.
constexpr int kHandlerThreads = 8;

std::string CompactJson(const Json::Value& v) { return Quillon::JsonText::Compact(v); }

// Returns the reader's verdict. On failure `error` holds the reader's message, which Handle puts
// into its 400 reply.
bool ParseJson(const std::string& text, Json::Value& out, std::string& error) {
  Json::CharReaderBuilder b;
  b["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &out, &error);
}

// Exact, case-sensitive comparison, so "post" does not match an endpoint that lists "POST".
bool MethodIn(const std::string& m, const std::vector<std::string>& list) {
  for (const auto& x : list)
    if (x == m) return true;
  return false;
}

// The separator goes only between elements: {"GET", "POST"} with ", " gives "GET, POST", and an
// empty list gives "".
std::string Join(const std::vector<std::string>& list, const char* sep) {
  std::string s;
  for (const auto& x : list) s += (s.empty() ? "" : sep) + x;
  return s;
}

}  // namespace

struct Connection;

// State shared by SampleServices and every Connection. Connections hold a raw pointer to it, so it
// has to outlive them, which Stop arranges by destroying the io_context last.
struct SampleServices::Impl {
  ServicesOptions options;
  // The port actually bound, read back after bind so that options.port 0 yields the system's
  // choice. It is 0 while stopped, which makes BaseUrl empty.
  int port = 0;
  // Created by Start from options.seed and handed to endpoint handlers through ServiceContext.
  std::unique_ptr<SampleData> data;

  // Transport.
  std::unique_ptr<asio::io_context> io;
  std::unique_ptr<tcp::acceptor> acceptor;
  std::unique_ptr<asio::thread_pool> handlers;
  std::vector<std::thread> ioThreads;
  // Live Connection objects: incremented in Accept and decremented in ~Connection, so a connection
  // waiting on the handler pool still counts.
  std::atomic<int> open{0};
  // Set by Start and cleared by Stop. It is a plain bool, read by IsRunning without the mutex.
  bool running = false;

  // Held only for short list operations; endpoint handlers run without it.
  mutable std::mutex mutex;  // endpoints, faults, access log
  std::vector<Endpoint> endpoints;
  // Ordered by insertion; TakeFault applies the first entry that matches and still has uses left.
  std::vector<std::pair<std::string, Fault>> faults;
  // Record keeps only the newest 1000 entries.
  std::deque<AccessRecord> access;
  std::ofstream accessFile;

  // Copies the fault before counting it down. A positive `times` is a number of uses, and a
  // negative one never runs out. For example, times 2 applies to the next two matching requests;
  // the entry then stays in the list with 0 and is skipped.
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

  // The first matching endpoint wins. It is copied out so that the handler runs after the lock is
  // released, even if AddEndpoint replaces the entry meanwhile.
  bool FindEndpoint(const std::string& path, Endpoint& out) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& e : endpoints)
      if (PathMatches(e.path, path)) {
        out = e;
        return true;
      }
    return false;
  }

  // Formats the line before taking the lock, into a fixed 2048-byte buffer that snprintf
  // truncates. A sample line is "GET /a?x=1 200 15 2.3ms via=proxy".
  void Record(const AccessRecord& r) {
    char line[2048];
    std::snprintf(line, sizeof(line), "%s %s%s%s %d %zu %.1fms%s%s", r.method.c_str(), r.path.c_str(),
                  r.query.empty() ? "" : "?", r.query.c_str(), r.status, r.bytes, r.ms,
                  r.via.empty() ? "" : " via=", r.via.c_str());
    std::lock_guard<std::mutex> lock(mutex);
    access.push_back(r);
    while (access.size() > 1000) access.pop_front();
    // std::endl flushes after each line, so the file can be read while the server runs.
    if (accessFile.is_open()) accessFile << line << std::endl;
    if (options.accessLogToStdout) {
      std::fprintf(stdout, "%s\n", line);
      std::fflush(stdout);
    }
  }

  // A parsed request to its reply (handler pool); `delayMs` is the fault's wait
  // before the reply leaves.
  http::response<http::string_body> Handle(ServiceRequest rq, std::chrono::steady_clock::time_point started,
                                           int& delayMs);
  // Builds the wire response from a reply and an optional fault, and logs it. Handle, the
  // exception path in OnRead and Refuse all end here.
  http::response<http::string_body> Respond(const ServiceRequest& rq, const Endpoint* endpoint, ServiceReply reply,
                                            const Fault* fault, std::chrono::steady_clock::time_point started,
                                            bool headRequest);
  void HandleFaultAdmin(const ServiceRequest& rq, ServiceReply& reply);
  // Re-arms itself after each accepted socket and runs on the io threads.
  void Accept();
};

// Fields left out take neutral defaults: status 0 keeps the reply's status, gzip -1 keeps the
// endpoint's choice, and times -1 means every request. The fault is appended, unlike SetFault, so
// posting the same path twice keeps both entries and the earlier one is taken first.
void SampleServices::Impl::HandleFaultAdmin(const ServiceRequest& rq, ServiceReply& reply) {
  // {"path": "/x", "clear": true} or {"path": "/x", "status": 500, "garbageBody": true, ...}
  if (!rq.jsonValid || !rq.json.isObject()) return reply.Error(400, "malformed_json", "body is not a JSON object");
  // Checked before the path, so {"clear": true} needs no path. It removes every fault, including
  // those set through SetFault.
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

// Runs on the handler pool. TakeFault comes before anything else, so a fault also applies to 404,
// 405 and 400 replies and is used up by them.
http::response<http::string_body> SampleServices::Impl::Handle(ServiceRequest rq,
                                                               std::chrono::steady_clock::time_point started,
                                                               int& delayMs) {
  delayMs = 0;
  const bool head = rq.method == "HEAD";
  ServiceReply reply;
  Fault fault;
  bool hasFault = TakeFault(rq.path, fault);
  if (hasFault) delayMs = fault.delayMs;

  // The admin path parses its own body because it has no Endpoint. A fault taken for it above is
  // ignored, and its delay is reset so admin calls never wait.
  if (options.faultAdmin && rq.path == "/__verdan/fault") {
    std::string err;
    rq.jsonValid = ParseJson(rq.body, rq.json, err);
    if (rq.method != "POST")
      reply.Error(405, "method_not_allowed", "use POST");
    else
      HandleFaultAdmin(rq, reply);
    delayMs = 0;
    return Respond(rq, nullptr, reply, nullptr, started, head);
  }

  Endpoint endpoint;
  bool found = FindEndpoint(rq.path, endpoint);
  if (!found) {
    reply.Error(404, "not_found", "no endpoint " + rq.path);
  } else if (!MethodIn(rq.method, endpoint.methods)) {
    reply.Error(405, "method_not_allowed",
                rq.method + " is not allowed on " + rq.path + "; use " + Join(endpoint.methods, ", "));
    reply.headers.emplace_back("Allow", Join(endpoint.methods, ", "));
  } else {
    std::string err;
    // Only POST and PUT on jsonBody endpoints require a JSON object. Other requests have a
    // non-empty body parsed too, but a parse failure there is not an error.
    bool wantsJson = endpoint.jsonBody && (rq.method == "POST" || rq.method == "PUT");
    if (!rq.body.empty()) rq.jsonValid = ParseJson(rq.body, rq.json, err);
    if (wantsJson && (!rq.jsonValid || !rq.json.isObject())) {
      reply.Error(400, "malformed_json",
                  rq.body.empty() ? "the body must be a JSON object" : "the body is not a JSON object: " + err);
    } else {
      // A non-object body counts every required field as missing. For example, requiredFields
      // {"symbol", "name"} with body {"name": 1} gives a 400 whose "fields" is ["symbol"].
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
          // The reply is reset so that status, headers or fields the handler set before throwing
          // do not leak into the 500.
          reply = ServiceReply();
          reply.Error(500, "internal", e.what());
        } catch (...) {
          reply = ServiceReply();
          reply.Error(500, "internal", "unknown failure");
        }
      }
    }
  }
  // The endpoint pointer is passed only when one was found, since Respond reads its gzip flag.
  return Respond(rq, found ? &endpoint : nullptr, std::move(reply), hasFault ? &fault : nullptr, started, head);
}

http::response<http::string_body> SampleServices::Impl::Respond(const ServiceRequest& rq, const Endpoint* endpoint,
                                                                ServiceReply reply, const Fault* fault,
                                                                std::chrono::steady_clock::time_point started,
                                                                bool headRequest) {
  AccessRecord rec;
  rec.method = rq.method;
  rec.path = rq.path;
  rec.query = rq.queryText;
  rec.via = rq.Header("via");
  rec.userAgent = rq.Header("user-agent");

  int status = reply.status;
  // A raw reply bypasses JSON serialisation.
  std::string body = reply.raw ? reply.rawBody : CompactJson(reply.json);
  std::string contentType = reply.contentType;
  bool noBody = false;
  if (fault) {
    if (fault->status) {
      status = fault->status;
      // 204 and 304 get no body, no Content-Type, no Content-Length and no compression.
      if (status == 204 || status == 304)
        noBody = true;
      else if (status >= 400 && !fault->garbageBody && fault->body.empty()) {
        ServiceReply e;
        e.Error(status, "injected", "fault injected for " + rq.path);
        body = CompactJson(e.json);
      }
    }
    if (fault->garbageBody) body = "this is not json{";
    // Applied last, so an explicit fault body wins over garbageBody.
    if (!fault->body.empty()) body = fault->body;
  }

  // A substring match on the lowercased header, so "x-gzip" also counts and "gzip;q=0" still
  // counts as accepting gzip.
  bool acceptsGzip = Text::ToLowerAscii(rq.Header("accept-encoding")).find("gzip") != std::string::npos;
  bool gzip = endpoint && endpoint->gzip && acceptsGzip;
  // A fault's gzip of 1 forces compression and 0 forbids it; -1 keeps the endpoint and client
  // choice.
  if (fault && fault->gzip >= 0) gzip = fault->gzip == 1;
  if (fault && fault->truncateGzip) gzip = true;
  if (noBody) gzip = false;

  http::response<http::string_body> response;
  response.result(static_cast<unsigned>(status));
  // A fault may rename the encoding header or value, for example to send compressed bytes under a
  // misleading header.
  std::string encodingHeader = "Content-Encoding", encodingValue = "gzip";
  if (gzip) {
    body = gzcompress(body);
    if (fault) {
      encodingHeader = fault->encodingHeader;
      encodingValue = fault->encodingValue;
      // Halves the compressed bytes: a 200-byte gzip stream goes out as 100 bytes, with a
      // Content-Length of 100 to match.
      if (fault->truncateGzip) body.resize(body.size() / 2);
    }
    response.insert(encodingHeader, encodingValue);
    rec.contentEncoding = encodingValue;
  }
  // insert, not set, so a repeated name adds another field. Fault headers come after the reply's
  // headers.
  for (const auto& h : reply.headers) response.insert(h.first, h.second);
  if (fault)
    for (const auto& h : fault->headers) response.insert(h.first, h.second);
  if (!noBody) {
    response.set(http::field::content_type, contentType);
    rec.bytes = body.size();
    // For HEAD the body is dropped, but Content-Length and the logged byte count stay what a GET
    // would have sent.
    if (!headRequest) response.body() = std::move(body);
    // Uses rec.bytes because the body string may already have been moved into the response.
    response.content_length(rec.bytes);
  }
  rec.status = status;
  // Recorded before the reply leaves, so a client that got its reply finds it.
  rec.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  Record(rec);
  return response;
}

// One connection: reads a request under the request deadline, hands it to the
// handler pool, writes the reply, and waits for the next one while the client keeps
// the connection alive.
struct Connection : std::enable_shared_from_this<Connection> {
  Connection(SampleServices::Impl* owner, tcp::socket socket) : impl(owner), stream(std::move(socket)) {}
  // Accept did the increment; this undoes it whenever the last shared_ptr to the connection goes
  // away.
  ~Connection() { impl->open.fetch_sub(1); }

  SampleServices::Impl* impl;
  beast::tcp_stream stream;
  // Kept across requests, so bytes of a pipelined next request read past the current one are not
  // lost.
  beast::flat_buffer buffer;
  // Replaced for each request because a request_parser parses one message. Send and Refuse read
  // the version and keep-alive from it.
  std::unique_ptr<http::request_parser<http::string_body>> parser;
  // A member so it outlives the async_write that sends it; the same holds for the delay timer.
  http::response<http::string_body> response;
  std::unique_ptr<asio::steady_timer> delay;
  bool first = true;

  // Headers are capped at 64 KiB and bodies at kMaxBody; a header over the cap fails the read, and
  // the connection is closed without a reply.
  void Read() {
    parser = std::make_unique<http::request_parser<http::string_body>>();
    parser->body_limit(kMaxBody);
    parser->header_limit(64 * 1024);
    // The first request of a connection has the request deadline from its first
    // byte; a kept-alive one waits idle first. Either way a request that arrives
    // in drips is cut off at the deadline.
    stream.expires_after(first ? kRequestDeadline : kIdleKeepAlive + kRequestDeadline);
    first = false;
    // Each pending operation holds a copy of self. When none is left, the Connection is destroyed,
    // which closes its socket.
    auto self = shared_from_this();
    http::async_read(stream, buffer, *parser, [self](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    // The body limit is the one read error that gets an answer, a 413 followed by closing the
    // connection.
    if (ec == http::error::body_limit) return Refuse(413, "payload_too_large", "the body is larger than 32 MB");
    if (ec) return Close();  // closed, timed out, or malformed: nothing more to answer
    // Taken once the read completes, so the logged time covers the wait in the handler pool queue
    // but not the network read.
    const auto started = std::chrono::steady_clock::now();
    auto self = shared_from_this();
    asio::post(*impl->handlers, [self, started]() {
      ServiceRequest rq;
      int delayMs = 0;
      http::response<http::string_body> res;
      try {
        // Exceptions thrown outside the endpoint handler's own try, such as while building the
        // request, become a 400 bad_request.
        self->ToServiceRequest(rq);
        res = self->impl->Handle(std::move(rq), started, delayMs);
      } catch (const std::exception& e) {
        ServiceReply reply;
        reply.Error(400, "bad_request", e.what());
        res = self->impl->Respond(rq, nullptr, reply, nullptr, started, false);
      }
      // Posted back to the stream's executor, the per-connection strand from Accept, so Send, the
      // timer and the write never run alongside another operation of this connection.
      asio::post(self->stream.get_executor(),
                 [self, delayMs, res = std::move(res)]() mutable { self->Send(std::move(res), delayMs); });
    });
  }

  // The target is split at the first '?'. The path is percent-decoded, queryText keeps the raw
  // query and each pair is decoded into query. For example, "/a%20b?x=1&x=2" gives path "/a b",
  // queryText "x=1&x=2" and query {"x": "2"}, since a later key overwrites an earlier one. Header
  // names are lowercased, and a repeated header keeps its last value.
  void ToServiceRequest(ServiceRequest& rq) {
    const auto& req = parser->get();
    rq.method = std::string(req.method_string());
    const std::string target(req.target());
    const size_t q = target.find('?');
    rq.path = web::uri::decode(target.substr(0, q));
    // A target such as "?x=1" leaves the path empty, which becomes "/".
    if (rq.path.empty()) rq.path = "/";
    if (q != std::string::npos) rq.queryText = target.substr(q + 1);
    for (const auto& kv : web::uri::split_query(rq.queryText))
      rq.query[web::uri::decode(kv.first)] = web::uri::decode(kv.second);
    for (const auto& h : req) rq.headers[Text::ToLowerAscii(std::string(h.name_string()))] = std::string(h.value());
    // Addresses the services hand out are built on their own base, never on the
    // Host header a client sent.
    rq.headers["host"] = "127.0.0.1:" + std::to_string(impl->port);
    rq.body = req.body();
  }

  void Send(http::response<http::string_body> res, int delayMs) {
    response = std::move(res);
    // The reply mirrors the request's HTTP version and keep-alive, whatever the handler set.
    response.version(parser->get().version());
    response.keep_alive(parser->get().keep_alive());
    if (delayMs > 0) {
      delay = std::make_unique<asio::steady_timer>(stream.get_executor(), std::chrono::milliseconds(delayMs));
      auto self = shared_from_this();
      // A cancelled timer writes nothing and drops its reference, so the Connection goes away.
      delay->async_wait([self](beast::error_code ec) {
        if (!ec) self->Write();
      });
      return;
    }
    Write();
  }

  void Write() {
    stream.expires_after(kWriteDeadline);
    auto self = shared_from_this();
    http::async_write(stream, response, [self](beast::error_code ec, size_t) {
      // A write error or a non-keep-alive reply closes the connection; otherwise Read starts the
      // next request with a fresh parser.
      if (ec || !self->response.keep_alive()) return self->Close();
      self->Read();
    });
  }

  // Method and target are logged only if the header was fully parsed. The target is raw, not
  // decoded or split, and the connection closes after the write whether or not it succeeded.
  void Refuse(int status, const char* kind, const char* message) {
    ServiceReply reply;
    reply.Error(status, kind, message);
    ServiceRequest rq;
    rq.method = parser && parser->is_header_done() ? std::string(parser->get().method_string()) : "";
    rq.path = parser && parser->is_header_done() ? std::string(parser->get().target()) : "";
    response = impl->Respond(rq, nullptr, reply, nullptr, std::chrono::steady_clock::now(), false);
    response.keep_alive(false);
    stream.expires_after(kWriteDeadline);
    auto self = shared_from_this();
    http::async_write(stream, response, [self](beast::error_code, size_t) { self->Close(); });
  }

  // Errors are ignored because the peer may already be gone. The object itself lives on until its
  // last reference is released.
  void Close() {
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
  }
};

void SampleServices::Impl::Accept() {
  // A strand per connection keeps the two io threads from running one connection's operations
  // concurrently.
  acceptor->async_accept(asio::make_strand(*io), [this](beast::error_code ec, tcp::socket socket) {
    // An aborted accept or a closed acceptor ends the loop; any other error just re-arms it.
    if (ec == asio::error::operation_aborted || !acceptor->is_open()) return;
    if (!ec) {
      // fetch_add returns the count before the increment: with 512 open it returns 512, so the
      // socket is closed and the count is restored.
      if (open.fetch_add(1) >= kMaxConnections) {
        // Over the cap: closed on arrival, so that idle and slow clients cannot
        // take every connection the services have.
        open.fetch_sub(1);
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        std::make_shared<Connection>(this, std::move(socket))->Read();
      }
    }
    Accept();
  });
}

SampleServices::SampleServices() : impl_(new Impl) {}

SampleServices::~SampleServices() { Stop(); }

bool SampleServices::Start(const ServicesOptions& options) {
  // Stop first, so calling Start again restarts with the new options.
  Stop();
  // An endpoint shadowed by another could never answer: a fault of the build.
  std::vector<Endpoint> registered = RegisteredEndpoints();
  std::string shadowed = ShadowedEndpointPath(registered);
  if (!shadowed.empty()) {
    fprintf(stderr, "sample services: more than one endpoint answers %s\n", shadowed.c_str());
    return false;
  }
  impl_->options = options;
  impl_->data.reset(new SampleData(options.seed));
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Endpoints given to AddEndpoint before Start survive it. The registered list is taken, then
    // each added endpoint replaces the one with its exact path or is appended.
    std::vector<Endpoint> added = impl_->endpoints;
    impl_->endpoints = std::move(registered);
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
  // Opened in append mode; if opening fails, only the in-memory log and stdout are written.
  if (!options.accessLogPath.empty()) impl_->accessFile.open(options.accessLogPath, std::ios::app);

  try {
    impl_->io = std::make_unique<asio::io_context>(kIoThreads);
    impl_->acceptor = std::make_unique<tcp::acceptor>(*impl_->io);
    // Binds to loopback only. Port 0 lets the system choose, and the real port is read back below.
    const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(options.port));
    impl_->acceptor->open(at.protocol());
    // Lets a restarted server bind a port whose earlier connections are still in TIME_WAIT.
    impl_->acceptor->set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor->bind(at);
    impl_->acceptor->listen(asio::socket_base::max_listen_connections);
    impl_->port = impl_->acceptor->local_endpoint().port();
  } catch (const std::exception&) {
    impl_->acceptor.reset();
    impl_->io.reset();
    impl_->data.reset();
    if (impl_->accessFile.is_open()) impl_->accessFile.close();
    return false;
  }
  impl_->handlers = std::make_unique<asio::thread_pool>(kHandlerThreads);
  impl_->running = true;
  // Armed before the threads start, so io->run has work and does not return at once.
  impl_->Accept();
  for (int i = 0; i < kIoThreads; ++i) {
    asio::io_context* io = impl_->io.get();
    impl_->ioThreads.emplace_back([io]() {
      // run returns normally once io->stop is called; an exception escaping a completion handler
      // only restarts run.
      for (;;) {
        try {
          io->run();
          return;
        } catch (...) {
          // A failing connection never takes the listener down.
        }
      }
    });
  }
  return true;
}

void SampleServices::Stop() {
  // A second Stop, or one before any Start, does nothing.
  if (!impl_ || !impl_->running) return;
  impl_->running = false;
  // No more connections, no more reads or writes: whatever the clients do, the
  // services stop now.
  asio::post(*impl_->io, [impl = impl_.get()]() {
    beast::error_code ignored;
    impl->acceptor->close(ignored);
  });
  // Both io threads return from run; handlers still queued in the context stay there.
  impl_->io->stop();
  for (auto& t : impl_->ioThreads) t.join();
  impl_->ioThreads.clear();
  // Handlers running finish (they are short); those not started are dropped. The
  // connections they held go before the context their sockets belong to.
  impl_->handlers->stop();
  impl_->handlers->join();
  impl_->handlers.reset();
  impl_->acceptor.reset();
  // Destroying the context destroys its queued handlers and the shared_ptr copies they hold, so
  // every remaining Connection is destroyed here while Impl, which their destructors touch, still
  // exists.
  impl_->io.reset();  // closes every connection left
  impl_->port = 0;
  if (impl_->accessFile.is_open()) impl_->accessFile.close();
}

bool SampleServices::IsRunning() const { return impl_->running; }

std::string SampleServices::BaseUrl() const {
  return impl_->port ? Text::Format("http://127.0.0.1:%d", impl_->port) : std::string();
}

int SampleServices::Port() const { return impl_->port; }

// data is set by a successful Start and kept by Stop; before any Start it is null.
const SampleData& SampleServices::Data() const { return *impl_->data; }

// Replaces the endpoint with the same exact path or appends it. It works before Start, through
// Start's merge, and while running for the next request.
void SampleServices::AddEndpoint(const Endpoint& endpoint) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  for (auto& e : impl_->endpoints)
    if (e.path == endpoint.path) {
      e = endpoint;
      return;
    }
  impl_->endpoints.push_back(endpoint);
}

// Keyed by the exact path string, so a second call for one path replaces the fault instead of
// adding one.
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

// Copies the newest records, at most 1000, oldest first.
std::vector<AccessRecord> SampleServices::AccessLog() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return std::vector<AccessRecord>(impl_->access.begin(), impl_->access.end());
}

void SampleServices::ClearAccessLog() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->access.clear();
}

namespace {
// Guards the embedded services Embedded() holds (start, stop).
std::mutex& EmbeddedMutex() {
  static std::mutex m;
  return m;
}
// Never destroyed at exit (cpprestsdk's statics may be gone by then); the program
// calls StopEmbeddedServices, and the process end closes the socket otherwise.
std::unique_ptr<SampleServices>& Embedded() {
  // Deliberately leaked, so no destructor runs during static destruction at exit.
  static std::unique_ptr<SampleServices>* s = new std::unique_ptr<SampleServices>();
  return *s;
}
}  // namespace

// If services are already running, their URL is returned and the new seed, port and log path are
// ignored. An empty string means Start failed.
std::string StartEmbeddedServices(unsigned seed, int port, const std::string& accessLogPath) {
  std::lock_guard<std::mutex> lock(EmbeddedMutex());
  if (Embedded() && Embedded()->IsRunning()) return Embedded()->BaseUrl();
  // A previous instance that is not running is destroyed here before the new one is made.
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
  // Destroying the instance runs ~SampleServices, which calls Stop.
  Embedded().reset();
}

}  // namespace Services
}  // namespace Quillon
