// The band walk of the zone split: the samples of one speed band, run up or run down.
#include "analysis/band_scan.h"

#include <cmath>

namespace vexal::analysis {

BandPick scan_down(SeriesIn f, int64_t n, float lo, float hi, double mid) {
  BandPick p{0, n - 1, 0};
  for (int64_t i = 0; i < n; ++i) {
    const float v = f[i];
    if (v >= lo) p.other = i;
    if (v > hi) p.start = i;
    if (double(v) >= mid) p.mid = i;
  }
  return p;
}

BandPick scan_up(SeriesIn f, int64_t n, float lo, float hi, double mid) {
  BandPick p{n - 1, 0, 0};
  for (int64_t i = 0; i < n; ++i) {
    const float v = f[i];
    if (v <= lo) p.start = i;
    if (v <= hi) p.other = i;
    if (double(v) <= mid) p.mid = i;
  }
  return p;
}

namespace {

// The last index over which pred holds for the suffix extremum, or `none`.
template <class Pred>
int64_t last_passing(const std::vector<float>& suf, Pred pred, int64_t none) {
  int64_t lo = 0, hi = int64_t(suf.size());
  while (lo < hi) {
    const int64_t m = lo + (hi - lo) / 2;
    if (pred(suf[m]))
      lo = m + 1;
    else
      hi = m;
  }
  return lo > 0 ? lo - 1 : none;
}

}  // namespace

SpeedProfile::SpeedProfile(SeriesIn f, int64_t n) : sufmax_(size_t(n)), sufmin_(size_t(n)) {
  float mx = NAN, mn = NAN;
  for (int64_t i = n - 1; i >= 0; --i) {
    const float v = f[i];
    if (!std::isnan(v)) {
      mx = std::isnan(mx) || v > mx ? v : mx;
      mn = std::isnan(mn) || v < mn ? v : mn;
    }
    sufmax_[i] = mx;
    sufmin_[i] = mn;
  }
}

BandPick SpeedProfile::down(float lo, float hi, double mid) const {
  const int64_t n = int64_t(sufmax_.size());
  return {last_passing(
              sufmax_, [&](float v) { return v > hi; }, 0),
          last_passing(
              sufmax_, [&](float v) { return v >= lo; }, n - 1),
          last_passing(
              sufmax_, [&](float v) { return double(v) >= mid; }, 0)};
}

BandPick SpeedProfile::up(float lo, float hi, double mid) const {
  const int64_t n = int64_t(sufmin_.size());
  return {last_passing(
              sufmin_, [&](float v) { return v <= lo; }, n - 1),
          last_passing(
              sufmin_, [&](float v) { return v <= hi; }, 0),
          last_passing(
              sufmin_, [&](float v) { return double(v) <= mid; }, 0)};
}

}  // namespace vexal::analysis
