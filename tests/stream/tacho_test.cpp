// The tacho detector on an uneven rotor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "core/cpu_variant.h"
#include "platform/fs.h"
#include "stream/tacho_passes.h"
#include "support/recording_sink.h"
#include "support/tacho_reference.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

using vexal::test::RecordingSink;
using vexal::test::TempDir;
using Detector = std::unique_ptr<TTachoDetector>;

// Blade spacing of one revolution of an uneven eight-blade rotor; its cyclic shifts correlate
// with it at most -0.1. Interval 4, the one a window normalises by, is 100.
const std::vector<uint32_t> kSpacing = {115, 120, 115, 95, 100, 120, 100, 120};

// The normalised, centred signature of the spacing as it is seen aligned.
std::vector<float> reference(const std::vector<uint32_t>& spacing) {
  std::vector<float> v;
  double sum = 0;
  for (uint32_t d : spacing) {
    v.push_back(float(d / double(spacing[spacing.size() / 2])));
    sum += v.back();
  }
  for (float& x : v) x = float(x - sum / double(v.size()));
  return v;
}

void write_floats(const std::u16string& path, const std::vector<float>& v) {
  std::vector<uint8_t> bytes(v.size() * 4);
  if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
  ASSERT_TRUE(vexal::platform::write_file(path, bytes));
}

// One pulse: its tick in, the answer out.
bool pulse(TTachoDetector& d, uint32_t tick, double& thresh) {
  TTachoDetectorNewStick(&d, &tick);
  return TTachoDetectorIsTacho(&d, thresh);
}

TEST(TachoDetector, CreateReadsTheSignature) {
  TempDir dir;
  RecordingSink sink;
  const std::vector<float> values = {0.5f, -0.25f, 1.0f, -1.25f, 0.0f, 2.0f, -2.0f};
  struct Case {
    size_t in_file;
    int32_t n;
  } cases[] = {{5, 5}, {3, 5}, {7, 5}, {0, 5}};
  for (auto c : cases) {
    auto path = dir.file("signatureCh" + std::to_string(c.in_file));
    write_floats(path, std::vector<float>(values.begin(), values.begin() + c.in_file));
    Detector d(TTachoDetectorCreate(c.n, path));
    ASSERT_EQ(d->FSampleSignature.size(), size_t(c.n));
    double sum = 0;
    for (size_t i = 0; i < size_t(c.n); ++i) {
      float want = i < c.in_file ? values[i] : 0.0f;
      EXPECT_EQ(d->FSampleSignature[i], want) << c.in_file << " values, #" << i;
      sum += double(want) * want;
    }
    EXPECT_DOUBLE_EQ(d->FSqrtOfSignature, std::sqrt(sum / (c.n - 1))) << c.in_file;
    EXPECT_EQ(d->FN, c.n);
    EXPECT_EQ(d->FThreshold, 0.4);
    EXPECT_EQ(d->FCurrentSignature, std::vector<float>(c.n, 0.0f));
    EXPECT_EQ(d->FCurrentSignatureCard, std::vector<uint32_t>(c.n + 1, 0u));
    EXPECT_EQ(d->TchBuff->Size, uint32_t(c.n + 1));
  }
  EXPECT_TRUE(sink.boxes.empty());
}

TEST(TachoDetector, MissingSignatureFileTellsTheOperatorAndNeverMatches) {
  TempDir dir;
  RecordingSink sink;
  auto path = dir.file("signatureCh3");
  Detector d(TTachoDetectorCreate(60, path));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, u"Don't view " + path);
  EXPECT_EQ(sink.boxes[0].caption, u"signature");
  EXPECT_EQ(sink.boxes[0].flags, vexal::platform::kMbOk);
  EXPECT_EQ(d->FSampleSignature, std::vector<float>(60, 0.0f));
  EXPECT_EQ(d->FSqrtOfSignature, 0.0);
  // Nothing matches, so the threshold only decays: by 15 % over 60 pulses.
  EXPECT_NEAR(d->Falfa, 0.997295, 1e-6);
  double thresh = 0;
  uint32_t tick = 0;
  for (int i = 0; i < 61; ++i) pulse(*d, tick += 100 + (i * 37) % 11, thresh);
  for (int i = 0; i < 60; ++i) EXPECT_FALSE(pulse(*d, tick += 100 + (i * 37) % 11, thresh));
  // 121 products, each rounded by up to half a unit in the last place (2^-55 between 0.25 and
  // 0.5); the 64-bit Windows runtime's pow lands elsewhere within that.
  EXPECT_NEAR(thresh, 0.4 * std::pow(d->Falfa, 121), 121 * 0x1p-55);
  EXPECT_NEAR(std::pow(d->Falfa, 60), 0.85, 1e-12);
}

