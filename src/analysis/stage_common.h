// Pieces shared by the free-standing and the shrouded stage analyses.
//
// The stage and pair records are packed, so their Single, Integer and address fields may lie at
// any address: they are read and written as members, and arrays of them are copied to aligned
// storage before a routine works on them through a pointer or reference.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/checked.h"
#include "vexal/cfg_zov.h"
#include "vexal/series.h"
#include "vexal/stage.h"

namespace vexal::analysis::stage {

inline constexpr int32_t kBladeSlots = 255;  // per-blade series of a pair
inline constexpr int32_t kBladeStats = 256;  // per-blade statistics of a pair
static_assert(sizeof(TPair::Ampl) / sizeof(TPair::Ampl[0]) == kBladeSlots &&
              sizeof(TPair::Mean) / sizeof(TPair::Mean[0]) == kBladeStats);

// An element of a fixed array of records, its index checked against the array's bounds.
template <class T, size_t N>
T& at(T (&a)[N], int64_t i) {
  static_assert(alignof(T) == 1, "packed records only");
  chk::index(i, 0, int64_t(N) - 1);
  return a[i];
}

// Blade j must have a slot in a pair's per-blade series.
inline void check_blade(int32_t j) { chk::index(j, 0, kBladeSlots - 1); }

inline bool switched_on(uint16_t word) { return (word & 0x8000) != 0; }

// The pair's sample count as the routines take it; a negative Size does not fit.
inline uint32_t samples(const TPair& pair) { return chk::narrow<uint32_t>(pair.Size); }

// Blade j's fresh result series of n samples: mean line, velocity, stress and stall oscillation,
// and, for the band split, the resonance curve and the breakpoint table. They are zero-filled
// blocks of the C runtime heap, which the host releases (see vexal/stage.h).
void new_blade_results(TPair& pair, int32_t j, uint32_t n);
void new_band_results(TPair& pair, int32_t j, uint32_t n);

// A zone list the analysis makes for itself and drops again, also when a routine raises.
struct ScratchZones {
  TZone* list = nullptr;
  int32_t count = 0;
  ~ScratchZones() { std::free(list); }
};

// A pair's per-blade statistics in aligned storage; `packed` is the address of the field.
struct BladeStats {
  float v[kBladeStats];
};
inline BladeStats load(const void* packed) {
  BladeStats s;
  std::memcpy(s.v, packed, sizeof s.v);
  return s;
}
inline void store(void* packed, const BladeStats& s) { std::memcpy(packed, s.v, sizeof s.v); }

// The speed filter, which runs again for every blade of a pair. A pass that changes nothing has
// reached a fixed point of the filter: while the series still holds exactly that content, the
// next pass would change nothing either, and it is left out.
class RepeatedFilter {
 public:
  template <class Filter>
  void operator()(float* d, uint32_t n, Filter filter) {
    if (n == 0 || n > kSeriesLength) return filter();
    const size_t bytes = size_t(n) * sizeof(float);
    if (settled_ && fixed_.size() == n && std::memcmp(d, fixed_.data(), bytes) == 0) return;
    before_.assign(d, d + n);
    filter();
    settled_ = std::memcmp(d, before_.data(), bytes) == 0;
    if (settled_) fixed_.swap(before_);
  }

 private:
  static constexpr uint32_t kSeriesLength = 1000001;  // beyond it the filter raises
  std::vector<float> fixed_, before_;
  bool settled_ = false;
};

// The stage's checked pairs in order.
template <class Fn>
void for_each_checked_pair(TStage& st, Fn fn) {
  for (int32_t p = 0; p < st.CountPairs; ++p) {
    TPair& pair = at(st.Pairs, p);
    if (pair.Checked) fn(pair);
  }
}

template <class Fn>
void for_each_blade(const TStage& st, Fn fn) {
  for (int32_t j = 0; j < st.CountBlade; ++j) fn(j);
}

inline void report(TStageProgress progress, int32_t j) {
  if (progress) progress(uint16_t(j + 1), 0);
}

// The mean that RunMinMaxMv gives for the first n entries.
float mean_of(const float* d, uint32_t n);

// Mean, velocity and (when symmetric) stress of blade j's steady-state series, into the pair's
// statistics; `flag` as RunStressByVelocityExt sets it.
void steady_values(TPair& pair, int32_t j, uint32_t n, double beta, const TStage& st, double tolerance,
                   bool& flag);

// MeanPair := the mean of the pair's blade means; Deviation := Mean - MeanPair, `blades` entries.
void pair_mean_and_deviation(TPair& pair, uint16_t blades);

// The band split of blade j's stress into its resonance curve and stall oscillation.
void split_zones(TPair& pair, int32_t j, uint32_t n, double dN, uint16_t method);

// Steady state, after all pairs: every pair (checked or not) against every pair up to it.
void compare_pairs(TStage& st, float tolerance);

}  // namespace vexal::analysis::stage
