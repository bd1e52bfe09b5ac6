// The signature detector's decision in its direct form: the window's intervals formed again
// from its ticks, normalised, centred and correlated in separate passes in index order. The
// reference against which the detector's incremental form is tested and timed.
#pragma once
#include <cmath>
#include <cstring>

#include "core/checked.h"
#include "core/fp.h"
#include "core/ticks.h"
#include "vexal/vexal.h"

namespace vexal::reference {

using ext = long double;

template <class Precise>
inline float to_single(double d, Precise precise) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1FFFFFFFu) == 0x10000000u) return float(precise());
  return float(d);
}

inline double spread(double sum_of_squares, int32_t n) {
  return double(vexal::fp::sqrt(vexal::fp::div(ext(sum_of_squares), ext(vexal::chk::sub(n, 1)))));
}

// IsTacho of the detector self, on its own fields.
inline bool is_tacho(TTachoDetector* self, double& Thresh) {
  const int32_t n = self->FN;
  const size_t len = size_t(n);
  uint32_t* card = self->FCurrentSignatureCard.data();
  float* cur = self->FCurrentSignature.data();
  const float* ref = self->FSampleSignature.data();
  const TCCardBuff& ring = *self->TchBuff;

  uint32_t slot = ring.InnInd % ring.Size;
  uint32_t prev = ring.Base[slot];
  card[0] = prev;
  for (size_t i = 1; i <= len; ++i) {
    if (++slot == ring.Size) slot = 0;
    const uint32_t tick = ring.Base[slot];
    // A step backwards (the signed 32-bit difference below 0) is no interval.
    const int32_t step = int32_t(tick - prev);
    card[i] = step < 0 ? 0 : uint32_t(step);
    prev = tick;
  }
  const uint32_t unit = card[len / 2 + 1];
  double sum = 0;
  if (unit > 0) {
    for (size_t i = 1; i <= len; ++i) {
      const uint32_t a = card[i];
      cur[i - 1] = to_single(double(a) / unit, [&] { return ext(a) / unit; });
      sum += cur[i - 1];
    }
  } else {
    for (size_t i = 0; i < len; ++i) sum += cur[i];
  }
  const double mean = sum / n;
  double squares = 0, product = 0;
  for (size_t i = 0; i < len; ++i) {
    const float c = cur[i];
    const float x = to_single(c - mean, [&] { return ext(c) - mean; });
    cur[i] = x;
    squares += double(x) * x;
    product += double(x) * ref[i];
  }
  self->FSqrtOfCurrSignature = spread(squares, n);
  self->FProduct = product;

  double r = 0;
  if (self->FSqrtOfCurrSignature > 0 && self->FSqrtOfSignature > 0)
    r = double(ext(self->FProduct) / (n - 1) / self->FSqrtOfSignature / self->FSqrtOfCurrSignature);
  if (std::isnan(r)) throw vexal::InvalidOp();
  if (r > 1) r = 1;
  const bool mark = r > self->FThreshold;
  if (!(self->FThreshold >= r)) self->FThreshold = r;
  self->FThreshold = double(ext(self->FThreshold) * self->Falfa);
  Thresh = self->FThreshold;
  return mark;
}

}  // namespace vexal::reference
