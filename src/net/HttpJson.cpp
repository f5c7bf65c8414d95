#include "net/HttpJson.h"

#include <cstring>
#include <memory>

#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

void BuildJsonPostRequest(web::http::http_request& request, const web::json::value& body,
                          const web::uri& requestUri) {
  request.set_method(web::http::methods::POST);
  request.headers().add(U("Content-Type"), U("application/json; charset=utf-8"));
  request.headers().add(U("Accept-Encoding"), U("gzip, deflate"));
  request.set_body(body);
  request.set_request_uri(requestUri);
}

void BuildJsonPostRequest(web::http::http_request& request, const std::string& utf8JsonBody,
                          const web::uri& requestUri) {
  request.set_method(web::http::methods::POST);
  request.headers().add(U("Content-Type"), U("application/json; charset=utf-8"));
  request.headers().add(U("Accept-Encoding"), U("gzip, deflate"));
  // The label of the library's JSON body setter; the header above is already present.
  request.set_body(utf8JsonBody, "application/json");
  request.set_request_uri(requestUri);
}

namespace Net {

bool IsGzipEncoded(const web::http::http_response& response) {
  // http_headers compares names without case.
  const web::http::http_headers& headers = response.headers();
  auto it = headers.find(U("Content-Encoding"));
  if (it == headers.end()) return false;
  return Text::EqualsNoCase(it->second, "gzip");
}

web::json::value DecodeGzipJson(const std::vector<unsigned char>& body) {
  const unsigned long n = static_cast<unsigned long>(body.size());
  if (n == 0) return web::json::value::null();
  // 20 x n output bound; gzdecompress fails (non-zero) when the output needs more.
  unsigned long capacity = 20UL * n;
  std::unique_ptr<unsigned char[]> out(new unsigned char[capacity]);
  unsigned long produced = capacity;
  if (gzdecompress(body.data(), n, out.get(), &produced) != 0) return web::json::value::null();
  if (produced > capacity) return web::json::value::null();
  const unsigned char* zero = static_cast<const unsigned char*>(std::memchr(out.get(), 0, produced));
  size_t len = zero ? static_cast<size_t>(zero - out.get()) : static_cast<size_t>(produced);
  std::string text(reinterpret_cast<const char*>(out.get()), len);
  return web::json::value::parse(utility::conversions::to_string_t(text));
}

}  // namespace Net

web::json::value ExtractJsonReply(const web::http::http_response& response) {
  if (!Net::IsGzipEncoded(response)) return response.extract_json().get();
  return Net::DecodeGzipJson(response.extract_vector().get());
}

pplx::task<web::json::value> ExtractJsonReplyAsync(const web::http::http_response& response) {
  if (!Net::IsGzipEncoded(response)) return response.extract_json();
  return response.extract_vector().then(
      [](const std::vector<unsigned char>& body) { return Net::DecodeGzipJson(body); });
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
