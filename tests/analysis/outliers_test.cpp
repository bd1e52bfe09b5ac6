// Outlier and burst rejection against cases worked by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "vexal/vexal.h"

namespace {

using Series = std::vector<float>;

TEST(RejectOutlyingData, BridgesBurstsNoLongerThanTheWindow) {
  struct Case {
    const char* what;
    uint16_t width;
    double low, threshold;
    Series in, want;
    int32_t status;
  } cases[] = {
      {"burst of two, W = 2", 2, 0, 1, {0, 0, 9, 9, 0, 0}, {0, 0, 0, 0, 0, 0}, 0},
      {"burst of three survives W = 2", 2, 0, 1, {0, 0, 9, 9, 9, 0, 0}, {0, 0, 9, 9, 9, 0, 0}, 0},
      {"width 0 has no interior", 0, 0, 1, {0, 9, 0, 9, 0}, {0, 9, 0, 9, 0}, 0},
      {"bit 15 is the switch, not the width", 0x8002, 0, 1, {0, 0, 9, 9, 0, 0}, {0, 0, 0, 0, 0, 0}, 0},
      {"head pairs start at sample 0", 2, 0, 1, {0, 9, 0, 0}, {0, 0, 0, 0}, 0},
      {"tail pairs end at the last sample", 2, 0, 1, {7, 7, 0, 9, 0}, {7, 7, 0, 0, 0}, 0},
      {"ends that disagree bridge nothing", 2, 0, 1, {0, 9, 9, 5}, {0, 9, 9, 5}, 0},
      {"midpoint of the ends", 1, 0, 1, {2, 8, 3}, {2, 2.5f, 3}, 0},
      {"low >= threshold still filters", 2, 2, 1, {0, 0, 9, 9, 0, 0}, {0, 0, 0, 0, 0, 0}, -1},
      {"low = threshold is inconsistent too", 2, 1, 1, {0, 0, 9, 9, 0, 0}, {0, 0, 0, 0, 0, 0}, -1},
      {"a sample exactly t from the midpoint stays", 1, 0, 1, {0, 1, 0}, {0, 1, 0}, 0},
      {"one sample", 2, 0, 1, {5}, {5}, 0},
  };
  for (auto& k : cases) {
    Series d = k.in;
    EXPECT_EQ(RejectOutlyingData(d.data(), uint32_t(d.size()), k.width, k.low, k.threshold), k.status)
        << k.what;
    EXPECT_EQ(d, k.want) << k.what;
  }
}

TEST(RejectOutlyingData, LaterPairsSeeEarlierCorrections) {
  // The head pair (0, 2) flattens sample 1 to 0.25 first; on the original values the pair (1, 3)
  // would then have agreed and pulled sample 2 up to 9.25.
  Series d = {0, 9, 0.5f, 9.5f, 9.5f};
  RejectOutlyingData(d.data(), 5, 1, 0, 1);
  EXPECT_EQ(d, (Series{0, 0.25f, 0.5f, 9.5f, 9.5f}));
}

struct Zones {
  TZone* list = nullptr;
  int32_t count = 0;
  ~Zones() { vexal::ReleaseZones(list); }
  std::vector<std::pair<int32_t, int32_t>> get() const {
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int32_t i = 0; i < count; ++i) v.emplace_back(list[i].LoIndex, list[i].HiIndex);
    return v;
  }
};

TEST(RejectOutlyingDataExt, FlattensSpikesAndCutsZonesAtSteps) {
  using ZoneList = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* what;
    double low, high;
    Series in, want;
    ZoneList zones;
    int32_t status;
  } cases[] = {
      {"spike", 1, 5, {0, 10, 0}, {0, 0, 0}, {{0, 2}}, 0},
      {"step", 1, 5, {0, 10, 10}, {0, 10, 10}, {{0, 0}, {1, 2}}, 0},
      {"two steps and a spike",
       1,
       5,
       {0, 0, 10, 10, 30, 10, 20, 20},
       {0, 0, 10, 10, 10, 10, 20, 20},
       {{0, 1}, {2, 5}, {6, 7}},
       0},
      {"spike between two samples that differ by low", 1, 5, {0, 10, 1}, {0, 0.5f, 1}, {{0, 2}}, 0},
      // A jump of exactly high is a spike or a step.
      {"spike exactly at high", 1, 5, {0, 5, 0}, {0, 0, 0}, {{0, 2}}, 0},
      {"step exactly at high", 1, 5, {0, 5, 5}, {0, 5, 5}, {{0, 0}, {1, 2}}, 0},
      {"low >= high", 5, 5, {0, 10, 0, 10}, {0, 10, 0, 10}, {{0, 3}}, -1},
      {"two samples", 1, 5, {0, 10}, {0, 10}, {{0, 1}}, 0},
  };
  for (auto& k : cases) {
    Series d = k.in;
    Zones z;
    EXPECT_EQ(RejectOutlyingDataExt(d.data(), uint32_t(d.size()), 0xFFFF, k.low, k.high, z.list, z.count),
              k.status)
        << k.what;
    EXPECT_EQ(d, k.want) << k.what;
    EXPECT_EQ(z.get(), k.zones) << k.what;
  }
}

TEST(RejectOutlyingDataExt, ZoneListOwnership) {
  Series d = {0, 10, 10};
  {
    // A count of 0 releases the list passed in (the leak checker holds the proof) and starts anew.
    Zones z;
    z.list = static_cast<TZone*>(std::malloc(5 * sizeof(TZone)));
    RejectOutlyingDataExt(d.data(), 3, 0, 1, 5, z.list, z.count);
    EXPECT_EQ(z.get(), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 2}}));
  }
  {
    // Zones already there stay; this call's zones follow them.
    Zones z;
    z.list = static_cast<TZone*>(std::malloc(3 * sizeof(TZone)));
    for (int i = 0; i < 3; ++i) z.list[i] = TZone{10 * i, 10 * i + 9};
    z.count = 3;
    RejectOutlyingDataExt(d.data(), 3, 0, 1, 5, z.list, z.count);
    EXPECT_EQ(z.get(),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 9}, {10, 19}, {20, 29}, {0, 0}, {1, 2}}));
  }
  {
    // An empty series touches nothing.
    Zones z;
    TZone keep[1] = {{4, 4}};
    TZone* p = keep;
    int32_t count = 0;
    EXPECT_EQ(RejectOutlyingDataExt(d.data(), 0, 0, 1, 5, p, count), 0);
    EXPECT_EQ(p, keep);
    EXPECT_EQ(count, 0);
  }
}

TEST(RejectOutlyingDataExt, AZoneBeyondIndex100IsARangeError) {
  // Levels 0, 10, 20, ... two samples each: a step between every two levels.
  auto levels = [](int n) {
    Series d;
    for (int i = 0; i < n; ++i) d.insert(d.end(), {10.0f * i, 10.0f * i});
    return d;
  };
  Series d = levels(101);
  Zones ok;
  RejectOutlyingDataExt(d.data(), uint32_t(d.size()), 0, 1, 5, ok.list, ok.count);
  ASSERT_EQ(ok.count, 101);
  EXPECT_EQ(ok.list[100].LoIndex, 200);
  EXPECT_EQ(ok.list[100].HiIndex, 201);

  d = levels(102);
  Zones over;
  EXPECT_THROW(RejectOutlyingDataExt(d.data(), uint32_t(d.size()), 0, 1, 5, over.list, over.count),
               vexal::RangeError);
  EXPECT_EQ(over.count, 102);  // grown, not written
  EXPECT_EQ(over.list[100].HiIndex, 201);
}

}  // namespace
