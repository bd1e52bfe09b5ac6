// The ring buffers: single and block adds and the statistics over their contents.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "vexal/ring.h"

namespace {

// Items are elements; the counter per_element is the time per element in seconds.
void per_element(benchmark::State& state, int64_t per_iteration) {
  state.SetItemsProcessed(int64_t(state.iterations()) * per_iteration);
  state.counters["per_element"] = benchmark::Counter(
      double(per_iteration), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SingleRingAdd(benchmark::State& state) {
  std::unique_ptr<TCBuff> r(TCBuffCreate(int32_t(state.range(0))));
  float x = 0;
  for (auto _ : state) {
    r->Add(x);
    x += 1;
  }
  benchmark::DoNotOptimize(r->Base[0]);
  per_element(state, 1);
}
BENCHMARK(BM_SingleRingAdd)->Arg(1024)->Arg(1000000);

void BM_SingleRingAddExt(benchmark::State& state) {
  std::unique_ptr<TCBuff> r(TCBuffCreate(int32_t(state.range(0))));
  std::vector<float> x(256);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(i);
  for (auto _ : state) r->Add(x.data(), int32_t(x.size()));
  benchmark::DoNotOptimize(r->Base[0]);
  per_element(state, int64_t(x.size()));
}
BENCHMARK(BM_SingleRingAddExt)->Arg(1024)->Arg(1000000);

template <class R, class E>
std::unique_ptr<R> random_ring(R* (*create)(int32_t), int32_t n, E scale) {
  std::unique_ptr<R> r(create(n));
  std::mt19937 gen(1);
  for (int32_t i = 0; i < n; ++i) r->Base[i] = E(gen() % 1000000u) * scale;
  return r;
}

template <class R, class E>
void min_max_mean(benchmark::State& state, R* (*create)(int32_t), E scale) {
  auto r = random_ring(create, int32_t(state.range(0)), scale);
  for (auto _ : state) benchmark::DoNotOptimize(r->GetMinMaxMean());
  per_element(state, state.range(0));
}

void BM_SingleRingGetMinMaxMean(benchmark::State& state) { min_max_mean(state, TCBuffCreate, 1e-3f); }
void BM_DoubleRingGetMinMaxMean(benchmark::State& state) { min_max_mean(state, TCDBuffCreate, 1e-3); }
void BM_CardinalRingGetMinMaxMean(benchmark::State& state) { min_max_mean(state, TCCardBuffCreate, 4000u); }
BENCHMARK(BM_SingleRingGetMinMaxMean)->Arg(1024)->Arg(1000000);
BENCHMARK(BM_DoubleRingGetMinMaxMean)->Arg(1024)->Arg(1000000);
BENCHMARK(BM_CardinalRingGetMinMaxMean)->Arg(1024)->Arg(1000000);

void BM_SingleRingGetMin(benchmark::State& state) {
  auto r = random_ring(TCBuffCreate, int32_t(state.range(0)), 1e-3f);
  for (auto _ : state) benchmark::DoNotOptimize(r->GetMin());
  per_element(state, state.range(0));
}
BENCHMARK(BM_SingleRingGetMin)->Arg(1024)->Arg(1000000);

}  // namespace
