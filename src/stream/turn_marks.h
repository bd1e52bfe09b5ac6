// The revolution's pulses turned into phase marks: the walks down the pulse ring, the gathering
// of a span's tick offsets and sensors, and the mark arithmetic over a whole block of offsets
// (written so that the compiler vectorises it).
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexal/core.h"

namespace vexal::stream {

// TIndex::Diff(t, b) <= 0, that is t - b in [-2^24, 0] (no wrap: a tick far ahead of b is
// later), as one subtraction and one unsigned compare against b biased by 2^24 (bias(b)).
inline int64_t bias(uint32_t b) { return int64_t(b) - 16777216; }
inline uint64_t above(uint32_t t, int64_t biased) { return uint64_t(int64_t(t) - biased); }
inline bool not_after(uint32_t t, int64_t biased) { return above(t, biased) <= 16777216u; }

// From chronological position k down, the first position above floor whose pulse satisfies
// stop, else floor. The slots are walked as at most two runs of consecutive slots, without a
// wrap test per step.
template <class Stop>
uint32_t scan_down(const TIndex* base, uint32_t size, uint32_t inn, uint32_t k, uint32_t floor, Stop stop) {
  if (k <= floor) return k;
  const uint32_t slot = uint32_t(uint64_t(k) + inn >= size ? uint64_t(k) + inn - size : uint64_t(k) + inn);
  const uint32_t left = k - floor;
  const uint32_t first = std::min(left, slot + 1);
  for (const TIndex *top = base + slot + 1, *p = top, *end = top - first; p != end;)
    if (stop(*--p)) return k - uint32_t(top - 1 - p);
  for (const TIndex *top = base + size, *p = top, *end = top - (left - first); p != end;)
    if (stop(*--p)) return k - first - uint32_t(top - 1 - p);
  return floor;
}

// Spans of up to this many pulses are gathered on the stack; the stream's rings are this size.
constexpr uint32_t kGatherMax = 1024;

// A span's pulses as tick offsets and sensors, in time order at [first, first + count) of
// arrays of cap entries, and their marks once computed.
struct Gathered {
  uint32_t first = 0, count = 0, cap = 0;
  bool misplaced = false;  // a pulse of a channel without a sensor row of the stage
  uint8_t* sensor = nullptr;
  uint32_t* offset = nullptr;  // ticks after the revolution's start
  uint32_t* mark = nullptr;    // the marks' 3 bytes as a TPhMrk holds them, in the low bytes of a word
};

// Storage for a span of up to N pulses.
template <uint32_t N>
struct GatherStore {
  uint8_t sensor[N];
  uint32_t offset[N];
  uint32_t mark[N];
  Gathered view() { return Gathered{0, 0, N, false, sensor, offset, mark}; }
};

// Storage for a longer span, allocated when one is met.
struct GatherHeap {
  std::vector<uint8_t> sensor;
  std::vector<uint32_t> offset, mark;
  Gathered view(uint32_t n) {
    sensor.resize(n);
    offset.resize(n);
    mark.resize(n);
    return Gathered{0, 0, n, false, sensor.data(), offset.data(), mark.data()};
  }
};

// Walks the ring down from position top to the lowest position above floor and gathers its
// pulses until the first one not later than start, filling g from its end; g holds at least
// as many entries as the ring has slots. place maps a channel to its sensor (255 for none); a
// sensor of sens or above sets misplaced.
void gather_down(const TIndex* base, uint32_t size, uint32_t inn, uint32_t top, uint32_t floor,
                 uint32_t start, const uint8_t* place, uint32_t sens, Gathered& g);

// Appends one pulse after start; g has room for it.
inline void append(Gathered& g, const TIndex& p, uint32_t start, const uint8_t* place, uint32_t sens) {
  const uint8_t s = place[p.Chan];
  const uint32_t j = g.first + g.count++;
  g.sensor[j] = s;
  g.offset[j] = p.Ticks - start;
  g.misplaced |= s >= sens;
}

// The marks of the gathered offsets: float(offset / d), with the quotient rounded to a Double
// first, clamped to [0, 1] and scaled to 24 bits by the phase-mark rule; each stored as the
// word whose first 3 bytes in memory are the TPhMrk.
void compute_marks(Gathered& g, double d);

// The word of a 24-bit mark value.
inline uint32_t mark_bytes(uint32_t v) {
  static_assert(std::endian::native == std::endian::little && sizeof(TPhMrk) == 3);
  return (v >> 8) | (v & 0xFF) << 16;
}
void compute_marks(Gathered& g, double d);

}  // namespace vexal::stream
