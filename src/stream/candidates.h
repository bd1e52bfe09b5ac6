// What the per-pulse and the block paths of the blade stream share: the time order of two
// ticks, the test of a pulse ring and the hand-over of a revolution-mark candidate to its
// stages.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexal/blade_stream.h"

namespace vexal::stream {

// TIndex::Diff(a, b) < 0, that is a - b in [-2^24, -1] (no wrap: a tick far ahead of b is
// later), as one unsigned compare of the shifted difference instead of the wrap select; on
// 32-bit processors as two 32-bit compares.
inline bool before(uint32_t a, uint32_t b) {
#if UINTPTR_MAX > 0xFFFFFFFFu
  return uint64_t(int64_t(a) - int64_t(b) + 16777216) < 16777216u;
#else
  return a < b && b - a <= 16777216u;
#endif
}

// Whether a pulse ring can take a pulse: a next slot inside its size, and its size inside its
// storage (compared in bytes, which saves a division by the record's size).
inline bool ring_sound(const TBldFIFO& r) {
  return r.InnInd < r.Size && size_t(r.Size) * sizeof(TIndex) <= r.Base.size() * sizeof(TIndex);
}

// The pulse as a revolution-mark candidate of every stage among the first count whose tacho
// is on its channel, whatever that stage's number; one stage's failure does not keep the
// pulse from the others, and the first failure passes out after all of them.
void candidates(TBLDStream& self, const TIndex& bd, uint32_t count);

}  // namespace vexal::stream
