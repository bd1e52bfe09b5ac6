// Tick differences and phase marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "vexal/vexal.h"

namespace {

TEST(TickDiff, WrapsOnlyBeyondTwoToTheTwentyFour) {
  struct Case {
    uint32_t a, b;
    int64_t want;
  } cases[] = {
      {5, 4294967290u, 11},
      {4294967290u, 5, 4294967285LL},
      {0, 16777216, -16777216},
      {0, 16777217, 4278190079LL},
      {100, 100, 0},
  };
  for (auto c : cases) EXPECT_EQ(TIndex::Diff(c.a, c.b), c.want) << c.a << " - " << c.b;
}

TEST(TickDiff, Operators) {
  TIndex x{1, 0, 5}, y{1, 0, 4294967290u};
  EXPECT_EQ(x - y, 11);
  EXPECT_EQ(x - 4294967290u, 11);
  EXPECT_EQ(4294967290u - x, 4294967285LL);
  TIndex z = x;
  z.Marker = 1;
  EXPECT_FALSE(x == z);
  EXPECT_TRUE((x == TIndex{1, 0, 5}));
}

// The ticks are const ordinals, passed as values at the boundary; only err is by reference.
static_assert(std::is_same_v<decltype(&Differencel), uint32_t(VEXAL_STDCALL*)(uint32_t, uint32_t, bool&)>);

TEST(Differencel, WindowAndClamp) {
  struct Case {
    uint32_t a, b, result;
    bool err;
  } cases[] = {
      {10, 20, 0, true},
      {10, 300000000, 3994967306u, false},
      {20, 10, 10, false},
      // The window is 2^28 ticks, not the 2^24 of the tick difference: a step back of just over
      // 2^24 is still a step back, and only one beyond 2^28 is a wrap of the counter.
      {0, 16777217, 0, true},
      {100000000, 268435456 + 100000000, 0, true},
      {0, 268435457, 4026531839u, false},
  };
  for (const Case& k : cases) {
    bool err = !k.err;
    EXPECT_EQ(Differencel(k.a, k.b, err), k.result) << k.a << " - " << k.b;
    EXPECT_EQ(err, k.err) << k.a << " - " << k.b;
  }
}

TEST(PhaseMark, FromFraction) {
  struct Case {
    float x;
    uint32_t v;
  } cases[] = {{1.0f, 16777215},
               {0.5f, 8388607},
               {-0.3f, 0},
               {2.0f, 16777215},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {0.0f, 0}};
  for (auto c : cases) {
    TPhMrk m = TPhMrkImplicit(c.x);
    EXPECT_EQ(m.value(), c.v) << c.x;
  }
  TPhMrk full = TPhMrkImplicit(2.0f);
  EXPECT_EQ(full.High, 65535);
  EXPECT_EQ(full.Low, 255);
}

TEST(PhaseMark, ToFractionIsNotAnExactRoundTrip) {
  EXPECT_EQ(float(TPhMrkImplicit(0.5f)), float(8388607.0 / 16777216.0));
  EXPECT_EQ(float(TPhMrk{0x8000, 0}), 0.5f);
}

TEST(PhaseMark, CircularArithmetic) {
  EXPECT_EQ(TPhMrksubtract(TPhMrk::from_value(10), TPhMrk::from_value(20)).value(), 16777206u);
  EXPECT_EQ(TPhMrkAdd(TPhMrk::from_value(16777215), TPhMrk::from_value(1)).value(), 0u);
  EXPECT_EQ((TPhMrk::from_value(300) + TPhMrk::from_value(44)).value(), 344u);
  EXPECT_EQ((TPhMrk::from_value(300) - TPhMrk::from_value(44)).value(), 256u);
}

TEST(ModCounters, IncModAndDecMod) {
  int32_t i = 4;
  EXPECT_TRUE(IncMod(i, 5));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(IncMod(i, 5));
  EXPECT_EQ(i, 1);
  i = -3;  // remainder keeps the dividend's sign
  EXPECT_FALSE(IncMod(i, 5));
  EXPECT_EQ(i, -2);
  i = 0;
  DecMod(i, 5);
  EXPECT_EQ(i, -1);
  i = 1;
  DecMod(i, 5);
  EXPECT_EQ(i, 0);
}

TEST(ModCounters, Failures) {
  int32_t i = std::numeric_limits<int32_t>::max();
  EXPECT_THROW(IncMod(i, 5), vexal::IntOverflow);
  EXPECT_EQ(i, std::numeric_limits<int32_t>::max());
  i = std::numeric_limits<int32_t>::min();
  EXPECT_THROW(DecMod(i, 5), vexal::IntOverflow);
  i = 1;
  EXPECT_THROW(IncMod(i, 0), vexal::DivByZero);
  EXPECT_THROW(DecMod(i, 0), vexal::DivByZero);
  // The library stays usable after a failure.
  EXPECT_TRUE(IncMod(i, 2));
}

}  // namespace
