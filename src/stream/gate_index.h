// The lookup behind InGates: per channel, the revolution [0, 1) is cut into 2^k equal cells,
// and each cell lists, in list order, the gates whose edges reach into it. A phase in a cell
// can only lie inside a gate of that cell's list, so testing the list in order gives the
// same first match as testing every gate of the channel.
#pragma once
#include <cstdint>
#include <vector>

#include "vexal/gates.h"

struct TAngleGates::Index {
  struct Channel {
    float cells = 0;              // number of cells, a power of two; 0 = no table, scan the whole list
    std::vector<uint32_t> first;  // cells + 1 offsets into gates
    std::vector<int32_t> gates;   // positions in the channel's list, increasing per cell
    size_t built_for = 0;         // list length the table was built for
  };
  Channel chan[kChannels];
  uint32_t stale = (1u << kChannels) - 1;  // channels whose table must be rebuilt

  void touch(int c) { stale |= 1u << c; }
  void touch_all() { stale = (1u << kChannels) - 1; }
  bool fresh(int c) const { return !(stale >> c & 1u); }
  // Rebuilds channel c's table when it is stale or its list length changed; mark_fresh()
  // once every channel has been refreshed.
  void refresh(int c, const std::vector<TAngleGate>& list) {
    if (!fresh(c) || chan[c].built_for != list.size()) build(chan[c], list);
  }
  void mark_fresh() { stale = 0; }

  // The candidate positions for phase x on channel c, or false when the whole list must be
  // scanned (no table, out of date, or x outside [0, 1)).
  bool candidates(int c, float x, const int32_t*& from, const int32_t*& to) const {
    const Channel& t = chan[c];
    if (!fresh(c) || t.cells == 0 || !(x >= 0.0f && x < 1.0f)) return false;
    const uint32_t cell = uint32_t(x * t.cells);  // exact: a power of two times a Single
    from = t.gates.data() + t.first[cell];
    to = t.gates.data() + t.first[cell + 1];
    return true;
  }

 private:
  static void build(Channel& t, const std::vector<TAngleGate>& list);
};
