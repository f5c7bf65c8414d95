// The module's request layer as seen from code that must not include cpprestsdk.
// Owners of requests (src/session, src/frame, src/report, ...) describe
// a pattern A or pattern B request here: their log tag, base URL, path, body and
// parser; the layer builds it on cpprestsdk with the shared client configuration,
// runs the reply continuation and the final continuation with their log lines,
// and either waits for the chain (waiting owners) or returns at once.
//
//   Net::Request r;
//   r.tag = "[UserAuthorityManage::DownLoad]";
//   r.baseUrl = apiBase;
//   r.path = "sx-api/API/sxGetAuthority";
//   r.body["userid"] = account;                 // pattern A POST
//   r.onJson = [&](const Json::Value& v) { ... };
//   Net::SendAndWait(r);
//
// Log lines (the tag is printed as given, brackets included; bodies are logged with
// secret members masked, see MaskSecretsForLog):
//   tag + " Post:%s"                         body, before sending (PostLog::TagPost)
//   tag + " url:%s. Post:\r\n%s"              url and body (PostLog::UrlPost, report lists)
//   tag + " failed. status code :%d"          warning, reply continuation, status != 200
//   tag + " exception:%s"                     8-bit warning, final continuation
//   tag + " exception"                        wide warning, final continuation
//   tag + " exception:%s."                    8-bit warning, request function catch
//   tag + " exception"                        wide warning, request function catch
#pragma once

#include <json/json.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Applies the proxy rules to the shared client configuration (called by
// Initialize, step 7). Declared here too so that src/module needs no cpprestsdk.
void LoadCpprestClientConfig();

namespace Net {

enum class Method {
  PostJson,  // pattern A: BuildJsonPostRequest (gzip-aware reply extraction)
  Get,       // pattern A: plain GET with the built URI, no body, no extra headers
  PostText,  // pattern B: text POST, content type "application/json", library JSON extraction
};

// Which reply limit applies (host/NetBounds.h): small for logon and rights, data
// for everything else.
enum class ReplySize { Data, Small };

enum class PostLog {
  TagPost,  // tag + " Post:%s" (POST only; GET logs nothing)
  UrlPost,  // tag + " url:%s. Post:\r\n%s"
  None,
};

struct Request {
  std::string tag;            // "[Owner::Operation]"
  utility::string_t baseUrl;  // "http://127.0.0.1:8080"
  utility::string_t path;     // "/sx-api/API/sxGetMenu"
  Method method = Method::PostJson;
  // Body: PostJson serialises `body`; PostText sends `bodyText` when it is not
  // empty, else the compact serialisation of `body`.
  Json::Value body = Json::Value(Json::objectValue);
  std::string bodyText;
  // PostJson only: the body already serialised, exactly as the compact jsoncpp writer
  // (no indentation, UTF-8 kept) writes `body`; sent and logged instead of `body`.
  // For owners that send thousands of bodies assembled from a few serialised parts.
  std::string bodyJsonText;
  // GET (and pattern B path with query): parameters appended in order, and/or a
  // ready-made query text ("method=search&data=key:%s,company_type:listed").
  std::vector<std::pair<utility::string_t, utility::string_t>> query;
  utility::string_t queryText;
  PostLog postLog = PostLog::TagPost;
  ReplySize replySize = ReplySize::Data;

  // Parsers, called for a 200 reply only: on the task pool for SendAsync, on the
  // waiting thread for SendAndWait. Exactly one is used:
  // onText when set (raw body bytes as received, no decoding), else onJson with
  // the extracted JSON value (null when a gzip body cannot be decoded or exceeds
  // the 20 x bound). An exception thrown by a parser is logged by the final
  // continuation like a network failure.
  // Every request runs under the bounds of host/NetBounds.h: a reply longer than
  // its limit is refused ("exception:reply refused: N bytes, over the limit of M
  // bytes; it starts: ..."), and one not complete by the deadline is cancelled
  // ("exception:no complete reply within N ms").
  std::function<void(const Json::Value&)> onJson;
  std::function<void(const std::string&)> onText;
  // Optional companion of onJson for owners that read their common replies straight
  // from the text: called first with the JSON text the layer would parse for onJson
  // (a gzip body decoded under the same rules, or a UTF-8 JSON body). Returning true
  // ends the reply; false has the layer parse the text and call onJson as usual, so
  // anything the owner's reader does not take keeps the ordinary path.
  std::function<bool(const std::string&)> onJsonText;
};

struct Outcome {
  int status = 0;       // HTTP status, 0 when no reply arrived
  bool parsed = false;  // the parser was called and returned normally
  bool failed = false;  // an exception was logged (final continuation or request function)
  std::string error;    // its text, when it had one
};

// Waiting owners: build, send, wait for the whole chain, return. Never throws.
Outcome SendAndWait(const Request& request);
// Non-waiting owners: build and send, return at once; `done` (optional) runs on the
// task pool after the final continuation. Never throws; a request that fails while
// being built is logged by the request-function catch and `done` runs at once.
void SendAsync(const Request& request, std::function<void(const Outcome&)> done = {});

// Connection reuse (on by default): requests to the same base URI share one
// cpprestsdk client, and so its kept-alive connections, for as long as the shared
// configuration stays the same. Off: a new client per request (the original form).
void SetConnectionReuse(bool on);

// Secret masking for log lines: values of JSON members whose names denote secrets
// (password, passwd, pwd, token, session, secret, credential, authorization,
// cookie, and the remembered-credentials object "northsea") are replaced by "***".
// Works on malformed JSON text too (scans member names, not a parse tree).
std::string MaskSecretsForLog(const std::string& text);

// Test hooks on the shared client configuration (never used by the module).
namespace Testing {
void SetRequestTimeout(std::chrono::milliseconds timeout);
// Back to the library defaults: 30 s time-out, system default proxy, no credentials.
void ResetClientConfig();
// Description of the proxy in force ("default" or the proxy URI, "+credentials").
std::string DescribeProxy();
}  // namespace Testing

}  // namespace Net
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
