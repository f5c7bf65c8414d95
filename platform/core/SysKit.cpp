// SysKit globals, compression, digests, text and path helpers.
#include "host/SysKit.h"

#include "host/OutputFile.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

utility::string_t __main_home__;
utility::string_t __logon_account__;
utility::string_t __logon_group__;
utility::string_t __proxy_server__;
int __proxy_port__ = 0;
utility::string_t __proxy_username__;
utility::string_t __proxy_password__;
char __local_ipaddress__[8][16] = {};
unsigned char __local_netaddress__[8][6] = {};
DWORD g_ORBUIColorStyle = 0;

// Inflates all of src into the caller's dst in one Z_FINISH call. Returns 0 and sets *dstLen to
// the bytes produced; -1 for null arguments or no inflate state; -5 when the stream did not end
// because dst filled or the input was cut short; other zlib codes as inflate returns them. *dstLen
// is left as is on failure.
int gzdecompress(const unsigned char* src, unsigned long srcLen, unsigned char* dst, unsigned long* dstLen) {
  if (!src || !dst || !dstLen) return -1;
  // One inflate state per thread, reset between calls: a download decompresses
  // thousands of replies on the same workers, and a fresh state (window included)
  // per reply costs an allocation and release of some 40 KB each time.
  struct Inflater {
    z_stream zs;
    bool ready = false;
    Inflater() {
      memset(&zs, 0, sizeof zs);
      // 32 + MAX_WBITS: accept gzip and zlib headers.
      ready = inflateInit2(&zs, 32 + MAX_WBITS) == Z_OK;
    }
    ~Inflater() {
      if (ready) inflateEnd(&zs);
    }
  };
  thread_local Inflater inflater;
  // inflateReset clears the stream and total_out but keeps the window, so produced counts this
  // call only.
  if (!inflater.ready || inflateReset(&inflater.zs) != Z_OK) return -1;
  z_stream& zs = inflater.zs;
  zs.next_in = const_cast<unsigned char*>(src);
  zs.avail_in = (uInt)srcLen;
  zs.next_out = dst;
  zs.avail_out = (uInt)*dstLen;
  int rc = inflate(&zs, Z_FINISH);
  unsigned long produced = zs.total_out;
  if (rc != Z_STREAM_END) return rc == Z_OK || rc == Z_BUF_ERROR ? -5 : rc;
  *dstLen = produced;
  return 0;
}

// 16 + MAX_WBITS writes a gzip header and trailer; the buffer is deflateBound plus 32 bytes so one
// Z_FINISH call can finish, and any failure gives an empty string.
std::string gzcompress(const std::string& data) {
  z_stream zs;
  memset(&zs, 0, sizeof zs);
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::string();
  std::string out;
  out.resize(deflateBound(&zs, (uLong)data.size()) + 32);
  zs.next_in = (Bytef*)data.data();
  zs.avail_in = (uInt)data.size();
  zs.next_out = (Bytef*)&out[0];
  zs.avail_out = (uInt)out.size();
  int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return rc == Z_STREAM_END ? out : std::string();
}

// Lowercase hex, two characters per digest byte: 0xA7 becomes "a7", and MD5's 16 bytes give 32
// characters.
std::string Md5_Encode(const std::string& data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < len; ++i) {
    out += hex[md[i] >> 4];
    out += hex[md[i] & 15];
  }
  return out;
}

