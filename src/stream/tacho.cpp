// The signature detector: the window of a channel's ticks, its intervals and their correlation with the
// reference signature.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/checked.h"
#include "core/fp.h"
#include "core/ticks.h"
#include "platform/fs.h"
#include "platform/notice.h"
#include "stream/tacho_passes.h"
#include "vexal/tacho.h"

namespace {

using ext = long double;

// A value rounded once to Single from its double approximation d. Rounding d again can only
// go astray when d lies exactly half-way between two Singles; then the value formed in
// extended precision decides, as it would have had it been formed that way throughout.
template <class Precise>
inline float to_single(double d, Precise precise) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  if ((bits & 0x1FFFFFFFu) == 0x10000000u) return float(precise());
  return float(d);
}

// sqrt(sum / (n - 1)), the spread of n values about their centre.
double spread(double sum_of_squares, int32_t n) {
  return vexal::fp::sqrt(vexal::fp::div(sum_of_squares, double(vexal::chk::sub(n, 1))));
}

size_t checked_len(int32_t n) {
  if (n < 0) throw vexal::RangeError();
  return size_t(n);
}

}  // namespace

TTachoDetector::TTachoDetector(int32_t N, const std::u16string& FileNm)
    : Falfa(0),
      FProduct(0),
      FSqrtOfCurrSignature(0),
      FSqrtOfSignature(0),
      FN(N),
      FThreshold(0.4),
      TchBuff(nullptr) {
  Falfa = double(std::exp(vexal::fp::div(vexal::fp::ln(0.85L), ext(FN))));
  FSampleSignature.assign(checked_len(FN), 0.0f);
  FCurrentSignature.assign(size_t(FN), 0.0f);
  const int32_t slots = vexal::chk::add(FN, 1);
  FCurrentSignatureCard.assign(size_t(slots), 0u);
  std::unique_ptr<TCCardBuff> window(TCCardBuffCreate(slots));

  // The file is the reference's raw little-endian bytes, like the array in memory; what lies
  // beyond the reference's length is not read. A directory, FIFO or device is refused.
  auto bytes = vexal::platform::read_file_head(FileNm, FSampleSignature.size() * 4);
  if (bytes) {
    const size_t n = bytes->size();
    if (n > 0) std::memcpy(FSampleSignature.data(), bytes->data(), n);
    double sum = 0;
    for (float x : FSampleSignature) sum += double(x) * x, FSignatureSum += x;
    FSqrtOfSignature = spread(sum, FN);
  } else if (vexal::platform::file_exists(FileNm)) {
    throw vexal::InOutError();
  } else {
    vexal::platform::message_box(u"Don't view " + FileNm, u"signature", vexal::platform::kMbOk);
  }
  FIntervals.assign(size_t(slots), 0.0);
  TchBuff = window.release();
}

TTachoDetector::~TTachoDetector() { delete TchBuff; }

VEXAL_API(TTachoDetector*) TTachoDetectorCreate(int32_t N, const std::u16string& FileNm) {
  return new TTachoDetector(N, FileNm);
}

namespace {

// The intervals of the window again from its ticks, when the window was changed other than
// through NewStick.
void track_window(TTachoDetector& d) {
  const TCCardBuff& ring = *d.TchBuff;
  const uint32_t size = ring.Size;
  if (d.FIntervals.size() != size) d.FIntervals.assign(size, 0.0);
  d.FIntervalTotal = 0;
  for (uint32_t slot = 0; slot < size; ++slot) {
    const uint32_t a = vexal::forward_ticks(ring.Base[slot], ring.Base[slot == 0 ? size - 1 : slot - 1]);
    d.FIntervals[slot] = a;
    d.FIntervalTotal += a;
  }
  d.FTrackedInn = ring.InnInd;
}

}  // namespace

