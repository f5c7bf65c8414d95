// SysKit globals and helpers the host provides to every module.
#pragma once

#include <string>

#include "host/Types.h"

// Installation directory; ends in exactly one '/'.
extern utility::string_t __main_home__;
// Logged-on user account and group.
extern utility::string_t __logon_account__;
extern utility::string_t __logon_group__;
// Proxy chosen in the logon dialog.
extern utility::string_t __proxy_server__;
extern int __proxy_port__;
extern utility::string_t __proxy_username__;
extern utility::string_t __proxy_password__;
// Up to 8 local IPv4 addresses (16 bytes each) and their 6-byte hardware addresses.
extern char __local_ipaddress__[8][16];
extern unsigned char __local_netaddress__[8][6];
// Current colour style; its second (high) word is the style number.
extern DWORD g_ORBUIColorStyle;

inline WORD ColorStyleNumber(DWORD style) { return (WORD)((style >> 16) & 0xFFFF); }

// Decompresses a gzip or zlib stream. In: *dstLen is the capacity of dst; out: the
// produced length. Returns 0 on success, non-zero on failure (including output that
// does not fit).
int gzdecompress(const unsigned char* src, unsigned long srcLen, unsigned char* dst, unsigned long* dstLen);
// Compresses with gzip framing (used by the sample services and tests).
std::string gzcompress(const std::string& data);

// Lower-case hexadecimal MD5 digest of the bytes.
std::string Md5_Encode(const std::string& data);
std::string Base64_Encode(const std::string& data);
std::string Base64_Decode(const std::string& data);

// Conversions between the host's 8-bit text and wide text. Both are UTF-8 here.
inline std::string CONVERT_UTF8(const utility::string_t& wide) { return wide; }
inline utility::string_t CONVERT_WIDE(const std::string& utf8) { return utf8; }

namespace Quillon {
namespace Text {

// Number of Unicode characters in UTF-8 text.
size_t CharCount(const std::string& utf8);
// At most maxChars characters, never splitting a UTF-8 sequence.
std::string CutChars(const std::string& utf8, size_t maxChars);
// ASCII-only case folding and comparison.
std::string ToLowerAscii(std::string s);
bool EqualsNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& s, const std::string& prefix);
std::string Trim(const std::string& s, const char* chars = " \t\r\n");
// printf into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Replaces every occurrence of from by to.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to);
// Text for an HTML text node or a quoted attribute value: & < > " ' as entities.
std::string EscapeHtml(const std::string& text);

}  // namespace Text

namespace Path {

// Formats a path template ("%ssyswsp\\%s\\localmenu.json") and turns every
// backslash into '/'. Every path of the module is built here.
std::string Make(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Turns backslashes into '/' and collapses repeated separators.
std::string Normalize(const std::string& p);
// Ensures exactly one trailing '/'.
std::string WithTrailingSeparator(const std::string& dir);
std::string Parent(const std::string& p);
std::string FileName(const std::string& p);
bool Exists(const std::string& p);
bool IsDirectory(const std::string& p);
bool CreateDirectories(const std::string& dir);
// A single file or folder name from outside input: no separators, no "..",
// not empty after trimming.
bool IsSafeComponent(const std::string& name);

// Whole file read; false when missing.
bool ReadFile(const std::string& path, std::string& out);
// Atomic replace: writes "<path>.tmp.<n>", flushes and renames over path.
bool WriteFileAtomic(const std::string& path, const std::string& data);

}  // namespace Path
}  // namespace Quillon
