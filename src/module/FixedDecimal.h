// Fixed-point number text as printf's "%.<n>f" writes it, through std::to_chars
// with a fixed precision rather than the printf machinery: the report and analysis
// stores format every downloaded value once, and snprintf dominated their storing
// time.
//
// The text is byte for byte what snprintf gives (C locale, round-to-nearest):
// the exact binary value is rounded half-to-even to n decimals, a negative sign
// is kept for negative values that round to zero ("-0.00"), and NaN and the
// infinities read "nan", "-nan", "inf", "-inf".
#pragma once

#include <cstddef>
#include <string>

#include "host/Types.h"

namespace Quillon {
namespace ORB {
namespace VERDAN {
namespace FixedDecimal {

// Largest number of decimals handled.
constexpr int kMaxDecimals = 9;

// snprintf(buf, size, "%.<decimals>f", v): writes at most size - 1 characters and
// a terminating zero (nothing when size is 0) and returns the length of the whole
// text. decimals is clamped to 0 .. kMaxDecimals.
int Format(char* buf, size_t size, double v, int decimals);

// The whole text, assigned to out.
void Assign(std::string& out, double v, int decimals);

}  // namespace FixedDecimal
}  // namespace VERDAN
}  // namespace ORB
}  // namespace Quillon
