#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/checked.h"
#include "core/fp.h"
#include "core/ticks.h"
#include "platform/fs.h"
#include "platform/notice.h"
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
  return double(vexal::fp::sqrt(vexal::fp::div(ext(sum_of_squares), ext(vexal::chk::sub(n, 1)))));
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
    for (float x : FSampleSignature) sum += double(x) * x;
    FSqrtOfSignature = spread(sum, FN);
  } else if (vexal::platform::file_exists(FileNm)) {
    throw vexal::InOutError();
  } else {
    vexal::platform::message_box(u"Don't view " + FileNm, u"signature", vexal::platform::kMbOk);
  }
  TchBuff = window.release();
}

TTachoDetector::~TTachoDetector() { delete TchBuff; }

VEXAL_API(TTachoDetector*) TTachoDetectorCreate(int32_t N, const std::u16string& FileNm) {
  return new TTachoDetector(N, FileNm);
}

VEXAL_API(void) TTachoDetectorNewStick(TTachoDetector* self, const uint32_t* stick) {
  TCCardBuffAdd(self->TchBuff, stick, 1);
}

VEXAL_API(bool) TTachoDetectorIsTacho(TTachoDetector* self, double& Thresh) {
  const int32_t n = self->FN;
  const size_t len = checked_len(n);
  uint32_t* card = self->FCurrentSignatureCard.data();
  float* cur = self->FCurrentSignature.data();
  const float* ref = self->FSampleSignature.data();
  const TCCardBuff& ring = *self->TchBuff;
  if (self->FCurrentSignatureCard.size() != len + 1 || self->FCurrentSignature.size() != len ||
      self->FSampleSignature.size() != len || ring.Size != len + 1)
    throw vexal::RangeError();

  // The window oldest first (positions 0..n are slots InnInd, InnInd + 1, ... round the ring),
  // turned in place into the intervals between successive pulses; a step back counts as 0.
  uint32_t slot = ring.InnInd % ring.Size;
  uint32_t prev = ring.Base[slot];
  card[0] = prev;
  for (size_t i = 1; i <= len; ++i) {
    if (++slot == ring.Size) slot = 0;
    const uint32_t tick = ring.Base[slot];
    bool err;
    card[i] = vexal::window_diff(tick, prev, err);
    prev = tick;
  }
  // Normalised by the interval half-way through the window; with that one 0 the previous
  // signature stays. Sums run in index order in a Double; the products and squares of
  // Singles are exact in it.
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

  // Without a spread on either side there is no correlation; it counts as none.
  double r = 0;
  if (self->FSqrtOfCurrSignature > 0 && self->FSqrtOfSignature > 0)
    r = double(ext(self->FProduct) / (n - 1) / self->FSqrtOfSignature / self->FSqrtOfCurrSignature);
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
