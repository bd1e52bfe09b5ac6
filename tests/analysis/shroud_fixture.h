// Puts the library-wide shroud state back to its load-time condition around every test.
#pragma once
#include <gtest/gtest.h>

#include "analysis/shroud_state.h"
#include "vexal/vexal.h"

namespace vexal::test {

inline void reset_shroud() {
  FreeBladesPairs();
  SetBladesPairs(0, 0);
  SetTriadTable(0, nullptr, -1, 1);
  SetTriadTable(0, nullptr, -1, 0);
  SetThresholds(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

inline TBladePairArr grid(int rows, int cols, float v = 0) {
  return TBladePairArr(size_t(rows), std::vector<float>(size_t(cols), v));
}

// Scattered points of the plane k = kr * r + ks * s + k0, no three of them in a line.
inline std::vector<Ttriad> plane_table(float kr, float ks, float k0) {
  const float rs[][2] = {{0, 0},       {5, 0.3f},    {1.1f, 3},    {4, 4.2f},    {2.3f, 1.7f},
                         {3.1f, 2.6f}, {0.4f, 5.5f}, {5.8f, 2.1f}, {1.7f, 0.6f}, {3.6f, 0.9f}};
  std::vector<Ttriad> t;
  for (auto& p : rs) t.push_back({p[0], p[1], kr * p[0] + ks * p[1] + k0});
  return t;
}

inline void set_table(const std::vector<Ttriad>& t, bool is_tt) {
  SetTriadTable(int32_t(t.size()), t.data(), int32_t(t.size()) - 1, is_tt ? 1 : 0);
}

class ShroudTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_shroud(); }
  void TearDown() override { reset_shroud(); }
  static shroud::State& st() { return shroud::state(); }
};

}  // namespace vexal::test
