// The band split of a stress series into resonance curve and stall oscillation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "analysis/band_scan.h"
#include "analysis/polyfit.h"
#include "core/checked.h"
#include "core/fp.h"
#include "vexal/zones.h"

namespace vexal::analysis {
namespace {

constexpr double kSingleMax = 3.4028234663852886e38;

void grow_table(uint32_t*& table, int64_t entries) {
  void* p = std::realloc(table, size_t(entries) * sizeof(uint32_t));
  if (!p) throw std::bad_alloc();
  table = static_cast<uint32_t*>(p);
}

// Parabolas over speed bands of width dN; fills R (floored) and fit (as fitted, within the
// Single range) and the breakpoint table.
void parabola_bands(SeriesIn d, SeriesIn f, Series r, std::vector<float>& fit_out, int64_t n, double dN,
                    uint32_t*& table, int32_t& entries, bool plain_scan) {
  float fMin, fMax, fMean;
  int32_t iMin, iMax;
  RunMinMaxMv(f.data(), uint32_t(n), fMin, fMax, fMean, iMin, iMax);
  const bool down = iMax < iMin;
  std::vector<SpeedProfile> profile;
  if (!plain_scan) profile.emplace_back(f, n);

  if (!table) grow_table(table, kBreakpointBlock);
  int64_t capacity = kBreakpointBlock, k = 0;
  std::vector<double> x, y, fit;
  float c = down ? fMax : fMin;
  for (bool last = false; !last;) {
    float lo, hi;
    if (down) {
      hi = c;
      lo = fp::to_single(double(c) - dN);
      // A width that does not move the band (dN <= 0, NaN, below the Single step) ends the walk.
      if (lo <= fMin || !(lo < hi)) lo = fMin, last = true;
    } else {
      lo = c;
      hi = fp::to_single(double(c) + dN);
      if (hi > fMax || !(lo < hi)) hi = fMax, last = true;
    }
    const double mid = (double(lo) + double(hi)) / 2;
    const BandPick p = plain_scan ? (down ? scan_down(f, n, lo, hi, mid) : scan_up(f, n, lo, hi, mid))
                                  : (down ? profile[0].down(lo, hi, mid) : profile[0].up(lo, hi, mid));
    // A run-up band ends one before the last sample not above it; when that is the first
    // sample (a run-up that starts far below the rest of its speeds), the band ends there.
    const int64_t band_end = down ? p.other : std::max<int64_t>(p.other - 1, 0);
    c = down ? fp::to_single(double(c) - dN) : fp::to_single(double(c) + dN);

    const int64_t count = std::min<int64_t>(std::llabs(p.start - p.other) + 1, n - p.start);
    x.resize(size_t(count));
    y.resize(size_t(count));
    fit.resize(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
      x[i] = f[p.start + i];
      y[i] = d[p.start + i];
    }
    double coeffs[21], mse;
    analysis::PolyFit(x.data(), y.data(), int32_t(count), 2, fit.data(), coeffs, &mse);
    for (int64_t i = 0; i < count; ++i) {
      r[p.start + i] = clamp_to_single(fit[i]);
      fit_out[size_t(p.start + i)] = float(std::clamp(fit[i], -kSingleMax, kSingleMax));
    }

    if (k + 2 == capacity) grow_table(table, capacity += kBreakpointBlock);
    const ArrLongWordV t(table);
    t[k + 1] = chk::narrow<uint32_t>(p.mid);
    t[k + 2] = chk::narrow<uint32_t>(band_end);
    k += 2;
  }

  const ArrLongWordV t(table);
  t[0] = 0;
  entries = chk::narrow<int32_t>(k + 1);
  t[k] = uint32_t(n - 1);
  // A band boundary joins the larger of its two neighbouring fitted values.
  for (int64_t b = 2; b <= k; b += 2) {
    const int64_t e = t[b];
    if (e < n - 1 && std::fabs(r[e]) < std::fabs(r[e + 1])) t[b] = uint32_t(e + 1);
  }
}

// The sum of a window of samples that slides forward, kept as a double-double (an unevaluated
// sum hi + lo with error-free additions), so that adding and taking away samples leaves an
// error some 2^-100 of the largest sum since it was formed. It is formed afresh whenever the
// window has been through its own length of steps, so the error cannot build up, and whenever
// the sum has fallen 2^30 below that largest one (huge samples that have left the window would
// otherwise leave their rounding in the means of small ones). Samples that are not finite are
// counted instead: while one is inside, the window's mean is the direct one.
class SlidingSum {
 public:
  explicit SlidingSum(SeriesIn d) : d_(d) {}

