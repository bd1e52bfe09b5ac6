// What a host keeps of every turn the blade stream hands it, and the two ways it feeds the
// stream (a pulse per call, or blocks): the public headers alone, for hosts of the shared library.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "vexal/vexal.h"

namespace vexal::test {

struct LoggedTurn {
  int32_t stage;
  uint32_t number;
  double duration, komega;
  std::vector<uint8_t> bad;
  std::vector<std::vector<uint32_t>> marks;
  // Equal to the bit, the Doubles too.
  bool operator==(const LoggedTurn& o) const {
    return stage == o.stage && number == o.number && std::memcmp(&duration, &o.duration, 8) == 0 &&
           std::memcmp(&komega, &o.komega, 8) == 0 && bad == o.bad && marks == o.marks;
  }
};

// The new-turn callback: the newest turn of the ring, copied.
struct TurnLog {
  std::vector<LoggedTurn> turns;
  static bool call(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
    const TTurn& t = *ring->GetX(ring->Size - 1);
    LoggedTurn k{ring->Stage, t.turnnumber, t.duration, t.komega, t.ChIsBad, {}};
    for (const auto& row : t.PhMark) {
      k.marks.emplace_back();
      for (TPhMrk m : row) k.marks.back().push_back(m.value());
    }
    static_cast<TurnLog*>(ctx)->turns.push_back(std::move(k));
    return true;
  }
  TurnProc proc() { return TurnProc{&call, this}; }
};

// The pulses one per call (block 0) or in blocks of that many.
inline void feed(TBLDStream& s, const std::vector<TIndex>& pulses, size_t block) {
  if (block == 0) {
    for (const TIndex& p : pulses) s.AddBld(p);
    return;
  }
  for (size_t k = 0; k < pulses.size(); k += block)
    s.AddBlds(pulses.data() + k, std::min(block, pulses.size() - k));
}

}  // namespace vexal::test
