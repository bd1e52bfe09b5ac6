// The blade stream fed with pre-generated pulses, against a baseline that only copies the
// same pulses into a ring of 1,024 (the memory limit of the work), inline (vs_copy) and
// through a call per pulse (vs_call).
//
// Light rig: one stage, 60 blades, 4 sensors (2 pairs), plain tacho on channel 0.
// Heavy rig: 5 stages on all 32 channels, 16 pairs each over the stage's channels, plain
// tachos on channels 0 to 3 and a blade signature on stage 4.
// Each train spans exactly 2^32 ticks, so it is fed again and again across the counter wrap
// as one endless run; "changing" varies the revolution length by up to 20 %.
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

#include "platform/fs.h"
#include "vexal/vexal.h"

namespace {

namespace fs = std::filesystem;

struct StageRig {
  int blades;
  uint8_t tacho;  // tacho channel; for a signature stage its first blade channel
  bool signature;
  std::vector<uint8_t> chans;  // blade channels
};

struct Rig {
  std::vector<StageRig> stages;
  int revolutions;  // per 2^32 ticks
};

Rig light() { return {{{60, 0, false, {1, 2, 3, 4}}}, 2048}; }

Rig heavy() {
  Rig r{{}, 512};
  const int blades[] = {60, 72, 48, 90, 40};
  const int width[] = {6, 6, 6, 5, 5};
  uint8_t next = 4;
  for (int i = 0; i < 5; ++i) {
    StageRig st{blades[i], uint8_t(i), i == 4, {}};
    for (int k = 0; k < width[i]; ++k) st.chans.push_back(next++);
    if (st.signature) st.tacho = st.chans[0];
    r.stages.push_back(st);
  }
  return r;
}

// Blade positions within the revolution: unevenly spaced, as a real rotor's.
std::vector<double> positions(int blades, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-0.25, 0.25);
  std::vector<double> at;
  for (int b = 0; b < blades; ++b) at.push_back((b + 0.5 + d(rng)) / blades);
  return at;
}

// The reference the detector finds at the last blade of each revolution.
std::vector<float> signature_of(const std::vector<double>& at) {
  const size_t n = at.size();
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = i == 0 ? at[0] + 1 - at[n - 1] : at[i] - at[i - 1];
  const double mid = v[n / 2];
  double mean = 0;
  for (double& x : v) mean += (x /= mid) / double(n);
  std::vector<float> out;
  for (double x : v) out.push_back(float(x - mean));
  return out;
}

struct Setup {
  fs::path dir;
  std::unique_ptr<TCfgZov> cfg;
  std::vector<TIndex> pulses;
  std::vector<std::vector<double>> at;  // per stage
  ~Setup() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
};

