// Fixed-point text: must match snprintf "%.<n>f" byte for byte, including the
// rounding of exact binary values, negative zero, huge values and NaN/infinity,
// and snprintf's cutting of the text to the buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "module/FixedDecimal.h"

namespace FD = Quillon::ORB::VERDAN::FixedDecimal;

namespace {

std::string Printf(double v, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Empty when both entry points agree with snprintf, else a description.
std::string Mismatch(double v, int decimals) {
  std::string want = Printf(v, decimals);
  char buf[512];
  int n = FD::Format(buf, sizeof buf, v, decimals);
  std::string assigned;
  FD::Assign(assigned, v, decimals);
  if (n == (int)want.size() && want == buf && want == assigned) return std::string();
  char hex[64];
  std::snprintf(hex, sizeof hex, "%a", v);
  return std::string(hex) + " with " + std::to_string(decimals) + " decimals: snprintf \"" + want + "\", Format \"" +
         buf + "\", Assign \"" + assigned + "\"";
}

TEST(FixedDecimalTest, EdgeValuesMatchSnprintf) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[] = {
      0.0,
      -0.0,
      0.5,
      1.5,
      2.5,
      -0.5,
      -2.5,  // ties at zero decimals go to even
      0.005,
      0.015,
      0.025,
      0.125,
      0.375,
      -0.125,
      2.675,
      1.005,  // near and exact ties at two decimals
      9.995,
      99.995,
      999.9951,
      -9.995,
      0.0000005,
      0.0000015,
      0.0000025,
      -0.001,
      -0.0049,
      -1e-300,  // negative values that round to zero keep "-"
      4.9406564584124654e-324,
      2.2250738585072014e-308,
      -1e-320,  // subnormals and the smallest normal
      123456.785,
      1e15 + 0.3,
      4503599627370495.5,
      9007199254740993.0,
      9.2233720368547758e18,
      1.8446744073709550e19,
      1.8446744073709552e19,
      1e19,
      1e20,
      -3.4e38,
      1e300,
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      inf,
      -inf,
      nan,
      -nan,
  };
  for (double v : cases)
    for (int decimals = 0; decimals <= FD::kMaxDecimals; ++decimals) EXPECT_EQ(Mismatch(v, decimals), "");
}

TEST(FixedDecimalTest, RandomDoublesMatchSnprintf) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> prices(-1e7, 1e7);
  int failures = 0;
  auto check = [&failures](double v, int decimals) {
    std::string m = Mismatch(v, decimals);
    if (!m.empty() && ++failures <= 10) ADD_FAILURE() << m;
  };
  for (int i = 0; i < 500000; ++i) {
    // Any bit pattern: every exponent, subnormals, NaN payloads.
    uint64_t bits = rng();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    check(any, 2);
    if (i % 4 == 0) check(any, 6);
    // Magnitudes of market data, values on and next to the two-decimal ties.
    double v = prices(rng);
    check(v, 2);
    check(v, 6);
    check(std::round(v * 100) / 100 + 0.005, 2);
    check(std::nextafter(std::round(v * 1000) / 1000, 0.0), 2);
    check(std::round(v * 8) / 800, i % (FD::kMaxDecimals + 1));
  }
  EXPECT_EQ(failures, 0);
}

TEST(FixedDecimalTest, ShortBuffersAreCutAsSnprintfCutsThem) {
  struct Case {
    double v;
    int decimals;
    size_t size;
  };
  const Case cases[] = {{1234.5678, 2, 4}, {-1234.5678, 2, 1}, {1e300, 2, 64}, {-0.0, 2, 3}, {12.0, 6, 0}};
  for (const Case& c : cases) {
    char want[80], got[80];
    std::memset(want, 'x', sizeof want);
    std::memset(got, 'x', sizeof got);
    int wantLength = std::snprintf(c.size ? want : nullptr, c.size, "%.*f", c.decimals, c.v);
    int gotLength = FD::Format(c.size ? got : nullptr, c.size, c.v, c.decimals);
    EXPECT_EQ(gotLength, wantLength) << c.v << " in " << c.size;
    EXPECT_EQ(std::memcmp(got, want, sizeof want), 0) << c.v << " in " << c.size;
  }
}

}  // namespace