TEST(TachoDetector, MarksTheAlignedPulseOfEveryRevolution) {
  TempDir dir;
  auto path = dir.file("signatureCh1");
  write_floats(path, reference(kSpacing));
  Detector d(TTachoDetectorCreate(8, path));
  const size_t n = kSpacing.size();
  uint32_t tick = 4294966000u;  // the counter wraps during the run
  double thresh = 0;
  TTachoDetectorNewStick(d.get(), &tick);
  for (size_t j = 1; j <= 6 * n; ++j) {
    tick += kSpacing[(j - 1) % n];
    bool mark = pulse(*d, tick, thresh);
    EXPECT_EQ(thresh, d->FThreshold);
    if (j < n) continue;  // the window is not full yet
    EXPECT_EQ(mark, j % n == 0) << "pulse " << j;
    if (j % n == 0) {
      EXPECT_NEAR(d->FThreshold, d->Falfa, 1e-6);
    }
  }
}

// A step back across the wrap of the tick counter is no interval, as it is anywhere else: a
// train with one gives the answers and thresholds of the same train away from the wrap (in the
// same half of the counter, where the window's first zero ticks stand alike).
TEST(TachoDetector, AStepBackAcrossTheWrapIsAsAnyOther) {
  TempDir dir;
  auto path = dir.file("signatureCh3");
  write_floats(path, reference(kSpacing));
  const size_t n = kSpacing.size();
  std::vector<uint32_t> ticks;
  uint32_t t = 0;
  for (size_t j = 0; j < 6 * n; ++j) ticks.push_back(t += kSpacing[j % n]);
  const size_t back = 3 * n + 2;
  ticks[back] = ticks[back - 1] - 3;
  const auto answers = [&](uint32_t shift) {
    Detector d(TTachoDetectorCreate(int32_t(n), path));
    std::vector<std::pair<bool, double>> out;
    for (uint32_t x : ticks) {
      double th = 0;
      const bool mark = pulse(*d, x + shift, th);
      out.emplace_back(mark, th);
    }
    return out;
  };
  const auto away = answers(3u << 30);
  EXPECT_GE(std::count_if(away.begin(), away.end(), [](const auto& a) { return a.first; }), 3);
  // The pulse before the step back at tick 0 and at tick 1 of the counter.
  for (uint32_t at : {0u, 1u}) EXPECT_EQ(answers(at - ticks[back - 1]), away) << at;
}

// The correlation pass in every processor variant the machine runs leaves the plain variant's
// bits in the detector: its spread, its product and the current signature, on windows of
// every length class (below, at and past four intervals, no multiple of four).
TEST(TachoDetector, EveryVariantCorrelatesAsThePlainOne) {
  namespace cpu = vexal::cpu;
  TempDir dir;
  std::mt19937 rng(23);
  for (int32_t n : {2, 3, 4, 5, 7, 8, 13, 60, 255}) {
    // Values of many magnitudes and intervals of a wide spread, so that the products' sums
    // round, and their order shows.
    std::normal_distribution<float> v(0, 0.2f);
    std::vector<float> sig(static_cast<size_t>(n));
    for (float& x : sig) x = std::ldexp(v(rng), -int(rng() % 24));
    const auto path = dir.file("variants" + std::to_string(n));
    write_floats(path, sig);
    Detector d(TTachoDetectorCreate(n, path));
    uint32_t tick = 0xFFFFFFFFu - 500000u * uint32_t(n);
    for (int i = 0; i < 3 * n + 1; ++i) {
      tick += 1000 + rng() % 1000000;
      TTachoDetectorNewStick(d.get(), &tick);
    }
    const TCCardBuff& ring = *d->TchBuff;
    const uint32_t unit = uint32_t(d->FIntervals[(ring.InnInd + uint32_t(n) / 2 + 1) % ring.Size]);
    ASSERT_GT(unit, 0u);
    vexal::stream::correlate_pass(cpu::Variant::kPlain)(*d, unit);
    const double spread = d->FSqrtOfCurrSignature, product = d->FProduct;
    const std::vector<float> current = d->FCurrentSignature;
    for (int k = 1; k < cpu::kVariants; ++k) {
      if (!cpu::runs(cpu::Variant(k))) continue;
      SCOPED_TRACE(testing::Message() << cpu::name(cpu::Variant(k)) << ", N " << n);
      std::fill(d->FCurrentSignature.begin(), d->FCurrentSignature.end(), 0.0f);
      d->FSqrtOfCurrSignature = d->FProduct = 0;
      vexal::stream::correlate_pass(cpu::Variant(k))(*d, unit);
      EXPECT_EQ(std::memcmp(&d->FSqrtOfCurrSignature, &spread, sizeof spread), 0);
      EXPECT_EQ(std::memcmp(&d->FProduct, &product, sizeof product), 0);
      EXPECT_EQ(std::memcmp(d->FCurrentSignature.data(), current.data(), current.size() * sizeof(float)), 0);
    }
  }
}

