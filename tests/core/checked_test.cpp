// The checked integer and floating-point helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/bounded.h"
#include "core/checked.h"
#include "core/fp.h"

namespace {

using namespace vexal;

TEST(Checked, IntegerOverflowAndDivision) {
  EXPECT_THROW(chk::add<uint32_t>(4294967295u, 1), IntOverflow);
  EXPECT_THROW(chk::sub<uint32_t>(0, 1), IntOverflow);
  EXPECT_THROW(chk::mul<int32_t>(65536, 65536), IntOverflow);
  EXPECT_THROW(chk::div<int32_t>(std::numeric_limits<int32_t>::min(), -1), IntOverflow);
  EXPECT_THROW(chk::div<int32_t>(1, 0), DivByZero);
  EXPECT_EQ(chk::mod<int32_t>(-7, 3), -1);
  EXPECT_EQ(chk::div<int32_t>(-7, 2), -3);
}

TEST(Checked, NarrowingRaisesRangeError) {
  EXPECT_EQ(chk::narrow<uint8_t>(255), 255);
  EXPECT_THROW(chk::narrow<uint8_t>(256), RangeError);
  EXPECT_THROW(chk::narrow<uint16_t>(-1), RangeError);
  EXPECT_THROW(chk::narrow<int16_t>(1e9), RangeError);
}

TEST(Checked, BoundedViewChecksDeclaredBoundNotBufferSize) {
  int16_t buf[4] = {1, 2, 3, 4};
  TArrSmallIntV v(buf);
  EXPECT_EQ(v[3], 4);
  EXPECT_THROW(v[-1], RangeError);
  EXPECT_THROW(v[1024], RangeError);
  OpenArray<int16_t> o(buf, 3);
  EXPECT_THROW(o[4], RangeError);
  double m[32 * 32] = {};
  TMtxDoubleV mv(m);
  mv.at(31, 31) = 2;
  EXPECT_EQ(m[1023], 2);
  EXPECT_THROW(mv.at(0, 32), RangeError);
}

TEST(Checked, FloatingPointFailures) {
  EXPECT_THROW(fp::div(1.0, 0.0), ZeroDivide);
  EXPECT_THROW(fp::div(0.0, 0.0), InvalidOp);
  EXPECT_THROW(fp::div(1e308, 1e-10), Overflow);
  EXPECT_THROW(fp::sqrt(-1.0), InvalidOp);
  EXPECT_THROW(fp::to_single(1e39), Overflow);
  EXPECT_THROW((fp::trunc_to<int32_t>(3e9)), InvalidOp);
  EXPECT_EQ((fp::round_to<int32_t>(2.5)), 2);
  EXPECT_EQ((fp::round_to<int32_t>(3.5)), 4);
  EXPECT_DOUBLE_EQ(fp::div(1.0, 4.0), 0.25);
}

}  // namespace
