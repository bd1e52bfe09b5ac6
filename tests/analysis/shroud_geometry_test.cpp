// The shrouded stage's table geometry: distances, planes and the nearest points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shroud_fixture.h"

namespace {

using vexal::test::plane_table;

TEST(ShroudGeometry, DistanceIgnoresKAndDoesNotOverflow) {
  EXPECT_FLOAT_EQ(Distance({0, 0, 7}, {3, 4, -2}), 5.0f);
  EXPECT_FLOAT_EQ(Distance({2e38f, 2e38f, 0}, {0, 0, 0}), float(2e38 * std::sqrt(2.0)));
  EXPECT_THROW(Distance({3e38f, 3e38f, 0}, {-3e38f, -3e38f, 0}), vexal::Overflow);
}

TEST(ShroudGeometry, Det3D) {
  EXPECT_EQ(Det3D(1, 0, 0, 0, 1, 0, 0, 0, 1), 1.0f);
  EXPECT_EQ(Det3D(1, 2, 3, 4, 5, 6, 1, 2, 3), 0.0f);
  EXPECT_EQ(Det3D(2, 0, 1, 1, 3, 2, 1, 1, 4), 18.0f);
  EXPECT_EQ(Det3D(0, 1, 0, 1, 0, 0, 0, 0, 1), -1.0f);
}

TEST(ShroudGeometry, PointInPlane) {
  const TThreeTriad t = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}};
  Ttriad p{1, 1, 0};
  EXPECT_EQ(PointInPlane(t, p), 1.0f);
  EXPECT_EQ(p.k, 4.0f);
  EXPECT_EQ(p.r, 1.0f);
  EXPECT_EQ(p.s, 1.0f);

  // Clockwise order gives the negative area and the same plane.
  const TThreeTriad cw = {{0, 0, 1}, {0, 2, 5}, {2, 0, 3}};
  Ttriad q{1, 1, 0};
  EXPECT_EQ(PointInPlane(cw, q), -4.0f);
  EXPECT_FLOAT_EQ(q.k, 4.0f);

  // Collinear points: no area, and k is left undivided (D0 - D1 - D2).
  const TThreeTriad line = {{0, 0, 1}, {1, 1, 5}, {2, 2, 0}};
  Ttriad z{5, 1, 0};
  EXPECT_EQ(PointInPlane(line, z), 0.0f);
  EXPECT_EQ(z.k, 36.0f);
}

TEST(ShroudGeometry, Physical2DFollowsThePlaneOfTheNearestPoints) {
  auto t = plane_table(0.5f, 2.0f, 1.0f);
  const Ttriad queries[] = {{1, 1, 0}, {2.9f, 0.4f, 0}, {4.5f, 3.3f, 0}, {0.2f, 4.9f, 0}, {-1, -1, 0}};
  for (Ttriad q : queries) {
    const float want = 0.5f * q.r + 2.0f * q.s + 1.0f;
    const float got = Physical2D(t.data(), int32_t(t.size()) - 1, q);
    EXPECT_NEAR(got, want, 1e-4) << q.r << "," << q.s;
    EXPECT_EQ(q.k, got);
  }
}

TEST(ShroudGeometry, Physical2DOnATablePointCopiesIt) {
  auto t = plane_table(0.5f, 2.0f, 1.0f);
  t[4].k = 123.25f;  // off the plane: only the copy can give it back
  Ttriad q{t[4].r, t[4].s, -1};
  EXPECT_EQ(Physical2D(t.data(), int32_t(t.size()) - 1, q), 123.25f);
  EXPECT_EQ(q.k, 123.25f);
  EXPECT_EQ(q.r, t[4].r);
  EXPECT_EQ(q.s, t[4].s);
  // A lone point still answers for itself.
  EXPECT_EQ(Physical2D(&t[4], 0, q), 123.25f);
}

TEST(ShroudGeometry, Physical2DTiesKeepTheEarlierPoints) {
  // (0.5, 0.5) is equally near all four; the first three span k = 0, the fourth is far off it.
  const Ttriad t[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 10}};
  Ttriad q{0.5f, 0.5f, 0};
  EXPECT_EQ(Physical2D(t, 3, q), 0.0f);
  // A point given twice: the first one's value is the one on it.
  const Ttriad twice[] = {{0, 0, 0}, {1, 1, 5}, {1, 0, 0}, {1, 1, 7}, {0, 1, 0}};
  Ttriad on{1, 1, 0};
  EXPECT_EQ(Physical2D(twice, 4, on), 5.0f);
}

TEST(ShroudGeometry, Physical2DNeedsThreePoints) {
  const Ttriad t[] = {{0, 0, 1}, {1, 0, 2}};
  Ttriad q{0.5f, 0.5f, 0};
  try {
    Physical2D(t, 1, q);
    ADD_FAILURE() << "two points made a plane";
  } catch (const vexal::RangeError& e) {
    EXPECT_STREQ(e.what(), "surface lookup needs table points that span a plane near the point");
  }
  EXPECT_THROW(Physical2D(t, -1, q), vexal::RangeError);
}

TEST(ShroudGeometry, CardSumm) {
  EXPECT_EQ(CardSumm(4294967294u, 1), 4294967295u);
  EXPECT_EQ(CardSumm(0, 0), 0u);
  EXPECT_THROW(CardSumm(4294967295u, 1), vexal::RangeError);
}

}  // namespace
