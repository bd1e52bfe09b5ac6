// The histogram: limits, classes and their statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "support/recording_sink.h"
#include "vexal/vexal.h"

namespace {

using vexal::test::RecordingSink;
using H = std::unique_ptr<THistogramm>;

TEST(Histogram, CreateOrdersTheLimits) {
  H h(THistogrammCreate(10, 5.0, 0.0));
  EXPECT_EQ(h->Ns, 10);
  EXPECT_EQ(h->Step, 0.5);
  ASSERT_EQ(h->bounds.size(), 11u);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(h->bounds[i], 0.5 * i);
  EXPECT_EQ(h->stick, std::vector<uint32_t>(10, 0));
  EXPECT_EQ(h->stmax, 0u);
  H odd(THistogrammCreate(3, -1.0, 0.5));
  EXPECT_EQ(odd->bounds, (std::vector<double>{-1.0, -0.5, 0.0, 0.5}));
}

TEST(Histogram, CountsInBinsAndSumsEveryValue) {
  RecordingSink sink;
  H h(THistogrammCreate(10, 5.0, 0.0));
  h->Add(0.0);
  h->Add(4.99);
  h->Add(5.0);
  EXPECT_EQ(h->stick[0], 1u);
  EXPECT_EQ(h->stick[9], 1u);
  EXPECT_EQ(h->FCount(), 2u);
  EXPECT_DOUBLE_EQ(h->summaX, 9.99);
  EXPECT_DOUBLE_EQ(h->summaXX, 4.99 * 4.99 + 25.0);
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, u"Overrunning");
  EXPECT_EQ(sink.boxes[0].caption, u"histogramm");
  EXPECT_EQ(sink.boxes[0].flags, vexal::platform::kMbOk);
}

TEST(Histogram, BinOfAValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double s;
    int bin;  // -1: out of range
  } cases[] = {{0.0, 0},  {0.4999, 0},   {0.5, 1},  {1.5, 3},  {2.5, 5},  {4.999999, 9},
               {5.0, -1}, {-0.0001, -1}, {7.0, -1}, {nan, -1}, {inf, -1}, {-inf, -1}};
  for (auto c : cases) {
    RecordingSink sink;
    H h(THistogrammCreate(10, 0.0, 5.0));
    THistogrammAdd(h.get(), c.s);
    if (c.bin < 0) {
      EXPECT_EQ(h->FCount(), 0u) << c.s;
      EXPECT_EQ(sink.boxes.size(), 1u) << c.s;
    } else {
      EXPECT_EQ(h->stick[c.bin], 1u) << c.s;
      EXPECT_TRUE(sink.boxes.empty()) << c.s;
    }
  }
}

TEST(Histogram, EqualLimitsIgnoreEveryValue) {
  RecordingSink sink;
  H h(THistogrammCreate(4, 2.0, 2.0));
  EXPECT_EQ(h->Step, 0.0);
  for (double s : {2.0, 9.0, -1.0}) h->Add(s);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_EQ(h->FCount(), 0u);
  EXPECT_EQ(h->summaX, 0.0);
  EXPECT_EQ(h->summaXX, 0.0);
  EXPECT_EQ(h->readdens(0), 0.0f);
}

TEST(Histogram, BinIndexesWrapOnce) {
  H h(THistogrammCreate(4, 0.0, 4.0));
  const double values[] = {0.5, 1.5, 1.6, 2.5, 2.6, 2.7, 3.5, 3.6, 3.7, 3.8};
  THistogrammAddN(h.get(), values, 10);
  struct Case {
    int32_t i;
    uint32_t count;
  } cases[] = {{0, 1}, {3, 4}, {-1, 4}, {-4, 1}, {4, 1}, {7, 4}, {5, 2}};
  for (auto c : cases) EXPECT_EQ(THistogrammreadonestick(h.get(), c.i), c.count) << c.i;
  for (int32_t i : {-5, 8, -100, 1000}) {
    EXPECT_THROW(h->readonestick(i), vexal::RangeError) << i;
    EXPECT_THROW(h->readdens(i), vexal::RangeError) << i;
  }
  EXPECT_EQ(h->stmax, 4u);
}

