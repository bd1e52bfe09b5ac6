// Tick arithmetic shared by the exports and the per-pulse loops that cannot afford a call.
#pragma once
#include <cstdint>

namespace vexal {

// a - b over a window of 2^28 ticks (a counter that wrapped in between still gives the
// forward distance); a step backwards sets err and gives 0.
inline uint32_t window_diff(uint32_t a, uint32_t b, bool& err) {
  int64_t d = int64_t(a) - int64_t(b);
  if (d < -268435456) d += 4294967296LL;
  err = d < 0;
  return err ? 0 : uint32_t(d);
}

// The stream's order of ticks: a - b as a signed 32-bit value, so that within 2^31 ticks of
// each other the earlier of two ticks stays earlier across a wrap of the counter.
inline int32_t tick_offset(uint32_t a, uint32_t b) { return int32_t(a - b); }

// The distance from b forward to a by that order; 0 where a is earlier.
inline uint32_t forward_ticks(uint32_t a, uint32_t b) {
  const int32_t d = tick_offset(a, b);
  return d < 0 ? 0 : uint32_t(d);
}

}  // namespace vexal