std::unique_ptr<Setup> make(const Rig& rig, bool changing) {
  auto su = std::make_unique<Setup>();
  su->dir = fs::temp_directory_path() / ("vexal-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(su->dir);
  su->cfg.reset(TCfgZOVCreate("@ZOV"));
  TCfgZov& cfg = *su->cfg;
  cfg.FileName = vexal::platform::host_path(su->dir / "cfg" / "rig.cfg");
  cfg.CountStage = uint16_t(rig.stages.size());
  for (int c = 0; c < 32; ++c) cfg.Sensors[c].Chan = uint16_t(c);  // sensor c on channel c
  cfg.CountSensors = 32;
  for (size_t i = 0; i < rig.stages.size(); ++i) {
    const StageRig& sr = rig.stages[i];
    TStage& st = cfg.Stages[i];
    st.CountBlade = uint16_t(sr.blades);
    st.TachoComb.divisor = sr.signature ? 254 : 0;
    st.TachoComb.sensNumber = sr.tacho;
    const size_t n = sr.chans.size();
    st.CountPairs = uint16_t(rig.stages.size() == 1 ? n / 2 : 16);
    for (size_t j = 0; j < st.CountPairs; ++j) {
      st.Pairs[j].Peak = sr.chans[(2 * j) % n];
      st.Pairs[j].Root = sr.chans[(2 * j + 1) % n];
    }
    su->at.push_back(positions(sr.blades, uint32_t(11 + i)));
    if (sr.signature) {
      const std::vector<float> sig = signature_of(su->at.back());
      std::ofstream(su->dir / ("cfgsignatureCh" + std::to_string(sr.tacho)), std::ios::binary)
          .write(reinterpret_cast<const char*>(sig.data()), std::streamsize(sig.size() * sizeof(float)));
    }
  }

  // Revolution lengths summing to exactly 2^32 ticks.
  const int R = rig.revolutions;
  const double base = 4294967296.0 / R;
  std::vector<uint64_t> len(static_cast<size_t>(R));
  uint64_t total = 0;
  for (int r = 0; r < R; ++r) {
    const double f = changing ? 1 + 0.2 * std::sin(2 * std::numbers::pi * r / R) : 1;
    len[size_t(r)] = r + 1 < R ? uint64_t(std::llround(base * f)) : (uint64_t(1) << 32) - total;
    total += len[size_t(r)];
  }
  uint64_t m = 0;
  struct Ev {
    uint64_t at;
    uint8_t chan;
  };
  std::vector<Ev> ev;
  for (int r = 0; r < R; ++r) {
    ev.clear();
    for (size_t i = 0; i < rig.stages.size(); ++i) {
      const StageRig& sr = rig.stages[i];
      if (!sr.signature) ev.push_back({m, sr.tacho});
      for (size_t s = 0; s < sr.chans.size(); ++s)
        for (int b = 0; b < sr.blades; ++b) {
          const double ph = su->at[i][size_t(b)] + 0.05 * double(s) / sr.blades;
          ev.push_back({m + uint64_t(ph * double(len[size_t(r)])), sr.chans[s]});
        }
    }
    std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) { return a.at < b.at; });
    for (const Ev& e : ev) su->pulses.push_back(TIndex{e.chan, 0, uint32_t(e.at)});
    m += len[size_t(r)];
  }
  return su;
}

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

// The fair baseline for a call per pulse: the same copy, one pulse at a time through a call
// the compiler may not inline or see into, with the pulse passed by value as AddBld takes it.
struct CallRing {
  std::vector<TIndex> slots = std::vector<TIndex>(1024);
  size_t k = 0;
};

[[gnu::noipa]] void copy_one(CallRing* r, TIndex p) {
  r->slots[r->k] = p;
  r->k = (r->k + 1) & 1023;
}

double call_pass(const std::vector<TIndex>& pulses, CallRing& ring) {
  const auto t0 = std::chrono::steady_clock::now();
  for (const TIndex& p : pulses) copy_one(&ring, p);
  benchmark::DoNotOptimize(ring.slots.data());
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void feed(benchmark::State& state, const Rig& rig, bool changing) {
  auto su = make(rig, changing);
  uint64_t seen = 0;
  std::unique_ptr<TBLDStream> s(
      TBLDStreamCreate(su->cfg.get(), 0.0125, TurnProc{&on_turn, &seen}, nullptr, nullptr));
  for (const TIndex& p : su->pulses) s->AddBld(p);  // settle: marks, detector threshold
  uint64_t turns0 = 0;
  for (uint32_t c : s->TurnCount) turns0 += c;
  const uint32_t sig0 = s->TurnCount[rig.stages.size() - 1];

  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
    for (const TIndex& p : su->pulses) s->AddBld(p);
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
}

void BM_BladeStreamLight(benchmark::State& state) { feed(state, light(), state.range(0) != 0); }
BENCHMARK(BM_BladeStreamLight)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BladeStreamHeavy(benchmark::State& state) { feed(state, heavy(), state.range(0) != 0); }
BENCHMARK(BM_BladeStreamHeavy)->ArgName("changing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
