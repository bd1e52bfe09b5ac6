// The revolution's pulses turned into phase marks: the walks down the pulse ring, the staging
// of a span's tick offsets by sensor and blade, and the mark arithmetic over a whole block of
// offsets (written so that the compiler vectorises it).
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "core/cpu_variant.h"
#include "core/ticks.h"
#include "vexal/core.h"
#include "vexal/turn.h"

namespace vexal::stream {

// The order of the ticks around a revolution: each tick by its signed 32-bit difference to the
// revolution's closing mark t3, as an unsigned rank from t3 - 2^31 on. The pulses of the two
// revolutions about it and both marks keep their order whatever wraps of the counter lie
// between them, for revolutions shorter than 2^31 ticks.
struct Order {
  static constexpr uint32_t kHalf = 0x80000000u;  // the rank of t3
  uint32_t low;                                   // the tick of rank 0
  explicit Order(uint32_t t3) : low(t3 - kHalf) {}
  uint32_t rank(uint32_t t) const { return t - low; }
  bool not_after(uint32_t t, uint32_t b) const { return rank(t) <= rank(b); }
};

// From chronological position k down, the first position above floor whose pulse satisfies
// stop, else floor. The slots are walked as at most two runs of consecutive slots, without a
// wrap test per step.
template <class Stop>
uint32_t scan_down(const TIndex* base, uint32_t size, uint32_t inn, uint32_t k, uint32_t floor, Stop stop) {
  if (k <= floor) return k;
  const uint32_t slot = vexal::detail::ring_slot(k, inn, size);
  const uint32_t left = k - floor;
  const uint32_t first = std::min(left, slot + 1);
#pragma GCC unroll 4
  for (const TIndex *top = base + slot + 1, *p = top, *end = top - first; p != end;)
    if (stop(*--p)) return k - uint32_t(top - 1 - p);
#pragma GCC unroll 4
  for (const TIndex *top = base + size, *p = top, *end = top - (left - first); p != end;)
    if (stop(*--p)) return k - first - uint32_t(top - 1 - p);
  return floor;
}

// The walk down from the newest pulse to the end of the revolution between the marks t2 and
// t3: k2, the first position above floor whose pulse is not later than t3. The revolution
// takes pulses only when the walk finds it and every pulse it stepped over is later than t2
// as well; otherwise the walk for t2 stops above k2 and leaves the revolution empty, so this
// walk stops at the first pulse not later than either mark: one compare of its rank.
struct Top {
  uint32_t k2;
  bool span;  // k2 was found with every pulse above it later than t2
};

inline Top find_top(const TIndex* base, uint32_t size, uint32_t inn, uint32_t floor, uint32_t t2,
                    uint32_t t3) {
  const Order ord(t3);
  const uint32_t low = ord.low, width = std::max(ord.rank(t2), Order::kHalf);
  const uint32_t k =
      scan_down(base, size, inn, size - 1, floor, [=](const TIndex& p) { return p.Ticks - low <= width; });
  // Positions at floor and below are never looked at: there the walk found nothing.
  if (k <= floor) return {k, false};
  return {k, ord.not_after(base[vexal::detail::ring_slot(k, inn, size)].Ticks, t3)};
}

// Where a turn's marks are assembled before any of the turn is written: per sensor row the
// tick offsets of its first `blades` pulses in time order, and one row more for pulses of a
// channel that has no sensor of the stage.
struct Staging {
  static constexpr uint32_t kRows = 33;  // sensors of a stage, and the row of no sensor
  uint32_t sens = 0, blades = 0;
  uint32_t* rows = nullptr;  // room for rows_needed() offsets
  // Set for rows 0 to sens by whoever stages; the rest are never read. A row of count 0 is
  // not read either.
  uint32_t* row[kRows];  // where each row's offsets start
  uint32_t cnt[kRows];   // pulses per row, also those beyond the row's blades
  uint32_t start = 0;    // subtracted from the staged values to give the offsets
  uint8_t place[256];    // row of each channel

  size_t rows_needed() const { return size_t(sens + 1) * blades + 1; }

  // The place of every channel: its sensor number where that is a sensor of the stage.
  template <class Sensor>
  void route(Sensor sensor) {
    std::fill(std::begin(place), std::end(place), uint8_t(sens));
    for (uint32_t c = 0; c < 32; ++c) place[c] = uint8_t(std::min<uint32_t>(sensor(c), sens));
  }
  void clear_counts() { std::fill(std::begin(cnt), std::end(cnt), 0u); }
  uint32_t misplaced() const { return cnt[sens]; }
  uint32_t filled(uint32_t n) const { return std::min(cnt[n], blades); }
};

// Stages the count pulses from slot from on, round the ring at most once, that admit lets
// through; each is later than start. The rows lie one after another, `blades` apart.
template <class Admit>
void stage_span(const TIndex* base, uint32_t size, uint32_t from, uint32_t count, uint32_t start, Staging& st,
                Admit admit) {
  uint32_t** const row = st.row;
  for (uint32_t n = 0; n <= st.sens; ++n) row[n] = st.rows + size_t(n) * st.blades;
  const uint32_t blades = st.blades;
  uint32_t cnt[Staging::kRows] = {};
  auto run = [&](const TIndex* p, const TIndex* end) {
    for (; p != end; ++p) {
      if (!admit(*p)) continue;
      const uint32_t n = st.place[p->Chan];
      const uint32_t c = cnt[n];
      cnt[n] = c + 1;
      if (c < blades) row[n][c] = p->Ticks - start;
    }
  };
  const uint32_t first = std::min(count, size - from);
  run(base + from, base + from + first);
  run(base, base + (count - first));
  std::copy(std::begin(cnt), std::end(cnt), st.cnt);
}

// Whether every staged value of the sensors' rows (the first `blades` of each) is later than
// start in the order ord.
bool all_later(const Staging& st, Order ord);

// The turn's bad flags and marks from the staged offsets (the staged values less start): the
// b-th pulse of a sensor is blade b, marks no pulse reached are 0, and a sensor is bad unless
// it had `blades` pulses. A mark is float(offset / d), the quotient rounded to a Double first,
// clamped to [0, 1] and scaled to 24 bits by the phase-mark rule.
void place_marks(TTurn& t, const Staging& st, double d);

// Whether v - low <= width for some of the n values at v.
bool any_within(const uint32_t* v, uint32_t n, uint32_t low, uint32_t width);

// The same for the values of the rows at words: row r takes the words from r << shift on, its
// count of values first.
bool any_in_rows(const uint32_t* words, uint32_t rows, uint32_t shift, uint32_t low, uint32_t width);

// The four passes above in each processor variant; every variant gives the same bits.
struct MarkPasses {
  void (*place)(TTurn&, const Staging&, double);
  bool (*all_later)(const Staging&, Order);
  bool (*any_within)(const uint32_t*, uint32_t, uint32_t, uint32_t);
  bool (*any_in_rows)(const uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t);
};
const MarkPasses& mark_passes(cpu::Variant v);

}  // namespace vexal::stream
