#include "net/HttpJson.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/NetBounds.h"
#include "host/SysKit.h"
#include "module/PlainJsonReader.h"
#include "net/RequestPattern.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

void BuildJsonPostRequest(web::http::http_request& request, const web::json::value& body, const web::uri& requestUri) {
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

namespace {

// Decompresses into at most 20 x n bytes (and never past the data reply limit),
// growing the output as it arrives, and keeps the text up to the first zero
// byte; false when the body is empty, does not decompress or needs more room.
bool GunzipText(const std::vector<unsigned char>& body, std::string& text, bool* overLimit) {
  if (overLimit) *overLimit = false;
  const size_t n = body.size();
  if (n == 0) return false;
  const size_t limit = std::min(20 * n, Host::GetNetBounds().dataReplyBytes);
  std::string out;
  const Host::InflateResult r = Host::InflateBounded(body.data(), n, limit, out);
  if (r != Host::InflateResult::Ok) {
    if (overLimit) *overLimit = r == Host::InflateResult::OverCap;
    return false;
  }
  const size_t zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  text = std::move(out);
  return true;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// A reader as strict as the library's parser: anything it refuses is handed to
// the library. Duplicate names, comments, extra text and deep nesting are refused
// here, so those keep the library's reading.
std::unique_ptr<Json::CharReader> NewStrictReader() {
  Json::CharReaderBuilder b;
  b["collectComments"] = false;
  b["allowComments"] = false;
  b["allowTrailingCommas"] = false;
  b["strictRoot"] = false;
  b["allowDroppedNullPlaceholders"] = false;
  b["allowNumericKeys"] = false;
  b["allowSingleQuotes"] = false;
  b["stackLimit"] = 64;
  b["failIfExtra"] = true;
  b["rejectDupKeys"] = true;
  b["allowSpecialFloats"] = false;
  b["skipBom"] = false;
  return std::unique_ptr<Json::CharReader>(b.newCharReader());
}

// Length of the well-formed UTF-8 sequence at text[i] (shortest form, no
// surrogates, at most U+10FFFF); 0 when it is malformed.
size_t Utf8SequenceLength(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  const unsigned char second = static_cast<unsigned char>(text[i + 1]);
  if (second < lo || second > hi) return 0;
  for (size_t k = 2; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(text[i + k]);
    if (b < 0x80 || b > 0xBF) return 0;
  }
  return len;
}

// True when the fast reader may read the text: what it reads differently from
// the library (a zero byte ends its input; numbers with leading zeros, a bare
// "-", "." or "+"; control characters or malformed UTF-8 inside strings) never
// occurs in it.
bool PlainJsonText(const std::string& text) {
  bool inString = false;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      } else if (c < 0x20) {
        return false;
      } else if (c >= 0x80) {
        // The library refuses malformed UTF-8 inside strings.
        const size_t len = Utf8SequenceLength(text, i);
        if (len == 0) return false;
        i += len - 1;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == 0 || c >= 0x80) {
      return false;
    } else if (c == '-') {
      if (i + 1 >= n || text[i + 1] < '0' || text[i + 1] > '9') return false;
    } else if (c >= '0' && c <= '9') {
      // A number: a leading zero must stand alone before ".", "e" or the end;
      // a "." and an exponent need digits after them.
      if (c == '0' && i + 1 < n && text[i + 1] >= '0' && text[i + 1] <= '9') return false;
      size_t j = i;
      while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
      if (j < n && text[j] == '.') {
        ++j;
        if (j >= n || text[j] < '0' || text[j] > '9') return false;
        while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
      }
      if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        ++j;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j >= n || text[j] < '0' || text[j] > '9') return false;
        while (j < n && text[j] >= '0' && text[j] <= '9') ++j;
      }
      i = j - 1;
    } else if (c == '.' || c == '+') {
      return false;
    }
  }
  return true;
}

}  // namespace

web::json::value DecodeGzipJson(const std::vector<unsigned char>& body) {
  std::string text;
  if (!GunzipText(body, text, nullptr)) return web::json::value::null();
  return web::json::value::parse(utility::conversions::to_string_t(text));
}

bool IsUtf8JsonReply(const web::http::http_response& response) {
  const web::http::http_headers& headers = response.headers();
  auto it = headers.find(U("Content-Type"));
  if (it == headers.end()) return false;
  const std::string& value = it->second;
  const size_t semi = value.find(';');
  if (!Text::EqualsNoCase(Trimmed(value.substr(0, semi)), "application/json")) return false;
  if (semi == std::string::npos) return true;
  const std::string param = value.substr(semi + 1);
  const size_t eq = param.find('=');
  if (eq == std::string::npos || param.find(';') != std::string::npos) return false;
  return Text::EqualsNoCase(Trimmed(param.substr(0, eq)), "charset") &&
         Text::EqualsNoCase(Trimmed(param.substr(eq + 1)), "utf-8");
}

Json::Value ParseJsonCpp(const std::string& text) {
  if (PlainJsonText(text)) {
    Json::Value v;
    if (PlainJsonReader::Read(text, v)) return v;
    thread_local std::unique_ptr<Json::CharReader> reader = NewStrictReader();
    std::string errors;
    try {
      if (reader->parse(text.data(), text.data() + text.size(), &v, &errors)) return v;
    } catch (const std::exception&) {
      // Too deep for the fast reader: the library decides.
    }
  }
  return ToJsonCpp(web::json::value::parse(utility::conversions::to_string_t(text)));
}

bool DecodeGzipText(const std::vector<unsigned char>& body, std::string& text, bool* overLimit) {
  return GunzipText(body, text, overLimit);
}

bool IsPlainJsonText(const std::string& text) { return PlainJsonText(text); }

Json::Value DecodeGzipJsonCpp(const std::vector<unsigned char>& body) {
  std::string text;
  if (!GunzipText(body, text, nullptr)) return Json::Value(Json::nullValue);
  return ParseJsonCpp(text);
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
