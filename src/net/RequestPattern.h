// The continuation chain shared by pattern A and pattern B (the reply continuation, the final continuation and the
// request-function catch), at the cpprestsdk level. Owners normally use NetRequest.h; this header is for code inside
// src/net/ and for benchmarks and tests that need the raw chain.
#pragma once

#include <cpprest/http_client.h>
#include <cpprest/json.h>

#include <functional>
#include <memory>
#include <string>

#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Net {

// Called for a 200 reply; the returned task may extract the body asynchronously.
using ReplyHandler = std::function<pplx::task<void>(const web::http::http_response&)>;

// Sends the request and attaches the reply continuation (status 200: on200; any
// other status: tag + " failed. status code :%d") and the final continuation (an
// exception anywhere: tag + " exception:%s" / tag + " exception"). The returned
// task never throws; outcome (if given) is filled before it completes.
pplx::task<void> RunRequestChain(const std::string& tag, web::http::client::http_client& client,
                                 web::http::http_request request, ReplyHandler on200,
                                 std::shared_ptr<Outcome> outcome = nullptr);

// The same chain on a response task already started. resend (optional) sends the
// request again on a new connection; it is used once when the first send failed on a
// kept-alive connection that the server had closed (EPIPE, ECONNRESET, ECONNABORTED).
pplx::task<void> RunRequestChain(const std::string& tag, pplx::task<web::http::http_response> sent, ReplyHandler on200,
                                 std::shared_ptr<Outcome> outcome = nullptr,
                                 std::function<pplx::task<web::http::http_response>()> resend = nullptr);

// Pattern A reply handler for a web::json parser (gzip-aware ExtractJsonReply).
ReplyHandler JsonReplyHandler(std::function<void(const web::json::value&)> parser);
// Pattern B reply handler: the library's own JSON extraction (no gzip handling).
ReplyHandler LibraryJsonReplyHandler(std::function<void(const web::json::value&)> parser);

// web::json::value to jsoncpp, member order kept.
Json::Value ToJsonCpp(const web::json::value& v);

}  // namespace Net
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
