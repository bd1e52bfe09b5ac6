// The blade stream fed with pre-generated pulses (the rigs of support/stream_rigs.h), against
// a baseline that only copies the same pulses into a ring of 1,024 (the memory limit of the
// work), inline (vs_copy) and through a call per pulse (vs_call).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "support/stream_rigs.h"
#include "vexal/vexal.h"

namespace {

using namespace vexal::rigs;

// What a light host does in the callback: look at the newest turn.
bool on_turn(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
  auto& n = *static_cast<uint64_t*>(ctx);
  n += ring->GetX(ring->Size - 1)->turnnumber != 0;
  return true;
}

// The baseline: the same pulses copied into a ring of 1,024.
double copy_pass(const std::vector<TIndex>& pulses, std::vector<TIndex>& ring) {
  const auto t0 = std::chrono::steady_clock::now();
  size_t k = 0;
  for (const TIndex& p : pulses) {
    ring[k] = p;
    k = (k + 1) & 1023;
  }
  benchmark::DoNotOptimize(ring.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double call_pass(const std::vector<TIndex>& pulses, CallRing& ring) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const TIndex& p : pulses) copy_one(&ring, p);
  benchmark::DoNotOptimize(ring.slots.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Feeds the train one call per pulse (block 0) or through AddBlds in blocks of that size.
void pass(TBLDStream& s, const std::vector<TIndex>& pulses, size_t block) {
  if (block == 0) {
    for (const TIndex& p : pulses) s.AddBld(p);
    return;
  }
  for (size_t i = 0; i < pulses.size(); i += block)
    s.AddBlds(pulses.data() + i, std::min(block, pulses.size() - i));
}

// The cost per pulse of one pass of the train in blocks of block pulses, best of runs, after a
// settling pass.
double block_pass(const Rig& rig, size_t block, int runs) {
  auto su = make(rig, false);
  uint64_t seen = 0;
  std::unique_ptr<TBLDStream> s(
      TBLDStreamCreate(su->cfg.get(), 0.0125, TurnProc{&on_turn, &seen}, nullptr, nullptr));
  pass(*s, su->pulses, block);
  double best = 1e300;
  for (int k = 0; k < runs; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    pass(*s, su->pulses, block);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best / double(su->pulses.size());
}

// Returns the seconds a pulse took.
double feed(benchmark::State& state, const Rig& rig, bool changing, size_t block = 0) {
  auto su = make(rig, changing);
  uint64_t seen = 0;
  std::unique_ptr<TBLDStream> s(
      TBLDStreamCreate(su->cfg.get(), 0.0125, TurnProc{&on_turn, &seen}, nullptr, nullptr));
  for (const TIndex& p : su->pulses) s->AddBld(p);  // settle: marks, detector threshold
  uint64_t turns0 = 0;
  for (uint32_t c : s->TurnCount) turns0 += c;
  const uint32_t sig0 = s->TurnCount[rig.stages.size() - 1];

  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) pass(*s, su->pulses, block);
  const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  uint64_t turns = 0;
  for (uint32_t c : s->TurnCount) turns += c;
  turns -= turns0;
  const double n = double(su->pulses.size());
  const double iters = double(state.iterations());
  std::vector<TIndex> ring(1024);
  double copy = 1e300;
  for (int k = 0; k < 5; ++k) copy = std::min(copy, copy_pass(su->pulses, ring));
  CallRing call_ring;
  double call = 1e300;
  for (int k = 0; k < 5; ++k) call = std::min(call, call_pass(su->pulses, call_ring));
  const size_t plain_turns =
      size_t(rig.revolutions) * (rig.stages.size() - (rig.stages.back().signature ? 1 : 0));
  if (turns / uint64_t(iters) < plain_turns) state.SkipWithError("revolutions were lost");

  state.counters["per_pulse"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kIsRate);
  state.counters["vs_copy"] = (spent / iters) / copy;
  state.counters["vs_call"] = (spent / iters) / call;
  state.counters["pulses"] = n;
  if (rig.stages.back().signature)  // revolutions the signature stage found per pass of the train
    state.counters["sig_revs"] = double(s->TurnCount[rig.stages.size() - 1] - sig0) / iters;
  return spent / iters / n;
}

void BM_BladeStreamLight(benchmark::State& state) { feed(state, light(), state.range(0) != 0); }
BENCHMARK(BM_BladeStreamLight)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BladeStreamHeavy(benchmark::State& state) { feed(state, heavy(), state.range(0) != 0); }
BENCHMARK(BM_BladeStreamHeavy)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Blocks of 4,096 pulses, as an acquisition driver's buffers deliver them.
void BM_BladeStreamBatchLight(benchmark::State& state) { feed(state, light(), state.range(0) != 0, 4096); }
BENCHMARK(BM_BladeStreamBatchLight)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BladeStreamBatchHeavy(benchmark::State& state) { feed(state, heavy(), state.range(0) != 0, 4096); }
BENCHMARK(BM_BladeStreamBatchHeavy)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The light rig's run-up across the counter wrap.
void BM_BladeStreamRunUp(benchmark::State& state) { feed(state, run_up(), false, size_t(state.range(0))); }
BENCHMARK(BM_BladeStreamRunUp)->ArgName("block")->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond);

// Plain rigs of one to five stages in blocks of 4,096, each beside the one-stage rig's cost per
// pulse measured in the same run (vs_one).
void BM_BladeStreamBatchStages(benchmark::State& state) {
  const int count = int(state.range(0));
  const double took = feed(state, plain(count), false, 4096);
  state.counters["vs_one"] = took / block_pass(plain(1), 4096, 5);
}
BENCHMARK(BM_BladeStreamBatchStages)->ArgName("stages")->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_CopyBaseline(benchmark::State& state) {
  auto su = make(state.range(0) ? heavy() : light(), false);
  std::vector<TIndex> ring(1024);
  for (auto _ : state) copy_pass(su->pulses, ring);
  state.counters["per_pulse"] = benchmark::Counter(
      double(su->pulses.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyBaseline)->ArgName("heavy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CopyBaselineCall(benchmark::State& state) {
  auto su = make(state.range(0) ? heavy() : light(), false);
  CallRing ring;
  for (auto _ : state) call_pass(su->pulses, ring);
  state.counters["per_pulse"] = benchmark::Counter(
      double(su->pulses.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyBaselineCall)->ArgName("heavy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
