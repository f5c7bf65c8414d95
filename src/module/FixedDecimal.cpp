#include "module/FixedDecimal.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace FixedDecimal {

namespace {

// Room for the longest text: a sign, the 309 integer digits of the largest double,
// the point and the decimals.
constexpr size_t kRoom = 1 + 309 + 1 + kMaxDecimals;

int Clamp(int decimals) { return decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals; }

// The text of v into out (kRoom bytes, not terminated) and its length. to_chars with
// a precision rounds the exact binary value as printf does; it writes "nan", "-nan",
// "inf" and "-inf" as glibc's printf does.
int Text(char* out, double v, int decimals) {
  std::to_chars_result r = std::to_chars(out, out + kRoom, v, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? (int)(r.ptr - out) : -1;
}

}  // namespace

int Format(char* buf, size_t size, double v, int decimals) {
  decimals = Clamp(decimals);
  char text[kRoom];
  int n = Text(text, v, decimals);
  if (n < 0) return std::snprintf(buf, size, "%.*f", decimals, v);  // not reached: kRoom holds every double
  if (size == 0) return n;
  size_t copied = (size_t)n < size - 1 ? (size_t)n : size - 1;
  std::memcpy(buf, text, copied);
  buf[copied] = '\0';
  return n;
}

void Assign(std::string& out, double v, int decimals) {
  char text[kRoom];
  int n = Text(text, v, Clamp(decimals));
  out.assign(text, (size_t)(n > 0 ? n : 0));
}

}  // namespace FixedDecimal
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