TEST(Histogram, DensityMeanAndSpread) {
  H h(THistogrammCreate(5, 0.0, 2.5));
  const double values[] = {0.25, 0.75, 0.8, 2.0};
  h->AddN(values, 4);
  EXPECT_FLOAT_EQ(THistogrammreaddens(h.get(), 1), 2.0f / 4 / 0.5f);
  EXPECT_FLOAT_EQ(h->readdens(-1), 1.0f / 4 / 0.5f);
  EXPECT_EQ(h->readdens(2), 0.0f);
  const double mean = (0.25 + 0.75 + 0.8 + 2.0) / 4;
  EXPECT_EQ(THistogrammreadMV(h.get()), float(mean));
  const double msq = (0.0625 + 0.5625 + 0.64 + 4.0) / 4;
  EXPECT_FLOAT_EQ(THistogrammreadRMSV(h.get()), float(std::sqrt(msq - double(float(mean)) * float(mean))));
  // Out-of-range values count in the sums, not in the count.
  RecordingSink sink;
  h->Add(10.0);
  EXPECT_EQ(h->readMV(), float((mean * 4 + 10.0) / 4));
}

TEST(Histogram, SpreadOfEqualValuesIsZero) {
  // 0.1 rounded to Single is larger than 0.1, so the squared mean exceeds the mean square.
  H h(THistogrammCreate(4, 0.0, 1.0));
  for (int i = 0; i < 3; ++i) h->Add(0.1);
  EXPECT_EQ(h->readRMSV(), 0.0f);
}

TEST(Histogram, ClearKeepsTheEdges) {
  H h(THistogrammCreate(3, 0.0, 3.0));
  const double values[] = {0.5, 0.6, 2.5};
  h->AddN(values, 3);
  EXPECT_EQ(h->stmax, 2u);
  std::vector<double> edges = h->bounds;
  THistogrammClear(h.get());
  EXPECT_EQ(h->bounds, edges);
  EXPECT_EQ(h->stick, std::vector<uint32_t>(3, 0));
  EXPECT_EQ(h->stmax, 0u);
  EXPECT_EQ(h->summaX, 0.0);
  EXPECT_EQ(h->summaXX, 0.0);
  EXPECT_EQ(THistogrammFcount(h.get()), 0u);
}

TEST(Histogram, Failures) {
  EXPECT_THROW(delete THistogrammCreate(0, 0.0, 1.0), vexal::ZeroDivide);
  EXPECT_THROW(delete THistogrammCreate(0, 1.0, 1.0), vexal::InvalidOp);
  EXPECT_THROW(delete THistogrammCreate(-1, 0.0, 1.0), vexal::RangeError);
  // Nothing counted: the reads divide by a zero count.
  H h(THistogrammCreate(2, 0.0, 1.0));
  EXPECT_THROW(h->readMV(), vexal::InvalidOp);
  EXPECT_THROW(h->readRMSV(), vexal::InvalidOp);
  EXPECT_THROW(h->readdens(0), vexal::InvalidOp);
  RecordingSink sink;
  h->Add(3.0);
  EXPECT_THROW(h->readMV(), vexal::ZeroDivide);
  // A bin count past the Cardinal range overflows.
  h->stick[1] = 4294967295u;
  EXPECT_THROW(h->Add(0.75), vexal::IntOverflow);
  h->stick[1] = 0;
  h->stick[0] = 4294967295u;
  h->stick[1] = 1;
  EXPECT_THROW(h->FCount(), vexal::IntOverflow);
}

TEST(Histogram, WideLimitsDoNotOverflow) {
  const double big = std::numeric_limits<double>::max();
  H h(THistogrammCreate(4, -big, big));
  EXPECT_EQ(h->bounds[4], big);
  RecordingSink sink;
  h->Add(0.0);
  EXPECT_EQ(h->stick[2], 1u);
  EXPECT_TRUE(sink.boxes.empty());
  EXPECT_THROW(h->Add(1e200), vexal::Overflow);  // its square does not fit a Double
}

}  // namespace
