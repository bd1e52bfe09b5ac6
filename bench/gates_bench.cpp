// The gate test per pulse on a typical rig: 60 blades seen by 4 sensors (channels 1 to 4),
// one admitting gate per blade and sensor, tacho on channel 0, a revolution of 100,000 ticks.
#include <benchmark/benchmark.h>

#include "baseline.h"

#include <memory>
#include <random>
#include <vector>

#include "vexal/vexal.h"

namespace {

constexpr int kBlades = 60, kSensors = 4;
constexpr uint32_t kTurn = 100000;
constexpr int kPulses = kBlades * kSensors;

std::unique_ptr<TAngleGates> rig(bool admitting) {
  auto g = std::unique_ptr<TAngleGates>(TAngleGates::Create(u""));
  g->Fcomdemon = admitting;
  for (int s = 0; s < kSensors; ++s)
    for (int b = 0; b < kBlades; ++b) {
      // Rejecting mode: only every tenth blade carries a (rejecting) gate.
      if (!admitting && b % 10) continue;
      TAngleGate gt{};
      gt.Chan = uint8_t(1 + s);
      gt.Blade = uint8_t(b);
      gt.demon = admitting ? 1 : 0;
      const float centre = (b + 0.5f + 0.1f * s) / kBlades;
      gt.lpillar = centre - 0.3f / kBlades;
      gt.rpillar = centre + 0.3f / kBlades;
      g->AddGt(gt);
    }
  return g;
}

// One revolution of blade pulses in time order, each near its blade's gate centre.
std::vector<TIndex> revolution(uint32_t left) {
  std::mt19937 rnd(7);
  std::uniform_real_distribution<double> jitter(-0.1, 0.1);
  std::vector<TIndex> out;
  for (int b = 0; b < kBlades; ++b)
    for (int s = 0; s < kSensors; ++s) {
      const double phase = (b + 0.5 + 0.1 * s + jitter(rnd)) / kBlades;
      out.push_back(TIndex{uint8_t(1 + s), 0, left + uint32_t(phase * kTurn)});
    }
  return out;
}

void per_pulse(benchmark::State& state) {
  state.counters["per_pulse"] = benchmark::Counter(
      kPulses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// SetTurn once per revolution, then InGates for each of its pulses.
void BM_InGates(benchmark::State& state) {
  auto g = rig(state.range(0) != 0);
  const uint32_t left = 4294967295u - kTurn / 2;  // the revolution spans the counter wrap
  const std::vector<TIndex> pulses = revolution(left);
  int passed = 0;
  vexal::bench::against_copy(state, pulses.size() * sizeof(TIndex), [&] {
    g->SetTurn(0, left, left + kTurn, 0.0);  // steady speed
    for (const TIndex& p : pulses) passed += g->InGates(p);
    benchmark::DoNotOptimize(passed);
  });
  if (state.range(0) && passed % kPulses) state.SkipWithError("not every pulse passed");
  per_pulse(state);
}
BENCHMARK(BM_InGates)->ArgName("admitting")->Arg(1)->Arg(0);

// The combined form that starts the revolution again with every pulse.
void BM_SetTurnAndInGates(benchmark::State& state) {
  auto g = rig(true);
  const uint32_t left = 1000;
  const std::vector<TIndex> pulses = revolution(left);
  const TIndex l{0, 0, left}, r{0, 0, left + kTurn};
  g->SetTurn(l, r, 0.0);  // steady speed: the combined form keeps the coefficient of an unchanged length
  int passed = 0;
  vexal::bench::against_copy(state, pulses.size() * sizeof(TIndex), [&] {
    for (const TIndex& p : pulses) passed += g->SetTurnAndInGates(0, l, r, p);
    benchmark::DoNotOptimize(passed);
  });
  if (passed % kPulses) state.SkipWithError("not every pulse passed");
  per_pulse(state);
}
BENCHMARK(BM_SetTurnAndInGates);

}  // namespace
