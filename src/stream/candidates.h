// What the per-pulse and the block paths of the blade stream share: the time order of two
// ticks, the test of a pulse ring and the hand-over of a revolution-mark candidate to its
// stages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/ticks.h"
#include "vexal/blade_stream.h"

namespace vexal::stream {

// Whether tick a is earlier than tick b.
inline bool before(uint32_t a, uint32_t b) { return vexal::tick_offset(a, b) < 0; }

// Appends a pulse (its channel and marker as head, and its tick) to a ring and keeps its two
// newest pulses in time order; last is the newest tick. True where the pulse took the newest
// one's place. "Earlier" is asked of the new pulse, so that the first pulse after a wrap of the
// tick counter counts as later than the last one before it. The tick is written as a 4-byte
// store of its own: a later walk down the ring reads it back from the store instead of waiting
// for two stores to retire.
inline bool push(TIndex*& to, TIndex* base, TIndex* end, uint32_t& last, uint16_t head, uint32_t tick) {
  auto* w = reinterpret_cast<unsigned char*>(to);
  const bool swap = before(tick, last);
  if (swap) {
    // The newest pulse moves up a slot and the new one takes its place.
    auto* newest = reinterpret_cast<unsigned char*>((to == base ? end : to) - 1);
    std::memcpy(w, newest, 2);
    std::memcpy(w + 2, newest + 2, 4);
    w = newest;
  } else {
    last = tick;
  }
  std::memcpy(w, &head, 2);
  std::memcpy(w + 2, &tick, 4);
  if (++to == end) to = base;
  return swap;
}

// The same for the 6 bytes of a pulse at q.
inline bool push(TIndex*& to, TIndex* base, TIndex* end, uint32_t& last, const unsigned char* q) {
  uint16_t head;
  uint32_t tick;
  std::memcpy(&head, q, 2);
  std::memcpy(&tick, q + 2, 4);
  return push(to, base, end, last, head, tick);
}

// Whether chan is the tacho channel of one of the first count (1 to 5) stages: the first
// stage's by itself, which is all a rig of one stage asks, the next four at once as the lanes
// of one vector.
inline bool tacho_channel(const uint16_t (&tacho)[5], uint32_t count, uint32_t chan) {
  if (tacho[0] == chan) return true;
  if (count <= 1) return false;
#if UINTPTR_MAX <= 0xFFFFFFFFu
  // Without 64-bit registers the lanes' mask would take a shift across two words.
  for (uint32_t i = 1; i < 5; ++i)
    if (i < count && tacho[i] == chan) return true;
  return false;
#endif
  typedef uint16_t Lanes __attribute__((vector_size(8)));
  Lanes four;
  std::memcpy(&four, tacho + 1, 8);
  const Lanes same = four == uint16_t(chan);
  uint64_t hits;
  std::memcpy(&hits, &same, 8);
  const uint64_t lanes = count >= 5 ? ~uint64_t(0) : (uint64_t(1) << (16 * (count - 1))) - 1;
  return (hits & lanes) != 0;
}

// Whether a pulse ring can take a pulse (a next slot inside its size, and its size inside its
// storage), and its end where it can.
inline bool ring_sound(const TBldFIFO& r, TIndex*& end) {
  if (r.InnInd >= r.Size || r.Size > r.Base.size()) return false;
  end = const_cast<TIndex*>(r.Base.data()) + r.Size;
  return true;
}

inline bool ring_sound(const TBldFIFO& r) {
  TIndex* end;
  return ring_sound(r, end);
}

// The pulse as a revolution-mark candidate of every stage among the first count whose tacho
// is on its channel, whatever that stage's number; one stage's failure does not keep the
// pulse from the others, and the first failure passes out after all of them.
void candidates(TBLDStream& self, const TIndex& bd, uint32_t count);

}  // namespace vexal::stream
