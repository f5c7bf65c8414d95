// Building pattern A JSON POST requests and extracting (gzip-aware) JSON replies
// cpprestsdk header: include only from src/net/.
#pragma once

#include <cpprest/http_client.h>
#include <cpprest/json.h>
#include <json/json.h>

#include <string>
#include <vector>

namespace Quillon {
namespace ORB {
namespace VERDAN {

// Method POST, "Content-Type" = "application/json; charset=utf-8",
// "Accept-Encoding" = "gzip, deflate", the UTF-8 serialisation of body, and the URI.
void BuildJsonPostRequest(web::http::http_request& request, const web::json::value& body, const web::uri& requestUri);

// The same with the body already serialised as UTF-8 JSON text (the request layer
// serialises jsoncpp values once); sent with the same headers and content type.
void BuildJsonPostRequest(web::http::http_request& request, const std::string& utf8JsonBody,
                          const web::uri& requestUri);

// Content-Encoding (name and value compared without case) "gzip": the body is read,
// decompressed into at most 20 x n bytes (and never past the data reply limit of
// host/NetBounds.h; the output grows as it arrives) and parsed up to the first
// zero byte; a body that does not decompress (or needs more room) gives a null
// value. Any other encoding: the library's JSON extraction, which throws on
// malformed JSON. Blocks until the body has arrived.
web::json::value ExtractJsonReply(const web::http::http_response& response);

// The same without blocking a pool thread: the task yields the value.
pplx::task<web::json::value> ExtractJsonReplyAsync(const web::http::http_response& response);

namespace Net {
// True when the reply carries "Content-Encoding: gzip" (names and value without case).
bool IsGzipEncoded(const web::http::http_response& response);
// Steps 3 and 4 of ExtractJsonReply on the raw body bytes.
web::json::value DecodeGzipJson(const std::vector<unsigned char>& body);

// The same extraction for owners that want a jsoncpp value, read straight into
// jsoncpp (the result equals ToJsonCpp of the library's value):
// True when the library's JSON extraction would read the body as UTF-8 JSON text:
// "Content-Type" application/json, no parameter or "charset=utf-8".
bool IsUtf8JsonReply(const web::http::http_response& response);
// JSON text to jsoncpp. Text that the fast reader refuses (or may read otherwise
// than the library) goes through the library's parser, so malformed text throws
// the library's own exception.
Json::Value ParseJsonCpp(const std::string& text);
// Steps 3 and 4 of ExtractJsonReply to jsoncpp (null where DecodeGzipJson gives null).
Json::Value DecodeGzipJsonCpp(const std::vector<unsigned char>& body);
// Step 3 alone: the decompressed text; false where DecodeGzipJson gives null.
// overLimit (optional) tells a body refused for the room it needs.
bool DecodeGzipText(const std::vector<unsigned char>& body, std::string& text, bool* overLimit = nullptr);
// True when ParseJsonCpp reads the text with the fast readers (no character or
// number form that the library reads otherwise or refuses, e.g. malformed UTF-8).
bool IsPlainJsonText(const std::string& text);
}  // namespace Net

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