// A correlation exactly at the threshold is no mark and leaves the threshold where it was; one
// a little above 1 (here from a reference spread a little short) counts as 1, so the threshold
// after its mark is Falfa and never more.
TEST(TachoDetector, ACorrelationAtTheThresholdIsNoMark) {
  TempDir dir;
  auto path = dir.file("signatureCh4");
  write_floats(path, reference(kSpacing));
  const size_t n = kSpacing.size();
  // Two detectors up to the pulse before the second revolution's aligned one.
  Detector a(TTachoDetectorCreate(int32_t(n), path)), b(TTachoDetectorCreate(int32_t(n), path));
  uint32_t tick = 5000;
  double thresh = 0;
  for (TTachoDetector* d : {a.get(), b.get()}) TTachoDetectorNewStick(d, &tick);
  for (size_t j = 1; j < 2 * n; ++j) {
    tick += kSpacing[(j - 1) % n];
    for (TTachoDetector* d : {a.get(), b.get()}) pulse(*d, tick, thresh);
  }
  tick += kSpacing[n - 1];
  a->FThreshold = 0.5;
  ASSERT_TRUE(pulse(*a, tick, thresh));
  const double r = a->FProduct / (double(n - 1) * a->FSqrtOfSignature * a->FSqrtOfCurrSignature);
  ASSERT_GT(r, 0.99);
  ASSERT_LE(r, 1.0);
  b->FThreshold = r;
  EXPECT_FALSE(pulse(*b, tick, thresh));
  EXPECT_EQ(b->FThreshold, double(static_cast<long double>(r) * b->Falfa));

  // The next revolution's aligned window against a spread short by a part in 10^9.
  for (size_t j = 1; j < n; ++j) pulse(*a, tick += kSpacing[(j - 1) % n], thresh);
  a->FThreshold = 0.5;
  a->FSqrtOfSignature *= 1 - 1e-9;
  EXPECT_TRUE(pulse(*a, tick += kSpacing[n - 1], thresh));
  EXPECT_EQ(a->FThreshold, a->Falfa);
}

// Every answer follows from the correlation the detector leaves in its fields and the
// threshold before the call, on an irregular train with a zero interval and a step back.
TEST(TachoDetector, ThresholdJumpsToEachPeakAndDecays) {
  TempDir dir;
  auto path = dir.file("signatureCh2");
  write_floats(path, reference(kSpacing));
  Detector d(TTachoDetectorCreate(8, path));
  std::vector<uint32_t> ticks;
  uint32_t t = 1000;
  for (int rev = 0; rev < 5; ++rev)
    for (size_t i = 0; i < kSpacing.size(); ++i) ticks.push_back(t += kSpacing[i] + (rev + i) % 3);
  ticks[20] = ticks[19];      // two pulses at one tick
  ticks[30] = ticks[29] - 5;  // a pulse out of order
  int marks = 0;
  for (size_t j = 0; j < ticks.size(); ++j) {
    const double before = d->FThreshold;
    double thresh = 12345;  // ignored on input
    const bool mark = pulse(*d, ticks[j], thresh);
    double r = 0;
    if (d->FSqrtOfCurrSignature > 0 && d->FSqrtOfSignature > 0)
      r = std::min(1.0, d->FProduct / 7 / d->FSqrtOfSignature / d->FSqrtOfCurrSignature);
    if (j >= 8) {
      EXPECT_EQ(mark, r > before) << "pulse " << j;
    }
    EXPECT_DOUBLE_EQ(thresh, std::max(before, r) * d->Falfa) << "pulse " << j;
    EXPECT_EQ(thresh, d->FThreshold);
    marks += mark;
  }
  EXPECT_GE(marks, 2);  // both outcomes were seen
}

TEST(TachoDetector, NoSpreadCorrelatesAsZero) {
  TempDir dir;
  auto path = dir.file("signatureCh4");
  write_floats(path, reference(kSpacing));
  Detector d(TTachoDetectorCreate(8, path));
  double thresh = 0;
  uint32_t tick = 0;
  for (int i = 0; i < 9; ++i) pulse(*d, tick += 250, thresh);  // evenly spaced blades
  EXPECT_EQ(d->FSqrtOfCurrSignature, 0.0);
  const double before = d->FThreshold;
  EXPECT_FALSE(pulse(*d, tick += 250, thresh));
  EXPECT_EQ(thresh, double((long double)before * d->Falfa));
}