  // The window becomes [from, to]; neither bound moves backwards.
  void slide(int64_t from, int64_t to) {
    if (from > to_ || steps_ > std::max<int64_t>(to_ - from_ + 1, 4096)) {
      restart(from, to);
      return;
    }
    while (to_ < to) add(d_[++to_], 1);
    while (from_ < from) add(d_[from_++], -1);
    ++steps_;
    const double now = std::fabs(hi_);
    if (now * 0x1p30 < peak_)
      restart(from, to);
    else
      peak_ = std::max(peak_, now);
  }
  // The mean of the window as window_mean forms it from its Double sum.
  float mean() const {
    const int64_t count = to_ - from_ + 1;
    if (count <= 1) return 0;
    if (odd_ > 0) return window_mean(d_, from_, count);
    return float((hi_ + lo_) / double(count));
  }

 private:
  void restart(int64_t from, int64_t to) {
    from_ = from, to_ = from - 1;
    hi_ = lo_ = 0;
    odd_ = 0;
    steps_ = 0;
    while (to_ < to) add(d_[++to_], 1);
    peak_ = std::fabs(hi_);
  }
  void add(float x, int sign) {
    if (!std::isfinite(x)) {
      odd_ += sign;
      return;
    }
    const double v = sign * double(x);
    const double s = hi_ + v;
    const double bb = s - hi_;
    lo_ += (hi_ - (s - bb)) + (v - bb);
    hi_ = s;
  }

  SeriesIn d_;
  int64_t from_ = 0, to_ = -1, steps_ = 0, odd_ = 0;
  double hi_ = 0, lo_ = 0, peak_ = 0;
};

// A moving mean of D of half-width round(dN), shortened near the ends. The windows run forward
// (the prefix windows first, then the centred ones, then those that reach the end), so one
// sliding sum serves them all at a cost per sample that does not grow with the window.
void moving_mean(SeriesIn d, Series r, int64_t n, double dN) {
  int64_t h = 0;
  if (dN > 0) h = dN < 1e18 ? fp::round_to<int64_t>(dN) : int64_t(1e18);
  const double edge = 2 * dN + 1;
  SlidingSum sum(d);
  for (int64_t i = 1; i <= n - 2; ++i) {
    if (double(i) < edge)
      sum.slide(0, i);
    else if (double(i) > double(n - 1) - edge)
      sum.slide(i - h, n - 1);
    else
      sum.slide(i - h, i + h);
    r[i] = sum.mean();
  }
}

}  // namespace

void find_zone_vibrations(const float* D, const float* F, float* R, float* T, uint32_t n, double dN,
                          TZone*& zones1, int32_t& count1, TZone*& zones2, int32_t& count2, uint32_t*& table,
                          int32_t& entries, uint16_t method, bool plain_scan) {
  const SeriesIn d(D), f(F);
  const Series r(R), t(T);
  for (uint32_t i = 0; i < n; ++i) r[i] = 0;
  if (method == 0) {
    zones1 = zones2 = nullptr;
    count1 = count2 = 0;
    // The floor belongs to the reported curve only: the parabolas of a residual sit slightly
    // below zero away from the resonances, and that smooth offset is no stall oscillation.
    std::vector<float> fit(n, 0.0f);
    parabola_bands(d, f, r, fit, n, dN, table, entries, plain_scan);
    for (uint32_t i = 0; i < n; ++i) t[i] = fp::to_single(double(d[i]) - double(fit[i]));
    return;
  }
  moving_mean(d, r, n, dN);
  for (uint32_t i = 0; i < n; ++i) t[i] = fp::to_single(double(d[i]) - double(r[i]));
}

}  // namespace vexal::analysis

VEXAL_API(void)
FindZoneVibrations(const float* D, const float* F, float*& R, float*& T, uint32_t n, double dN, double,
                   double, TZone*& zones1, int32_t& count1, TZone*& zones2, int32_t& count2, uint32_t*& table,
                   int32_t& entries, uint16_t method) {
  if (n <= 2) return;
  vexal::analysis::find_zone_vibrations(D, F, R, T, n, dN, zones1, count1, zones2, count2, table, entries,
                                        method, false);
}
