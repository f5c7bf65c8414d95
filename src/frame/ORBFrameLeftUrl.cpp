/*
 * Parses and percent-codes the addresses that web pages hand to the terminal. ParseAbsoluteUrl
 * rejects blanks, backslashes, control characters and malformed escapes before it splits an
 * address into scheme, host, port, path and query. NormalizePageUrl percent-encodes a page address
 * first and then requires it to parse with an http or https scheme. SplitUrlQuery decodes
 * parameter names once and leaves values encoded, so that QueryValue decodes a value exactly once
 * when it is asked for.
 */
#include "frame/ORBFrameLeftUrl.h"

#include "host/SysKit.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {

namespace {

// Value of one hex digit in either case, or -1 for any other character; every caller treats -1 as
// a malformed escape.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only C0 controls and DEL count; bytes 0x80 and above pass, so UTF-8 text is not refused here.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Each '%' needs two hex digits after it: "%4" at the end or "%zz" fails, and i + 2 >= size
// rejects a '%' in the last two positions.
bool WellFormedEscapes(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '%' && (i + 2 >= s.size() || Hex(s[i + 1]) < 0 || Hex(s[i + 2]) < 0)) return false;
  return true;
}

// A letter first, then letters, digits, '+', '-' or '.': "1http" fails at index 0, while "svn+ssh"
// passes.
bool IsSchemeChar(char c, bool first) {
  if (isalpha((unsigned char)c)) return true;
  return !first && (isdigit((unsigned char)c) || c == '+' || c == '-' || c == '.');
}

// Letters, digits, '-', '.' and '_' only; a host with any other character, brackets included, is
// rejected.
bool IsHostChar(char c) { return isalnum((unsigned char)c) || c == '-' || c == '.' || c == '_'; }

}  // namespace

bool UrlDecodeOnce(const utility::string_t& text, utility::string_t& out) {
  std::string r;
  r.reserve(text.size());
  // Trace: "a%2Fb+c" becomes "a/b c".
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // A malformed escape fails the whole call and leaves out untouched.
      if (i + 2 >= text.size() || Hex(text[i + 1]) < 0 || Hex(text[i + 2]) < 0) return false;
      r.push_back((char)(Hex(text[i + 1]) * 16 + Hex(text[i + 2])));
      i += 2;
    } else if (c == '+') {
      r.push_back(' ');
    } else {
      r.push_back(c);
    }
  }
  // Controls are checked after decoding, so "%0A" is refused just like a raw newline.
  for (unsigned char c : r)
    if (IsControl(c)) return false;
  out = r;
  return true;
}

utility::string_t UrlEncodeComponent(const utility::string_t& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Only bytes that isalnum accepts and '-', '.', '_', '~' pass; every other byte, UTF-8 bytes
    // included, becomes %XX in upper case, so a blank gives "%20" and '/' gives "%2F".
    if (isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back((char)c);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool ParseAbsoluteUrl(const utility::string_t& url, ParsedUrl& out) {
  if (url.empty()) return false;
  for (unsigned char c : url)
    if (IsControl(c) || c == ' ' || c == '\\') return false;
  if (!WellFormedEscapes(url)) return false;
  size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i)
    if (!IsSchemeChar(url[i], i == 0)) return false;
  ParsedUrl p;
  p.scheme = Text::ToLowerAscii(url.substr(0, colon));
  size_t start = colon + 3;
  // The authority runs to the first '/', '?' or '#', or to the end when there is none.
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Any '@' means user information and is refused.
  if (authority.empty() || authority.find('@') != std::string::npos) return false;
  size_t portAt = authority.find(':');
  std::string host = authority.substr(0, portAt);
  if (host.empty()) return false;
  for (char c : host)
    if (!IsHostChar(c)) return false;
  if (portAt != std::string::npos) {
    p.port = authority.substr(portAt + 1);
    // A port must be one to five decimal digits; "host:" with an empty port fails.
    if (p.port.empty() || p.port.size() > 5) return false;
    for (char c : p.port)
      if (!isdigit((unsigned char)c)) return false;
  }
  p.host = Text::ToLowerAscii(host);
  // The fragment is dropped, the path keeps its leading '/', and the query loses its '?';
  // "/a?x=1#f" gives path "/a" and query "x=1". Neither is lower-cased.
  if (end != std::string::npos) {
    std::string rest = url.substr(end);
    size_t hash = rest.find('#');
    if (hash != std::string::npos) rest = rest.substr(0, hash);
    size_t q = rest.find('?');
    p.path = rest.substr(0, q);
    if (q != std::string::npos) p.query = rest.substr(q + 1);
  }
  out = p;
  return true;
}

bool SplitUrlQuery(const utility::string_t& query, UrlQuery& out) {
  UrlQuery result;
  size_t pos = 0;
  // An empty query yields an empty map and true; empty pairs, as in "a=1&&b", are skipped.
  while (pos <= query.size()) {
    size_t amp = query.find('&', pos);
    std::string pair = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    if (!pair.empty()) {
      size_t eq = pair.find('=');
      std::string name;
      // A name must decode and be non-empty, so a pair "=x" fails the whole split.
      if (!UrlDecodeOnce(pair.substr(0, eq), name) || name.empty()) return false;
      // A name without '=' maps to an empty value; a repeated name replaces the earlier value.
      result[name] = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    }
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  out.swap(result);
  return true;
}

bool NormalizePageUrl(const utility::string_t& url, utility::string_t& out, ParsedUrl& parsed) {
  static const char* hex = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : url) {
    // '%' is not encoded, so existing escapes stay and must be well formed for the parse; "a b"
    // becomes "a%20b".
    if (IsControl(c)) return false;
    if (c >= 0x80 || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' || c == '|' ||
        c == '^') {
      encoded.push_back('%');
      encoded.push_back(hex[c >> 4]);
      encoded.push_back(hex[c & 15]);
    } else {
      encoded.push_back((char)c);
    }
  }
  ParsedUrl p;
  if (!ParseAbsoluteUrl(encoded, p)) return false;
  if (p.scheme != "http" && p.scheme != "https") return false;
  out = encoded;
  parsed = p;
  return true;
}

bool QueryValue(const UrlQuery& query, const char* name, utility::string_t& out) {
  auto it = query.find(name);
  if (it == query.end()) return false;
  // Stored values are still encoded; decoding here fails on a bad escape or a decoded control
  // character.
  return UrlDecodeOnce(it->second, out);
}

}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
