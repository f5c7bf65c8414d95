// MaskSecretsForLog: replaces the values of secret JSON members in log text.
#include <cctype>
#include <string>

#include "host/SysKit.h"
#include "net/NetRequest.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace Net {

namespace {

bool IsSecretName(const std::string& rawName) {
  std::string name = Text::ToLowerAscii(rawName);
  static const char* const kContains[] = {"password", "passwd",     "pwd",           "token", "session",
                                          "secret",   "credential", "authorization", "cookie"};
  for (const char* k : kContains)
    if (name.find(k) != std::string::npos) return true;
  return name == "northsea";  // remembered user name and password of the logon reply
}

// Index just past a JSON string starting at s[i] == '"' (or s.size() when unterminated).
size_t SkipString(const std::string& s, size_t i) {
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s[i] == '"') return i + 1;
  }
  return s.size();
}

size_t SkipSpace(const std::string& s, size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Index just past a string value starting at s[i] == '"'. Bodies built by formatting
// (the logon body) may hold unescaped quotes, so the value ends at the first quote
// that is followed by ',', '}' or ']' (or the end of the text).
size_t SkipStringValue(const std::string& s, size_t i) {
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] == '\\') {
      ++j;
      continue;
    }
    if (s[j] != '"') continue;
    size_t k = SkipSpace(s, j + 1);
    if (k >= s.size() || s[k] == ',' || s[k] == '}' || s[k] == ']') return j + 1;
  }
  return s.size();
}

// Index just past the value starting at s[i]: a string, a balanced object or array
// (the rest of the text when unbalanced), or a bare scalar.
size_t SkipValue(const std::string& s, size_t i) {
  if (i >= s.size()) return i;
  if (s[i] == '"') return SkipStringValue(s, i);
  if (s[i] == '{' || s[i] == '[') {
    int depth = 0;
    while (i < s.size()) {
      char c = s[i];
      if (c == '"') {
        i = SkipString(s, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (--depth == 0) return i + 1;
      }
      ++i;
    }
    return s.size();
  }
  while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && !std::isspace(static_cast<unsigned char>(s[i])))
    ++i;
  return i;
}

// A member name as JSON reads it: escapes decoded, so that "\u0073ession" is
// "session". Characters outside ASCII never make a secret name and become '?'.
std::string DecodedName(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 >= raw.size()) {
      out += raw[i];
      continue;
    }
    const char e = raw[++i];
    if (e == 'u' && i + 4 < raw.size()) {
      unsigned cp = 0;
      bool ok = true;
      for (size_t k = 1; k <= 4; ++k) {
        const unsigned char h = static_cast<unsigned char>(raw[i + k]);
        if (!std::isxdigit(h)) {
          ok = false;
          break;
        }
        cp = cp * 16 + (unsigned)(std::isdigit(h) ? h - '0' : std::tolower(h) - 'a' + 10);
      }
      if (!ok) {
        out += e;
        continue;
      }
      i += 4;
      out += cp < 0x80 ? static_cast<char>(cp) : '?';
      continue;
    }
    out += e;  // \" \\ \/ and the letters of \b \f \n \r \t (no secret name has them)
  }
  return out;
}

}  // namespace

// Every quote is tried as the start of a member name, so a text whose quotes are out
// of step (unescaped quotes inside values) still has each secret member found.
std::string MaskSecretsForLog(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      // The name ends at the first quote not escaped.
      size_t close = SkipString(text, i);
      close = close > i + 1 && close <= text.size() && text[close - 1] == '"' ? close - 1 : std::string::npos;
      if (close != std::string::npos) {
        std::string name = DecodedName(text.substr(i + 1, close - i - 1));
        size_t colon = SkipSpace(text, close + 1);
        if (colon < text.size() && text[colon] == ':' && name.size() <= 64 && IsSecretName(name)) {
          size_t valueStart = SkipSpace(text, colon + 1);
          out.append(text, i, valueStart - i);  // the name, ':' and spacing
          size_t valueEnd = SkipValue(text, valueStart);
          out += "\"***\"";
          i = valueEnd;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace Net
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
