// Addresses that web pages inside the terminal navigate to: the pseudo-URLs on the
// host "quillon.chrome.function" and the page URLs they carry, parsed strictly.
#pragma once

#include <map>
#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

constexpr const char* kPseudoUrlHost = "quillon.chrome.function";

// Parameters of a query: names decoded once, values as they stand in the address
// (still encoded), a later parameter of the same name replacing an earlier one.
using UrlQuery = std::map<utility::string_t, utility::string_t>;

struct ParsedUrl {
  utility::string_t scheme;  // lower case
  utility::string_t host;    // lower case
  utility::string_t port;    // digits or empty
  utility::string_t path;
  utility::string_t query;  // raw, without '?'
};

// Decodes %XX escapes and '+' once. False when an escape is malformed or the
// result holds a control character.
bool UrlDecodeOnce(const utility::string_t& text, utility::string_t& out);
// Percent-encodes everything but unreserved characters (a value put into a URL).
utility::string_t UrlEncodeComponent(const utility::string_t& text);
// Strict absolute URL: scheme "://" host [":" port] [path] ["?" query] ["#" fragment];
// no user information, no blanks or control characters, only well-formed escapes.
bool ParseAbsoluteUrl(const utility::string_t& url, ParsedUrl& out);
// Splits a raw query text into parameters (see UrlQuery). False on a malformed name.
bool SplitUrlQuery(const utility::string_t& query, UrlQuery& out);
// A page address from a web page (already decoded once): http or https only,
// characters outside ASCII (and blanks, quotes, angle brackets) percent-encoded.
// False when it is not an address the terminal may open.
bool NormalizePageUrl(const utility::string_t& url, utility::string_t& out, ParsedUrl& parsed);
// The decoded value of a parameter; false when missing or malformed.
bool QueryValue(const UrlQuery& query, const char* name, utility::string_t& out);

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
