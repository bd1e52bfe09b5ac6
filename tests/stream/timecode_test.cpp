// The time-code automata fed pulse trains.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vexal/errors.h"
#include "vexal/timecode.h"

namespace {

// Feeds pulses at the given spacings (ticks) after a start tick.
struct Feeder {
  TUnTimeAutomat& a;
  uint32_t t;
  void gap(uint32_t ticks) {
    t += ticks;
    a.NewStick(t);
  }
};

constexpr uint32_t k80 = 3200, k920 = 36800, k1000 = 40000;

// Brings a new SEV automaton to WaitStart: the first pulse is a misfit, five more are skipped.
void sev_settle(Feeder& f) {
  f.gap(1);
  for (int i = 0; i < 5; ++i) f.gap(k1000);
  ASSERT_EQ(f.a.FState, WaitStart);
}

void sev_code(Feeder& f, uint32_t bits) {
  f.gap(k80);
  f.gap(k920);
  for (int k = 31; k >= 0; --k) {
    if (bits >> k & 1) {
      f.gap(k80);
      f.gap(k920);
    } else {
      f.gap(k1000);
    }
  }
}

TEST(TimeCode, CreateDefaults) {
  std::unique_ptr<TUnTimeAutomat> a(TUnTimeAutomatCreate());
  EXPECT_DOUBLE_EQ(a->tau, 0.025);
  EXPECT_EQ(a->FState, WaitStart);
  EXPECT_EQ(a->FTypeOfTime, SEV);
  EXPECT_EQ(a->Fsecond, 0u);
  EXPECT_EQ(a->Fbitseq[100], 0);
}

TEST(TimeCode, Bits2Digits) {
  EXPECT_EQ(bits2digits(1), 80000000u);
  EXPECT_EQ(bits2digits(16), 8000000u);
  EXPECT_EQ(bits2digits(2576980377u), 99999999u);
  EXPECT_EQ(bits2digits(0), 0u);
}

TEST(TimeCode, SevSpacingClassesAtTheirBoundaries) {
  struct Case {
    uint32_t ticks;
    TAutomState after;
  } cases[] = {
      {3110, WaitAfterBit},    // 77.75 us: the lower boundary is already the 80 us class
      {3109, WaitAfterNoise},  // just below it
      {3290, WaitAfterNoise},  // 82.25 us: the class above 80 us
      {40000, WaitStart},      // a plain train pulse
  };
  for (auto c : cases) {
    TUnTimeAutomat a;
    Feeder f{a, 1000};
    sev_settle(f);
    f.gap(c.ticks);
    EXPECT_EQ(a.FState, c.after) << c.ticks;
  }
}

TEST(TimeCode, SevCodeSetsSecondsAndMilliseconds) {
  TUnTimeAutomat a;
  Feeder f{a, 4294960000u};  // across the counter wrap
  sev_settle(f);
  // Digits 1,2,3,4,5,6,7,8 sent least significant digit first, each least significant bit first.
  uint32_t bits = 0;
  for (int digit : {8, 7, 6, 5, 4, 3, 2, 1})
    for (int b = 0; b < 4; ++b) bits = bits << 1 | ((digit >> b) & 1);
  sev_code(f, bits);
  EXPECT_EQ(a.Fsecond, bits2digits(bits));
  EXPECT_EQ(a.Fsecond, 12345678u);
  EXPECT_EQ(a.ms, 32u);
  // Then the time runs on: one millisecond per train pulse.
  while (a.ms != 999) f.gap(k1000);
  if (a.FState == WaitAfterNoise) FAIL();
  f.gap(k1000);
  EXPECT_EQ(a.ms, 0u);
  EXPECT_EQ(a.Fsecond, 12345679u);
}

TEST(TimeCode, SevMisfitInsideACodeSkipsTwoHundredIntervals) {
  TUnTimeAutomat a;
  Feeder f{a, 0};
  sev_settle(f);
  f.gap(k80);
  f.gap(k920);
  EXPECT_EQ(a.FState, WaitCode);
  f.gap(20000);  // fits no class
  EXPECT_EQ(a.FState, WaitAfterNoise);
  EXPECT_EQ(a.noise(), 200u);
  for (int i = 0; i < 199; ++i) f.gap(k1000);
  EXPECT_EQ(a.FState, WaitAfterNoise);
  f.gap(k1000);
  EXPECT_EQ(a.FState, WaitStart);
}

TEST(TimeCode, SevAllZeroCodeEndsInWaitStart) {
  TUnTimeAutomat a;
  Feeder f{a, 0};
  sev_settle(f);
  a.Fsecond = 77;
  sev_code(f, 0);
  EXPECT_EQ(a.Fsecond, 0u);
  EXPECT_EQ(a.FState, WaitStart);
  EXPECT_EQ(a.FNwhite, 32u);
  EXPECT_EQ(a.ms, 32u);
}

// IRIG-B: elements of 10 ms; the falling edge comes 2 ms (0), 5 ms (1) or 8 ms (marker) in.
struct Irig {
  TUnTimeAutomat& a;
  uint32_t start;
  void element(int sym) {
    uint32_t fall = sym == 888 ? 320000 : sym == 1 ? 200000 : 80000;
    a.NewStick(start + fall);
    start += 400000;
  }
  static std::vector<int> frame(uint32_t year, uint32_t day, uint32_t sbs) {
    std::vector<int> e(100, 0);
    for (int k = 0; k < 100; k += 10) e[k == 0 ? 0 : k - 1] = 888;
    e[99] = 888;
    uint32_t d = day, y = year - 2000;
    int dpos[] = {30, 31, 32, 33, 35, 36, 37, 38, 40, 41};
    uint32_t dval[] = {d % 10, d / 10 % 10, d / 100};
    for (int i = 0; i < 10; ++i) {
      uint32_t digit = dval[i < 4 ? 0 : i < 8 ? 1 : 2];
      e[dpos[i]] = (digit >> (i < 8 ? i % 4 : i - 8)) & 1;
    }
    int ypos[] = {50, 51, 52, 53, 55, 56, 57, 58};
    for (int i = 0; i < 8; ++i) e[ypos[i]] = (((i < 4 ? y % 10 : y / 10 % 10)) >> (i % 4)) & 1;
    for (int i = 0; i <= 8; ++i) e[80 + i] = (sbs >> i) & 1;
    for (int i = 9; i <= 16; ++i) e[81 + i] = (sbs >> i) & 1;
    return e;
  }
};

TEST(TimeCode, IrigSymbolClassification) {
  struct Case {
    int64_t offset;  // pulse relative to the prediction
    int32_t symbol;
    int32_t flag;
  } cases[] = {// Each class's window, its edges inside and the tick beyond them outside.
               {-240000, 0, 0},   {-241000, 0, 0},   {-239000, 0, 0}, {-241001, -1, 90},
               {-238999, -1, 90}, {-119500, 1, 0},   {-121000, 1, 0}, {-119000, 1, 0},
               {-121001, -1, 90}, {-118999, -1, 90}, {0, 888, 0},     {1000, 888, 0},
               {-1000, 888, 0},   {1001, -1, 90},    {-1001, -1, 90}, {2000, -1, 90}};
  for (auto c : cases) {
    TUnTimeAutomat a;
    a.FTypeOfTime = IRIG;
    a.NewStick(uint32_t(400000 + c.offset));
    EXPECT_EQ(a.FFlag_IRIG, c.flag) << c.offset;
    if (c.symbol >= 0) {
      EXPECT_EQ(a.Fbitseq[100], c.symbol) << c.offset;
    }
    EXPECT_EQ(a.ms, 10u);
  }
}

// A marker off its prediction moves the clock by half the deviation: the next element is
// judged from there, here a zero at the far edge of its window (from the whole deviation it
// would fall outside).
TEST(TimeCode, IrigClockFollowsAMarkerByHalfItsDeviation) {
  for (int64_t late : {800, -800}) {
    TUnTimeAutomat a;
    a.FTypeOfTime = IRIG;
    a.NewStick(uint32_t(400000 + late));
    ASSERT_EQ(a.Fbitseq[100], 888);
    const int64_t clock = 800000 + late / 2, edge = late > 0 ? -241000 : -239000;
    a.NewStick(uint32_t(clock + edge));
    EXPECT_EQ(a.Fbitseq[100], 0) << late;
    EXPECT_EQ(a.FFlag_IRIG, 0) << late;
  }
}

TEST(TimeCode, IrigFrameDecodesDayYearAndSecondsAfterResync) {
  TUnTimeAutomat a;
  a.FTypeOfTime = IRIG;
  Irig g{a, 4000000000u};  // the stream crosses the counter wrap
  auto fr = Irig::frame(2020, 100, 3600);
  g.element(888);  // first pulse: loss of synchronisation, 90 symbols needed
  EXPECT_EQ(a.FFlag_IRIG, 90);
  for (int k = 1; k < 100; ++k) g.element(fr[k]);
  for (int k = 0; k < 100; ++k) g.element(fr[k]);
  g.element(888);  // reference marker of the next frame completes it
  EXPECT_EQ(a.Fyear, 2020u);
  EXPECT_EQ(a.Fday, 100u);
  EXPECT_EQ(a.Fsecond, 3795555600u);
  EXPECT_EQ(a.ms, 0u);
}

// Two markers end a frame only after a data element of zero: a one there is no frame end.
TEST(TimeCode, IrigFrameEndNeedsAZeroBeforeTheMarkers) {
  for (int before : {0, 1}) {
    TUnTimeAutomat a;
    a.FTypeOfTime = IRIG;
    Irig g{a, 0};
    auto fr = Irig::frame(2020, 100, 3600);
    fr[98] = before;
    g.element(888);
    for (int k = 1; k < 100; ++k) g.element(fr[k]);
    for (int k = 0; k < 100; ++k) g.element(fr[k]);
    g.element(888);
    EXPECT_EQ(a.Fyear, before == 0 ? 2020u : 0u) << before;
  }
}

TEST(TimeCode, IrigYearOutsideRangeLeavesTimeRunning) {
  for (uint32_t year : {2009u, 2051u}) {
    TUnTimeAutomat a;
    a.FTypeOfTime = IRIG;
    Irig g{a, 0};
    auto fr = Irig::frame(year, 100, 3600);
    g.element(888);
    for (int k = 1; k < 100; ++k) g.element(fr[k]);
    g.element(888);
    EXPECT_EQ(a.Fyear, year);
    EXPECT_EQ(a.Fsecond, 1u);  // 101 elements of 10 ms
    EXPECT_EQ(a.ms, 10u);
  }
}

TEST(TimeCode, IrigLossOfSyncNeedsNinetySymbols) {
  TUnTimeAutomat a;
  a.FTypeOfTime = IRIG;
  Irig g{a, 0};
  auto fr = Irig::frame(2020, 100, 3600);
  g.element(888);
  for (int k = 1; k < 60; ++k) g.element(fr[k]);
  uint32_t stray = g.start + 100000;
  a.NewStick(stray);  // a stray pulse: synchronisation lost
  EXPECT_EQ(a.FFlag_IRIG, 90);
  // The next edges line up with the new prediction. The end of this frame comes only 81
  // symbols later: it is not decoded.
  g.start = stray + 80000;
  for (int k = 20; k < 100; ++k) g.element(fr[k]);
  g.element(888);
  EXPECT_EQ(a.FFlag_IRIG, 9);
  EXPECT_EQ(a.Fyear, 0u);
  // The following frame is.
  for (int k = 1; k < 100; ++k) g.element(fr[k]);
  g.element(888);
  EXPECT_EQ(a.FFlag_IRIG, 0);
  EXPECT_EQ(a.Fyear, 2020u);
  EXPECT_EQ(a.Fsecond, 3795555600u);
}

TEST(TimeCode, IrigDateErrors) {
  // Day 366 of a common year, and a date beyond 32 bits of seconds.
  struct Case {
    uint32_t year, day;
    bool convert;
  } cases[] = {{2021, 366, true}, {2040, 1, false}};
  for (auto c : cases) {
    TUnTimeAutomat a;
    a.FTypeOfTime = IRIG;
    Irig g{a, 0};
    auto fr = Irig::frame(c.year, c.day, 0);
    g.element(888);
    for (int k = 1; k < 100; ++k) g.element(fr[k]);
    if (c.convert)
      EXPECT_THROW(g.element(888), vexal::ConvertError);
    else
      EXPECT_THROW(g.element(888), vexal::RangeError);
  }
}

TEST(TimeCode, SecondCounterOverflowRaises) {
  TUnTimeAutomat a;
  a.Fsecond = 4294967295u;
  a.ms = 999;
  Feeder f{a, 0};
  a.FLastIndex = 0;
  EXPECT_THROW(f.gap(k1000), vexal::IntOverflow);
}

}  // namespace