std::string Base64_Encode(const std::string& data) {
  std::string out;
  // EVP_EncodeBlock writes 4 characters per 3 input bytes, rounded up, plus a NUL: 5 bytes give 8
  // characters in a 9-byte buffer.
  out.resize(4 * ((data.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock((unsigned char*)&out[0], (const unsigned char*)data.data(), (int)data.size());
  out.resize(n < 0 ? 0 : (size_t)n);
  return out;
}

std::string Base64_Decode(const std::string& data) {
  if (data.empty()) return std::string();
  std::string out;
  // EVP_DecodeBlock counts 3 bytes for every 4 characters, padding included, so the '=' signs are
  // counted and cut off: 8 characters ending in "==" decode to 6, leaving 4.
  out.resize(3 * (data.size() / 4) + 3);
  int n = EVP_DecodeBlock((unsigned char*)&out[0], (const unsigned char*)data.data(), (int)data.size());
  if (n < 0) return std::string();
  size_t pad = 0;
  if (data.size() >= 1 && data[data.size() - 1] == '=') ++pad;
  if (data.size() >= 2 && data[data.size() - 2] == '=') ++pad;
  out.resize((size_t)n - pad);
  return out;
}

namespace Quillon {
namespace Text {

// The length comes from the lead byte alone; following bytes are not checked.
static size_t SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;  // stray continuation byte counts as one character
}

size_t CharCount(const std::string& s) {
  size_t n = 0;
  // A sequence overrunning the end still counts once: "aé" is three bytes and two characters.
  for (size_t i = 0; i < s.size(); i += SeqLen((unsigned char)s[i])) ++n;
  return n;
}

// A sequence is never split; an incomplete one at the end is dropped, and "aé" cut to 1 gives "a".
std::string CutChars(const std::string& s, size_t maxChars) {
  size_t i = 0, n = 0;
  while (i < s.size() && n < maxChars) {
    size_t len = SeqLen((unsigned char)s[i]);
    if (i + len > s.size()) break;  // truncated sequence at the end
    i += len;
    ++n;
  }
  return s.substr(0, i);
}

std::string ToLowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ToLowerAscii(a) == ToLowerAscii(b);
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// Returns an empty string when every character is in chars.
std::string Trim(const std::string& s, const char* chars) {
  size_t b = s.find_first_not_of(chars);
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(chars);
  return s.substr(b, e - b + 1);
}

// vsnprintf consumes the va_list, so the length is measured on a copy; the second pass writes into
// a buffer with room for the NUL, which is then dropped. An error or empty result gives an empty
// string.
static std::string VFormat(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::string out((size_t)n + 1, '\0');
  vsnprintf(&out[0], out.size(), fmt, ap);
  out.resize((size_t)n);
  return out;
}

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = VFormat(fmt, ap);
  va_end(ap);
  return s;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Searching resumes after the inserted text, so a replacement containing from is not replaced
    // again: ReplaceAll("aa", "a", "aa") gives "aaaa"; an empty from returns s unchanged.
    pos += to.size();
  }
  return s;
}

// Each of & < > " ' becomes an entity, so the text can close neither a tag nor a quoted attribute
// value.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace Text

namespace Path {

// Backslashes become slashes and runs of slashes collapse to one: "a\\b//c" becomes "a/b/c"; "."
// and ".." are left as they are.
std::string Normalize(const std::string& p) {
  std::string out;
  out.reserve(p.size());
  for (char c : p) {
    char d = c == '\\' ? '/' : c;
    if (d == '/' && !out.empty() && out.back() == '/') continue;
    out += d;
  }
  return out;
}

std::string Make(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = Text::VFormat(fmt, ap);
  va_end(ap);
  return Normalize(s);
}

// Exactly one trailing slash; an empty dir gives "/".
std::string WithTrailingSeparator(const std::string& dir) {
  std::string d = Normalize(dir);
  while (!d.empty() && d.back() == '/') d.pop_back();
  return d + "/";
}

// "/a/b/" gives "/a", "/a" gives "/", and "a" gives an empty string, meaning no folder part.
std::string Parent(const std::string& p) {
  std::string n = Normalize(p);
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  size_t pos = n.rfind('/');
  if (pos == std::string::npos) return std::string();
  return pos == 0 ? "/" : n.substr(0, pos);
}

// A path ending in a slash gives an empty name.
std::string FileName(const std::string& p) {
  std::string n = Normalize(p);
  size_t pos = n.rfind('/');
  return pos == std::string::npos ? n : n.substr(pos + 1);
}

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". EEXIST is accepted in case another
// creator wins the race, and the final check decides the result.
bool CreateDirectories(const std::string& dir) {
  std::string d = Normalize(dir);
  if (d.empty()) return false;
  std::string cur;
  size_t i = 0;
  if (d[0] == '/') {
    cur = "/";
    i = 1;
  }
  while (i <= d.size()) {
    size_t j = d.find('/', i);
    if (j == std::string::npos) j = d.size();
    cur += d.substr(i, j - i);
    if (!cur.empty() && cur != "/" && !IsDirectory(cur)) {
      if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    cur += '/';
    i = j + 1;
  }
  return IsDirectory(d);
}

bool IsSafeComponent(const std::string& name) {
  // Blank names are judged after Trim, but the other checks look at name as given, so any ".."
  // anywhere is refused.
  std::string t = Text::Trim(name);
  if (t.empty() || t == "." || t == "..") return false;
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.find(':') != std::string::npos) return false;  // drive letters and streams
  return true;
}

// Reads the whole file as bytes; false only when it cannot be opened.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& data) {
  std::string parent = Parent(path);
  // The result is not checked here: a parent that still does not exist makes the write below fail.
  if (!parent.empty() && !IsDirectory(parent)) CreateDirectories(parent);
  // Beside the file under a short name, and only over a missing or regular file.
  std::string why;
  return WriteOutputFile(path, data, why);
}

}  // namespace Path
}  // namespace Quillon
