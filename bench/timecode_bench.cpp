// The SEV and IRIG-B time-code automata fed steady pulse trains.
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <vector>

#include "vexal/timecode.h"

namespace {

// A steady SEV train of pseudo-random bits, and IRIG-B frames of zeros (a year outside the
// accepted range, so every frame end runs the decode check without resetting the time).
std::vector<uint32_t> sev_train(size_t n) {
  std::vector<uint32_t> t;
  uint32_t now = 0, lfsr = 0xACE1u;
  while (t.size() < n) {
    lfsr = (lfsr >> 1) ^ (-(lfsr & 1u) & 0xB400u);
    if (lfsr & 1) {
      t.push_back(now += 3200);
      t.push_back(now += 36800);
    } else {
      t.push_back(now += 40000);
    }
  }
  return t;
}

void BM_SevPerPulse(benchmark::State& state) {
  auto t = sev_train(1 << 16);
  TUnTimeAutomat a;
  vexal::bench::against_copy(state, t.size() * sizeof(uint32_t), [&] {
    for (uint32_t tick : t) a.NewStick(tick);
  });
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_SevPerPulse);

void BM_IrigPerPulse(benchmark::State& state) {
  std::vector<uint32_t> t;
  uint32_t start = 0;
  for (int i = 0; i < 1 << 16; ++i) {
    int k = i % 100;
    bool marker = k == 0 || k % 10 == 9;
    t.push_back(start + (marker ? 320000 : 80000));
    start += 400000;
  }
  TUnTimeAutomat a;
  a.FTypeOfTime = IRIG;
  vexal::bench::against_copy(state, t.size() * sizeof(uint32_t), [&] {
    a.Ffalling_edge = 0;
    for (uint32_t tick : t) a.NewStick(tick);
  });
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_IrigPerPulse);

}  // namespace
