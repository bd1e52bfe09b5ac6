// The vectorised marks of a turn against the phase-mark rule applied to each quotient.
#include "stream/turn_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "vexal/vexal.h"

namespace {

namespace vs = vexal::stream;

struct Case {
  const char* name;
  double d;  // the revolution's length in ticks
  std::vector<uint32_t> (*offsets)(uint32_t n, double d, std::mt19937& rng);
};

std::vector<uint32_t> spread(uint32_t n, double d, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> u(
      0, uint32_t(std::min(d * 1.1, 4294960000.0)));  // some beyond the revolution
  std::vector<uint32_t> v(n);
  for (auto& x : v) x = u(rng);
  return v;
}

// 49 * j / (49 * 2^25) with j odd lies half-way between two Singles.
std::vector<uint32_t> ties(uint32_t n, double, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> u(0, (1u << 24) - 1);
  std::vector<uint32_t> v(n);
  for (auto& x : v) x = 49 * (2 * u(rng) + 1);
  return v;
}

TEST(TurnMarks, EveryMarkIsThePhaseMarkOfItsQuotient) {
  const Case cases[] = {
      {"random speeds", 0, spread},
      {"half-way ties", 49.0 * 33554432.0, ties},
      {"the counter's top", 4294967295.0, spread},
  };
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> len(1000, 3e9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Row lengths below, at and past the vector widths, and no multiple of them.
    for (uint32_t blades : {1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 17u, 60u, 255u}) {
      const uint32_t sens = 3;
      const double d = c.d != 0 ? c.d : std::floor(len(rng));
      TTurn t{int32_t(sens), int32_t(blades)};
      std::vector<std::vector<uint32_t>> rows;
      vs::Staging st;
      st.sens = sens;
      st.blades = blades;
      st.start = 1000;  // subtracted from every staged value
      for (uint32_t n = 0; n < sens; ++n) {
        // Sensor 1 saw too few pulses, sensor 2 more than the blades.
        const uint32_t got = n == 1 ? blades / 2 : n == 2 ? blades + 3 : blades;
        rows.push_back(c.offsets(got, d, rng));
        for (auto& x : rows.back()) x += st.start;
        st.row[n] = rows.back().data();
        st.cnt[n] = got;
      }
      vs::place_marks(t, st, d);
      for (uint32_t n = 0; n < sens; ++n) {
        EXPECT_EQ(t.ChIsBad[n] != 0, st.cnt[n] != blades) << blades << " " << n;
        for (uint32_t b = 0; b < blades; ++b) {
          const uint32_t want =
              b < st.cnt[n] ? TPhMrkImplicit(float(double(rows[n][b] - st.start) / d)).value() : 0;
          ASSERT_EQ(t.PhMark[n][b].value(), want) << "blades " << blades << " sensor " << n << " blade " << b;
        }
      }
    }
  }
}

}  // namespace
