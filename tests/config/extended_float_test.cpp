// Ten-byte extended floats against known bit patterns.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

#include "cfg_fixture.h"
#include "config/extended.h"
#include "vexal/errors.h"

namespace {

using vexal::cfg::Extended;
using vexal::cfg::extended_from_double;
using vexal::cfg::extended_to_double;
using vexal::test::Bytes;
using vexal::test::ReaderOn;
using vexal::test::written;

uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

struct Known {
  const char* name;
  double value;
  Extended bytes;
};

// Values whose x87 encodings are fixed; each travels both ways exactly.
const Known kKnown[] = {
    {"one", 1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
    {"minus 2.5", -2.5, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
    {"zero", 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"minus zero", -0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
    {"256", 256.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x07, 0x40}},
    {"pi", 3.141592653589793, {0, 0xC0, 0x68, 0x21, 0xA2, 0xDA, 0x0F, 0xC9, 0x00, 0x40}},
    {"smallest denormal", std::numeric_limits<double>::denorm_min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
    {"largest denormal",
     std::bit_cast<double>(uint64_t(0x000FFFFFFFFFFFFF)),
     {0, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x3C}},
    {"smallest normal", std::numeric_limits<double>::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C}},
    {"max double",
     std::numeric_limits<double>::max(),
     {0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43}},
    {"infinity", INFINITY, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    {"minus infinity", -INFINITY, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
    {"quiet NaN",
     std::bit_cast<double>(uint64_t(0x7FF8000000000000)),
     {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}},
};

TEST(ExtendedFloat, KnownValuesBothWaysThroughTheStream) {
  for (const auto& k : kKnown) {
    SCOPED_TRACE(k.name);
    Bytes expect{vaExtended};
    expect.insert(expect.end(), k.bytes.begin(), k.bytes.end());
    EXPECT_EQ(written([&](TCfgWriter& w) { w.WriteFloat(k.value); }), expect);
    ReaderOn r(expect);
    EXPECT_EQ(bits(r->ReadFloat()), bits(k.value));
    EXPECT_EQ(r->GetPosition(), 11);
  }
}

Extended ext(uint64_t mant, uint16_t sign_exp) {
  Extended e;
  for (int i = 0; i < 8; ++i) e[i] = uint8_t(mant >> (8 * i));
  e[8] = uint8_t(sign_exp);
  e[9] = uint8_t(sign_exp >> 8);
  return e;
}

TEST(ExtendedFloat, ReadingRoundsToNearestEven) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    const char* name;
    Extended e;
    double expect;
  } cases[] = {
      {"tie below stays even", ext(0x8000000000000400, 0x3FFF), 1.0},
      {"tie above goes to even", ext(0x8000000000000C00, 0x3FFF), 1.0 + 2 * DBL_EPSILON},
      {"above the tie rounds up", ext(0x8000000000000401, 0x3FFF), 1.0 + DBL_EPSILON},
      {"below the tie rounds down", ext(0x80000000000003FF, 0x3FFF), 1.0},
      {"carry into the exponent", ext(0xFFFFFFFFFFFFFC00, 0x3FFF), 2.0},
      {"negative keeps its sign", ext(0x8000000000000C00, 0xBFFF), -(1.0 + 2 * DBL_EPSILON)},
      // 2^-1075 is half the smallest denormal: the tie goes to zero; a hair more rounds up.
      {"half the smallest denormal", ext(0x8000000000000000, 0x3BCC), 0.0},
      {"just above half", ext(0x8000000000000001, 0x3BCC), tiny},
      {"1.5 smallest denormals", ext(0xC000000000000000, 0x3BCD), 2 * tiny},
      {"denormal rounding reaches the smallest normal", ext(0xFFFFFFFFFFFFFFFF, 0x3C00),
       std::numeric_limits<double>::min()},
      {"far below Double", ext(0x8000000000000000, 0x0001), 0.0},
      {"extended denormal", ext(0x0000000000000001, 0x0000), 0.0},
      {"pseudo-denormal", ext(0x8000000000000000, 0x8000), -0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bits(extended_to_double(c.e)), bits(c.expect));
  }
}

TEST(ExtendedFloat, NaNsStayNaNAndBadEncodingsFail) {
  // A payload only in the bits Double cannot hold still reads as a NaN, not as infinity.
  EXPECT_TRUE(std::isnan(extended_to_double(ext(0x8000000000000001, 0x7FFF))));
  double n = extended_to_double(ext(0xA000000000000000, 0xFFFF));  // signalling NaN, negative
  EXPECT_TRUE(std::isnan(n));
  EXPECT_TRUE(std::signbit(n));

  EXPECT_THROW(extended_to_double(ext(0x8000000000000000, 0x43FF)), vexal::Overflow);   // 2^1024
  EXPECT_THROW(extended_to_double(ext(0xFFFFFFFFFFFFFC00, 0x43FE)), vexal::Overflow);   // rounds up to 2^1024
  EXPECT_THROW(extended_to_double(ext(0x4000000000000000, 0x3FFF)), vexal::InvalidOp);  // unnormal
  EXPECT_THROW(extended_to_double(ext(0, 0x7FFF)), vexal::InvalidOp);                   // pseudo-infinity
  EXPECT_THROW(extended_to_double(ext(0x4000000000000000, 0x7FFF)), vexal::InvalidOp);  // pseudo-NaN
}

TEST(ExtendedFloat, EveryDoubleRoundTripsExactly) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    uint64_t b = rng();
    if (i % 4 == 0) b &= 0x800FFFFFFFFFFFFFull;  // denormals
    double d = std::bit_cast<double>(b);
    if (std::isnan(d)) continue;
    ASSERT_EQ(bits(extended_to_double(extended_from_double(d))), b) << std::hex << b;
  }
}

}  // namespace
