// The histogram: classes between two limits, counts and their statistics.
#include <algorithm>
#include <cmath>

#include "core/checked.h"
#include "core/fp.h"
#include "platform/notice.h"
#include "vexal/histogram.h"

namespace {

using ext = long double;

// Intermediate results are formed in extended precision and rounded once when stored, so
// both targets agree; a finite value too large for the stored type overflows.
double to_double(ext v) {
  const double d = double(v);
  if (std::isinf(d) && std::isfinite(v)) throw vexal::Overflow();
  return d;
}
float to_single(ext v) {
  const float f = float(v);
  if (std::isinf(f) && std::isfinite(v)) throw vexal::Overflow();
  return f;
}

template <class T>
T& at(std::vector<T>& v, int64_t i) {
  vexal::chk::index(i, 0, int64_t(v.size()) - 1);
  return v[size_t(i)];
}

uint32_t& bin(THistogramm& h, int32_t i) {
  int64_t k = i;
  if (k < 0)
    k += h.Ns;
  else if (k >= h.Ns)
    k -= h.Ns;
  vexal::chk::index(k, 0, int64_t(h.Ns) - 1);
  return at(h.stick, k);
}

ext count(THistogramm& h) { return ext(THistogrammFcount(&h)); }

}  // namespace

THistogramm::THistogramm(int32_t n, double Mn, double Mx) : stmax(0), Step(0), Ns(n), summaX(0), summaXX(0) {
  if (n < 0) throw vexal::RangeError();
  stick.assign(size_t(n), 0);
  bounds.assign(size_t(vexal::chk::add(n, 1)), 0.0);
  const double hi = Mn > Mx ? Mn : Mx;
  const double lo = Mn > Mx ? Mx : Mn;
  Step = to_double(vexal::fp::div(ext(hi) - lo, ext(Ns)));
  for (int32_t i = 0; i <= Ns; ++i) bounds[size_t(i)] = to_double(ext(i) * Step + lo);
}

THistogramm::~THistogramm() = default;

VEXAL_API(THistogramm*) THistogrammCreate(int32_t n, double Mn, double Mx) {
  return new THistogramm(n, Mn, Mx);
}

VEXAL_API(void) THistogrammAdd(THistogramm* self, double s) {
  const double lower = at(self->bounds, 0);
  const ext w = ext(at(self->bounds, self->Ns)) - lower;
  if (w == 0) return;
  const ext r = (ext(s) - lower) / w;
  if (r >= 1 || r < 0 || std::isnan(r)) {
    vexal::platform::message_box(u"Overrunning", u"histogramm", vexal::platform::kMbOk);
  } else {
    uint32_t& c = at(self->stick, int64_t(r * self->Ns));
    c = vexal::chk::add(c, 1u);
    if (c > self->stmax) self->stmax = c;
  }
  self->summaX = to_double(ext(self->summaX) + s);
  self->summaXX = to_double(ext(self->summaXX) + ext(s) * s);
}

VEXAL_API(void) THistogrammAddN(THistogramm* self, const double* ps, int32_t N) {
  for (int32_t i = 0; i < N; ++i) THistogrammAdd(self, ps[i]);
}

VEXAL_API(void) THistogrammClear(THistogramm* self) {
  std::fill(self->stick.begin(), self->stick.end(), 0u);
  self->stmax = 0;
  self->summaX = 0;
  self->summaXX = 0;
}

VEXAL_API(uint32_t) THistogrammFcount(THistogramm* self) {
  uint32_t n = 0;
  for (uint32_t c : self->stick) n = vexal::chk::add(n, c);
  return n;
}

VEXAL_API(uint32_t) THistogrammreadonestick(THistogramm* self, int32_t i) { return bin(*self, i); }

VEXAL_API(float) THistogrammreaddens(THistogramm* self, int32_t i) {
  if (self->Step == 0) return 0;
  const ext p = vexal::fp::div(ext(bin(*self, i)), count(*self));
  return to_single(vexal::fp::div(p, ext(self->Step)));
}

VEXAL_API(float) THistogrammreadMV(THistogramm* self) {
  return to_single(vexal::fp::div(ext(self->summaX), count(*self)));
}

VEXAL_API(float) THistogrammreadRMSV(THistogramm* self) {
  const ext q = vexal::fp::div(ext(self->summaXX), count(*self));
  const ext m = THistogrammreadMV(self);
  // Rounding the mean to Single can lift its square above the mean square of equal values;
  // their spread is 0, not the root of a negative number.
  const ext d = q - m * m;
  return to_single(d < 0 ? 0 : vexal::fp::sqrt(d));
}