VEXAL_API(void) TTachoDetectorNewStick(TTachoDetector* self, const uint32_t* stick) {
  TCCardBuff& ring = *self->TchBuff;
  if (ring.InnInd != self->FTrackedInn || self->FIntervals.size() != ring.Size || ring.InnInd >= ring.Size)
    track_window(*self);
  const uint32_t slot = ring.InnInd;
  TCCardBuffAdd(self->TchBuff, stick, 1);
  const uint32_t a = vexal::forward_ticks(ring.Base[slot], ring.Base[slot == 0 ? ring.Size - 1 : slot - 1]);
  self->FIntervalTotal += a;
  self->FIntervalTotal -= uint64_t(self->FIntervals[slot]);
  self->FIntervals[slot] = a;
  self->FTrackedInn = ring.InnInd;
}

namespace {

// The correlation of the current signature in FCurrentSignature with the reference: centred
// again, then its spread and product in index order. With the window's unit interval 0 this is
// all there is: the signature stays the previous one.
void correlate_kept(TTachoDetector& d) {
  const size_t len = size_t(d.FN);
  float* cur = d.FCurrentSignature.data();
  const float* ref = d.FSampleSignature.data();
  double sum = 0;
  for (size_t i = 0; i < len; ++i) sum += cur[i];
  const double mean = sum / d.FN;
  double squares = 0, product = 0;
  for (size_t i = 0; i < len; ++i) {
    const float c = cur[i];
    const float x = to_single(c - mean, [&] { return ext(c) - mean; });
    cur[i] = x;
    squares += double(x) * x;
    product += double(x) * ref[i];
  }
  d.FSqrtOfCurrSignature = spread(squares, d.FN);
  d.FProduct = product;
}

// The same for the window's own intervals a[i], normalised by the unit u: with an integer o
// near their mean, e[i] = a[i] - o is exact and small, and the centred signature is
// (e[i] - delta) / u with delta = mean - o. Its squares and its product with the reference
// follow from the sums of e[i]^2 and e[i] * ref[i] in one pass, in four lanes (as vectors of L
// Doubles, four elements a step); the signature itself is written on the way for the next
// call that cannot normalise.
template <int L>
struct Doubles {
  typedef double V __attribute__((vector_size(8 * L)));
  typedef float F __attribute__((vector_size(4 * L)));
};

template <int L>
[[gnu::always_inline]] inline void correlate_lanes(TTachoDetector& d, uint32_t u) {
  using V = typename Doubles<L>::V;
  using Vf = typename Doubles<L>::F;
  constexpr int K = 4 / L;  // vectors a step
  const TCCardBuff& ring = *d.TchBuff;
  const uint32_t size = ring.Size;
  const uint32_t n = uint32_t(d.FN);
  const uint32_t oldest = ring.InnInd;
  const uint64_t sum = d.FIntervalTotal - uint64_t(d.FIntervals[oldest]);
  const uint64_t o = sum / n;
  const double od = double(o);
  const double delta = double(sum - o * n) / n;
  const double inv = 1.0 / u;
  const double* a = d.FIntervals.data();
  const float* ref = d.FSampleSignature.data();
  float* cur = d.FCurrentSignature.data();
  const V vo = V{} + od, vdelta = V{} + delta, vinv = V{} + inv;
  V sqv[K] = {}, prv[K] = {};
  double sq = 0, pr = 0;
  // Positions 1 to n: slots oldest + 1 to the end, then from 0.
  uint32_t j = 0;
  auto run = [&](uint32_t from, uint32_t to) {
    const double* x = a + from;
    const uint32_t m = to - from;
    uint32_t i = 0;
    for (; i + 4 <= m; i += 4) {
      for (int k = 0; k < K; ++k) {
        V xv;
        Vf rv;
        std::memcpy(&xv, x + i + k * L, sizeof xv);
        std::memcpy(&rv, ref + j + i + k * L, sizeof rv);
        const V e = xv - vo;
        sqv[k] += e * e;
        prv[k] += e * __builtin_convertvector(rv, V);
        const Vf c = __builtin_convertvector((e - vdelta) * vinv, Vf);
        std::memcpy(cur + j + i + k * L, &c, sizeof c);
      }
    }
    for (; i < m; ++i) {
      const double e = x[i] - od;
      sq += e * e;
      pr += e * double(ref[j + i]);
      cur[j + i] = float((e - delta) * inv);
    }
    j += m;
  };
  run(oldest + 1, size);
  run(0, oldest);
  // Lanes 0 and 2, 1 and 3, then the two pairs: the order of the sums is part of the result.
  const auto lanes = [](const V(&v)[K]) {
    if constexpr (L == 4) {
      return (v[0][0] + v[0][2]) + (v[0][1] + v[0][3]);
    } else {
      const V t = v[0] + v[1];
      return t[0] + t[1];
    }
  };
  const double squares = (lanes(sqv) + sq - n * delta * delta) * inv * inv;
  d.FSqrtOfCurrSignature = spread(squares > 0 ? squares : 0, d.FN);
  d.FProduct = (lanes(prv) + pr - delta * d.FSignatureSum) * inv;
}

}  // namespace