TEST(TachoDetector, ZeroNormalisingIntervalKeepsThePreviousSignature) {
  TempDir dir;
  RecordingSink sink;
  Detector d(TTachoDetectorCreate(4, dir.file("none")));
  double thresh = 0;
  // Windows of five ticks; a window normalises by its third interval.
  for (uint32_t t : {0u, 100u, 150u, 270u, 300u}) pulse(*d, t, thresh);
  // Intervals 100, 50, 120, 30 over 120, centred.
  const float want[] = {float(100 / 120.0 - 0.625), float(50 / 120.0 - 0.625), 0.375f, -0.375f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(d->FCurrentSignature[i], want[i], 1e-6) << i;
  pulse(*d, 400, thresh);
  pulse(*d, 400, thresh);
  const std::vector<float> before = d->FCurrentSignature;
  pulse(*d, 500, thresh);  // intervals 30, 100, 0, 100
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(d->FCurrentSignature[i], before[i], 1e-6) << i;
}

TEST(TachoDetector, Failures) {
  TempDir dir;
  RecordingSink sink;
  EXPECT_THROW(delete TTachoDetectorCreate(0, dir.file("none")), vexal::ZeroDivide);
  EXPECT_THROW(delete TTachoDetectorCreate(-3, dir.file("none")), vexal::RangeError);
  // One interval has no spread.
  auto path = dir.file("one");
  write_floats(path, {0.5f});
  EXPECT_THROW(delete TTachoDetectorCreate(1, path), vexal::ZeroDivide);
  Detector d(TTachoDetectorCreate(1, dir.file("none")));
  double thresh;
  uint32_t tick = 5;
  d->NewStick(&tick);
  EXPECT_THROW(d->IsTacho(thresh), vexal::InvalidOp);
  // A corrupt reference: not-a-number fails at once, an infinity when it is correlated,
  // leaving the threshold as it was.
  auto bad = dir.file("bad");
  write_floats(bad, {0.5f, std::numeric_limits<float>::quiet_NaN(), -0.5f});
  EXPECT_THROW(delete TTachoDetectorCreate(3, bad), vexal::InvalidOp);
  write_floats(bad, {std::numeric_limits<float>::infinity(), 0.5f, -0.5f});
  Detector inf(TTachoDetectorCreate(3, bad));
  for (uint32_t t : {0u, 100u, 150u, 270u}) inf->NewStick(&t);
  EXPECT_THROW(inf->IsTacho(thresh), vexal::InvalidOp);
  EXPECT_EQ(inf->FThreshold, 0.4);
}

// The detector against its direct form on random trains: matched (the rotor of the reference,
// with jitter), mismatched (a random reference), trains with steps back and repeated ticks
// (the unit interval 0 keeps the signature), all across the wrap of the tick counter.
TEST(TachoDetector, MarksAsTheDirectForm) {
  TempDir dir;
  std::mt19937 rng(17);
  enum Kind { kMatched, kMismatched, kSteps };
  for (int32_t n : {2, 3, 8, 60, 255})
    for (Kind kind : {kMatched, kMismatched, kSteps}) {
      SCOPED_TRACE(testing::Message() << "N " << n << " kind " << kind);
      std::uniform_int_distribution<uint32_t> gap(7000, 13000);
      std::vector<uint32_t> spacing(static_cast<size_t>(n));
      for (uint32_t& g : spacing) g = gap(rng);
      std::vector<float> sig = reference(spacing);
      if (kind != kMatched) {
        std::normal_distribution<float> v(0, 0.2f);
        for (float& x : sig) x = v(rng);
      }
      const auto path = dir.file("sig" + std::to_string(n) + "_" + std::to_string(kind));
      write_floats(path, sig);
      Detector fast(TTachoDetectorCreate(n, path)), direct(TTachoDetectorCreate(n, path));
      uint32_t tick = 0xFFFFFFFFu - 40 * 10000u;
      int marks = 0;
      const int pulses = 30 * n + 200;
      for (int i = 0; i < pulses; ++i) {
        tick += spacing[size_t(i % n)] + rng() % 5;
        uint32_t t = tick;
        if (kind == kSteps && rng() % 4 == 0) t = rng() % 2 ? tick - 3 : tick - spacing[size_t(i % n)];
        TTachoDetectorNewStick(fast.get(), &t);
        TTachoDetectorNewStick(direct.get(), &t);
        double th_fast = 0, th_direct = 0;
        const bool m = TTachoDetectorIsTacho(fast.get(), th_fast);
        ASSERT_EQ(m, vexal::reference::is_tacho(direct.get(), th_direct)) << "pulse " << i;
        ASSERT_NEAR(th_fast, th_direct, 1e-6 * std::abs(th_direct) + 1e-12) << "pulse " << i;
        marks += m;
      }
      for (int32_t k = 0; k < n; ++k)
        EXPECT_NEAR(fast->FCurrentSignature[size_t(k)], direct->FCurrentSignature[size_t(k)],
                    1e-5 * (1 + std::abs(direct->FCurrentSignature[size_t(k)])));
      if (kind == kMatched) {
        EXPECT_GE(marks, 25);
      }
    }
}

}  // namespace
