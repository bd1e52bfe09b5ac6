// Triad geometry: distances, determinants and the plane through the nearest table points.
#include <cmath>
#include <limits>

#include "analysis/shroud_state.h"
#include "core/bounded.h"
#include "core/fp.h"

namespace vexal::shroud {

float lookup(const std::vector<Ttriad>& table, float r, float s) {
  Ttriad point{r, s, 0};
  return Physical2D(table.data(), int32_t(table.size()) - 1, point);
}

}  // namespace vexal::shroud

using vexal::fp::to_single;

namespace {

[[noreturn]] void no_plane() {
  throw vexal::RangeError("surface lookup needs table points that span a plane near the point");
}

// Whether three points span a plane, by the area PointInPlane divides by.
bool spans_plane(const TThreeTriad& t) {
  return Det3D(t[0].r, t[0].s, 1, t[1].r, t[1].s, 1, t[2].r, t[2].s, 1) != 0;
}

// Squared distance in Double: squares of Single differences cannot overflow it.
inline double distance_sq(const Ttriad& a, const Ttriad& b) {
  const double dr = double(a.r) - double(b.r), ds = double(a.s) - double(b.s);
  return dr * dr + ds * ds;
}

}  // namespace

VEXAL_API(float) Distance(Ttriad a, Ttriad b) { return to_single(std::sqrt(distance_sq(a, b))); }

VEXAL_API(float)
Det3D(float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8, float m9) {
  double a1 = m1, a2 = m2, a3 = m3, a4 = m4, a5 = m5, a6 = m6, a7 = m7, a8 = m8, a9 = m9;
  return to_single(a1 * a5 * a9 + a2 * a6 * a7 + a3 * a4 * a8 - a1 * a6 * a8 - a2 * a4 * a9 - a3 * a5 * a7);
}

VEXAL_API(float) PointInPlane(const TThreeTriad& t, Ttriad& point) {
  const float x = point.r, y = point.s;
  float d0 = Det3D(t[0].r, t[0].s, t[0].k, t[1].r, t[1].s, t[1].k, t[2].r, t[2].s, t[2].k);
  float d1 = Det3D(x, t[0].s, t[0].k, x, t[1].s, t[1].k, x, t[2].s, t[2].k);
  float d2 = Det3D(t[0].r, y, t[0].k, t[1].r, y, t[1].k, t[2].r, y, t[2].k);
  float d3 = Det3D(t[0].r, t[0].s, 1, t[1].r, t[1].s, 1, t[2].r, t[2].s, 1);
  point.k = to_single(double(d0) - double(d1) - double(d2));
  if (d3 != 0) point.k = to_single(double(point.k) / double(d3));
  return d3;
}

VEXAL_API(float) Physical2D(const Ttriad* table, int32_t table_high, Ttriad& point) {
  vexal::OpenArray<const Ttriad> t(table, table_high);
  // One pass keeps the three nearest in order; strict comparisons let the earlier of equally
  // near points win, as three successive nearest-point scans would.
  float best[3] = {vexal::shroud::kBigSingle, vexal::shroud::kBigSingle, vexal::shroud::kBigSingle};
  int32_t idx[3] = {-1, -1, -1};
  // A point at least as far as the third best cannot enter: the Single distance never rounds
  // below a Single bound the exact distance reaches, so most points skip the square root.
  constexpr double kFarSq =
      double(std::numeric_limits<float>::max()) * double(std::numeric_limits<float>::max());
  double bound_sq = double(best[2]) * double(best[2]);
  for (int32_t i = 0; i <= table_high; ++i) {
    const double d2 = distance_sq(point, t[i]);
    if (d2 >= bound_sq) {
      if (d2 > kFarSq) Distance(point, t[i]);  // beyond a Single: overflows as the distance would
      continue;
    }
    const float d = to_single(std::sqrt(d2));
    int j = 3;
    while (j > 0 && d < best[j - 1]) --j;
    if (j == 3) continue;
    for (int m = 2; m > j; --m) best[m] = best[m - 1], idx[m] = idx[m - 1];
    best[j] = d;
    idx[j] = i;
    bound_sq = double(best[2]) * double(best[2]);
  }
  if (idx[0] >= 0 && best[0] == 0) {
    point = t[idx[0]];
    return point.k;
  }
  if (idx[2] < 0) no_plane();
  TThreeTriad three = {t[idx[0]], t[idx[1]], t[idx[2]]};
  if (!spans_plane(three)) {
    // Beyond the edge of a grid the three nearest lie on one line; the plane is that of the two
    // nearest distinct points and the nearest point off their line.
    int32_t second = -1, third = -1;
    for (int32_t pass = 0; pass < 2; ++pass) {
      float best_d = vexal::shroud::kBigSingle;
      int32_t& pick = pass == 0 ? second : third;
      for (int32_t i = 0; i <= table_high; ++i) {
        const bool fits = pass == 0 ? (t[i].r != three[0].r || t[i].s != three[0].s)
                                    : spans_plane(TThreeTriad{three[0], three[1], t[i]});
        if (!fits) continue;
        const float d = Distance(point, t[i]);
        if (d < best_d) best_d = d, pick = i;
      }
      if (pick < 0) no_plane();
      three[pass + 1] = t[pick];
    }
  }
  PointInPlane(three, point);
  return point.k;
}

VEXAL_API(uint32_t) CardSumm(uint32_t a, uint32_t b) {
  uint32_t r;
  if (__builtin_add_overflow(a, b, &r)) throw vexal::RangeError();
  return r;
}