namespace vexal::stream {

// The four lanes in one register where the variant has them; in the plain variant two
// registers of two, which every processor has. The arithmetic is the same either way.
namespace {
void correlate_plain(TTachoDetector& d, uint32_t u) { correlate_lanes<2>(d, u); }
#ifdef VEXAL_CPU_VARIANTS
__attribute__((target("avx2"))) void correlate_avx2(TTachoDetector& d, uint32_t u) {
  correlate_lanes<4>(d, u);
}
#else
void correlate_avx2(TTachoDetector& d, uint32_t u) { correlate_lanes<2>(d, u); }
#endif
}  // namespace

// The AVX-512 variant has no wider pass of its own: its four lanes are the AVX2 variant's.
constexpr Correlate kCorrelate[cpu::kVariants] = {correlate_plain, correlate_avx2, correlate_avx2};

Correlate correlate_pass(cpu::Variant v) { return kCorrelate[uint8_t(v) % cpu::kVariants]; }

void correlate(TTachoDetector& d, uint32_t u) {
  static const Correlate pass = correlate_pass(cpu::chosen());
  pass(d, u);
}

}  // namespace vexal::stream

VEXAL_API(bool) TTachoDetectorIsTacho(TTachoDetector* self, double& Thresh) {
  const int32_t n = self->FN;
  const size_t len = checked_len(n);
  const TCCardBuff& ring = *self->TchBuff;
  if (self->FCurrentSignatureCard.size() != len + 1 || self->FCurrentSignature.size() != len ||
      self->FSampleSignature.size() != len || ring.Size != len + 1 || ring.InnInd >= ring.Size)
    throw vexal::RangeError();
  if (ring.InnInd != self->FTrackedInn || self->FIntervals.size() != ring.Size) track_window(*self);

  // Normalised by the interval half-way through the window; with that one 0 the previous
  // signature stays.
  uint32_t unit_slot = ring.InnInd + uint32_t(len / 2 + 1);
  if (unit_slot >= ring.Size) unit_slot -= ring.Size;
  const uint32_t unit = self->FIntervals[unit_slot];
  if (unit > 0)
    vexal::stream::correlate(*self, unit);
  else
    correlate_kept(*self);

  // Without a spread on either side there is no correlation; it counts as none.
  double r = 0;
  if (self->FSqrtOfCurrSignature > 0 && self->FSqrtOfSignature > 0)
    r = self->FProduct / (double(n - 1) * self->FSqrtOfSignature * self->FSqrtOfCurrSignature);
  // Infinite values in a corrupt reference leave no correlation to compare; a threshold of
  // not-a-number would never let a mark through again.
  if (std::isnan(r)) throw vexal::InvalidOp();
  if (r > 1) r = 1;
  const bool mark = r > self->FThreshold;
  if (!(self->FThreshold >= r)) self->FThreshold = r;
  self->FThreshold = double(ext(self->FThreshold) * self->Falfa);
  Thresh = self->FThreshold;
  return mark;
}
