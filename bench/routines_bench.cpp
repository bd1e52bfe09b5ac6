// The heavy analysis routines per sample: the burst filter, the zone split over a speed run and
// the parabola trend removal.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/band_scan.h"
#include "vexal/vexal.h"

namespace {

// Time per sample, shown by the benchmark tool in seconds with an SI prefix.
benchmark::Counter per_sample(size_t n) {
  return benchmark::Counter(double(n),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct SpeedRun {
  std::vector<float> speed, stress;
  // A run-up over 3,000 rpm with a resonance hump, scatter and the odd spike.
  explicit SpeedRun(size_t n) : speed(n), stress(n) {
    uint32_t s = 1;
    for (size_t i = 0; i < n; ++i) {
      s = s * 1664525u + 1013904223u;
      const double u = double(s >> 8) / double(1u << 24) - 0.5;
      const double rpm = 3000.0 * double(i) / double(n - 1);
      speed[i] = float(rpm + 2 * u);
      stress[i] = float(20 + 15 * std::exp(-std::pow((rpm - 1800) / 60, 2)) + 3 * u + (i % 97 == 0 ? 40 : 0));
    }
  }
};

void BM_RejectOutlyingData(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const SpeedRun run(n);
  std::vector<float> d;
  for (auto _ : state) {
    d = run.stress;
    benchmark::DoNotOptimize(RejectOutlyingData(d.data(), uint32_t(n), uint16_t(state.range(1)), 0, 5));
  }
  state.counters["per_sample"] = per_sample(n);
}
BENCHMARK(BM_RejectOutlyingData)->Args({4096, 2})->Args({4096, 8});

void zones(benchmark::State& state, bool plain_scan) {
  const size_t n = size_t(state.range(0));
  const double dN = double(state.range(1));
  const SpeedRun run(n);
  std::vector<float> r(n), t(n);
  uint32_t* table = static_cast<uint32_t*>(std::malloc(vexal::kBreakpointBlock * sizeof(uint32_t)));
  TZone *z1 = nullptr, *z2 = nullptr;
  int32_t c1 = 0, c2 = 0, entries = 0;
  for (auto _ : state) {
    vexal::analysis::find_zone_vibrations(run.stress.data(), run.speed.data(), r.data(), t.data(),
                                          uint32_t(n), dN, z1, c1, z2, c2, table, entries, 0, plain_scan);
    benchmark::DoNotOptimize(r.data());
  }
  std::free(table);
  state.counters["per_sample"] = per_sample(n);
  state.counters["bands"] = double(entries / 2);
}

void BM_FindZoneVibrations(benchmark::State& state) { zones(state, false); }
void BM_FindZoneVibrationsPlainScan(benchmark::State& state) { zones(state, true); }
BENCHMARK(BM_FindZoneVibrations)->Args({4096, 10})->Args({10000, 10})->Args({10000, 100});
BENCHMARK(BM_FindZoneVibrationsPlainScan)->Args({10000, 10})->Args({10000, 100});

void BM_RejectMeanData(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const SpeedRun run(n);
  std::vector<float> y, fit(n);
  for (auto _ : state) {
    y = run.stress;
    RejectMeanData(run.speed.data(), y.data(), fit.data(), uint32_t(n));
    benchmark::DoNotOptimize(fit.data());
  }
  state.counters["per_sample"] = per_sample(n);
}
BENCHMARK(BM_RejectMeanData)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
