#include "module/FixedDecimal.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace FixedDecimal {

namespace {

constexpr uint64_t kPow10[kMaxDecimals + 1] = {1,      10,      100,      1000,      10000,
                                                100000, 1000000, 10000000, 100000000, 1000000000};

// Room for a sign, 20 integer digits, the point and the decimals.
constexpr size_t kFastRoom = 40;

// The text of v into out (kFastRoom bytes, not terminated); -1 when v is not a
// finite number with an integer part below 2^64.
int FastFormat(char* out, double v, int decimals) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = (int)((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (biased == 0x7FF) return -1;  // NaN and infinities
  // v = mantissa * 2^exponent exactly.
  uint64_t mantissa = biased == 0 ? fraction : (fraction | (uint64_t(1) << 52));
  int exponent = biased == 0 ? -1074 : biased - 1075;
  const uint64_t scale = kPow10[decimals];

  uint64_t whole = 0, decimalsValue = 0;
  if (mantissa == 0) {
    // zero: whole and decimals stay 0
  } else if (exponent >= 0) {
    if (exponent > 11) return -1;  // the integer part could exceed 64 bits
    whole = mantissa << exponent;
  } else {
    // Scaled value mantissa * 10^decimals / 2^shift, rounded half to even.
    const unsigned shift = (unsigned)-exponent;
    unsigned __int128 scaled = (unsigned __int128)mantissa * scale;  // below 2^83
    unsigned __int128 q = 0;
    if (shift < 128) {
      q = scaled >> shift;
      unsigned __int128 rest = scaled - (q << shift);
      unsigned __int128 half = (unsigned __int128)1 << (shift - 1);
      if (rest > half || (rest == half && (q & 1))) ++q;
    }  // else the scaled value is below a half: it rounds to 0
    if ((q >> 64) == 0) {
      whole = (uint64_t)q / scale;
      decimalsValue = (uint64_t)q % scale;
    } else {
      whole = (uint64_t)(q / scale);
      decimalsValue = (uint64_t)(q % scale);
    }
  }

  char* p = out;
  if (negative) *p++ = '-';
  p = std::to_chars(p, out + kFastRoom, whole).ptr;
  if (decimals > 0) {
    *p++ = '.';
    for (int i = decimals - 1; i >= 0; --i) {
      p[i] = (char)('0' + decimalsValue % 10);
      decimalsValue /= 10;
    }
    p += decimals;
  }
  return (int)(p - out);
}

int Clamp(int decimals) { return decimals < 0 ? 0 : decimals > kMaxDecimals ? kMaxDecimals : decimals; }

}  // namespace

int Format(char* buf, size_t size, double v, int decimals) {
  decimals = Clamp(decimals);
  char text[kFastRoom];
  int n = FastFormat(text, v, decimals);
  if (n < 0) return std::snprintf(buf, size, "%.*f", decimals, v);
  if (size == 0) return n;
  size_t copied = (size_t)n < size - 1 ? (size_t)n : size - 1;
  std::memcpy(buf, text, copied);
  buf[copied] = '\0';
  return n;
}

void Assign(std::string& out, double v, int decimals) {
  decimals = Clamp(decimals);
  char text[kFastRoom];
  int n = FastFormat(text, v, decimals);
  if (n >= 0) {
    out.assign(text, (size_t)n);
    return;
  }
  int length = std::snprintf(nullptr, 0, "%.*f", decimals, v);
  out.resize((size_t)(length > 0 ? length : 0));
  if (length > 0) std::snprintf(&out[0], (size_t)length + 1, "%.*f", decimals, v);
}

}  // namespace FixedDecimal
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
