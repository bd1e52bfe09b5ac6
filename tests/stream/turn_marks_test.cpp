// The vectorised passes of a turn's marks in every processor variant the machine runs: the
// marks against the phase-mark rule applied to each quotient, the window checks against a
// plain loop over the values.
#include "stream/turn_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "vexal/vexal.h"

namespace {

namespace vs = vexal::stream;
namespace cpu = vexal::cpu;

// The variants this machine runs; the plain one always.
std::vector<cpu::Variant> variants() {
  std::vector<cpu::Variant> v;
  for (int i = 0; i < cpu::kVariants; ++i)
    if (cpu::runs(cpu::Variant(i))) v.push_back(cpu::Variant(i));
  return v;
}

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
      for (cpu::Variant v : variants()) {
        TTurn t{int32_t(sens), int32_t(blades)};
        vs::mark_passes(v).place(t, st, d);
        for (uint32_t n = 0; n < sens; ++n) {
          EXPECT_EQ(t.ChIsBad[n] != 0, st.cnt[n] != blades) << blades << " " << n;
          for (uint32_t b = 0; b < blades; ++b) {
            const uint32_t want =
                b < st.cnt[n] ? TPhMrkImplicit(float(double(rows[n][b] - st.start) / d)).value() : 0;
            ASSERT_EQ(t.PhMark[n][b].value(), want)
                << cpu::name(v) << ": blades " << blades << " sensor " << n << " blade " << b;
          }
        }
      }
    }
  }
}

// Whether some value lies in the window from low up to low + width, counted round the counter,
// asked of a row, of rows in a record's layout and of a staging's sensors: each variant gives the
// loop's answer, on windows that end just at, before and after a value.
TEST(TurnMarks, WindowChecksAsALoopOverTheValues) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<uint32_t> any;
  const auto loop = [](const uint32_t* v, uint32_t n, uint32_t low, uint32_t width) {
    for (uint32_t i = 0; i < n; ++i)
      if (v[i] - low <= width) return true;
    return false;
  };
  for (int round = 0; round < 400; ++round) {
    // Rows of 0 to 11 values: the few of a short row, whole vectors and overlapping tails.
    const uint32_t rows = 1 + any(rng) % 5, shift = 4;
    std::vector<uint32_t> words(size_t(rows) << shift);
    vs::Staging st;
    st.sens = rows;
    st.blades = 1 + any(rng) % 11;
    for (uint32_t r = 0; r < rows; ++r) {
      uint32_t* row = words.data() + (size_t(r) << shift);
      row[0] = any(rng) % 12;
      for (uint32_t i = 1; i <= row[0]; ++i) row[i] = any(rng);
      st.row[r] = row + 1;
      st.cnt[r] = row[0];
    }
    // A window whose top or bottom is one of the values, or one off it, or anywhere.
    const uint32_t* some = words.data() + 1;
    const uint32_t pick = some[any(rng) % 11];
    uint32_t low = any(rng), width = any(rng) >> (any(rng) % 32);
    switch (round % 5) {
      case 0:
        low = pick - width;
        break;
      case 1:
        low = pick - width - 1;
        break;
      case 2:
        low = pick;
        break;
      case 3:
        low = pick + 1;
        break;
    }
    bool in_rows = false;
    for (uint32_t r = 0; r < rows; ++r) in_rows |= loop(st.row[r], st.cnt[r], low, width);
    // A staging's start t2 at, just before or just after a value, and the revolution's end t3
    // after it: later than t2 is outside [t3 - 2^31, t2].
    st.start = pick + round % 3 - 1;
    const vs::Order ord(st.start + any(rng) % 5000000);
    bool later = true;
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t i = 0; i < st.filled(r); ++i) later &= st.row[r][i] - ord.low > st.start - ord.low;
    for (cpu::Variant v : variants()) {
      const vs::MarkPasses& p = vs::mark_passes(v);
      SCOPED_TRACE(testing::Message() << cpu::name(v) << ", round " << round);
      ASSERT_EQ(p.any_within(st.row[0], st.cnt[0], low, width), loop(st.row[0], st.cnt[0], low, width));
      ASSERT_EQ(p.any_in_rows(words.data(), rows, shift, low, width), in_rows);
      ASSERT_EQ(p.all_later(st, ord), later);
    }
  }
}

}  // namespace
