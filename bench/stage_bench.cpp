// The whole stage analysis on one full stage: 16 pairs of 255 blades, 4,096 revolutions per
// series, free-standing and shrouded, in the run and the steady-state regime. Reported per sample
// of series (pairs x blades x samples), with the result arrays one run allocates and the peak
// resident size of the process (inputs and object included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include "vexal/vexal.h"

namespace {

constexpr int kPairs = 16, kBlades = 255, kSamples = 4096;

double peak_resident_bytes() {
#if __has_include(<sys/resource.h>)
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) * 1024;
#else
  return 0;
#endif
}

// The host's series: one speed and time series per pair, one amplitude series per blade, kept
// pristine so every iteration starts from the same content.
struct Series {
  std::vector<float> freq, time, ampl;  // ampl: pair-major, blade, sample
  Series(bool run_up)
      : freq(size_t(kPairs) * kSamples), time(kSamples), ampl(size_t(kPairs) * kBlades * kSamples) {
    uint32_t s = 1;
    auto scatter = [&s] {
      s = s * 1664525u + 1013904223u;
      return double(s >> 8) / double(1u << 24) - 0.5;
    };
    for (int i = 0; i < kSamples; ++i) time[size_t(i)] = float(0.02 * i);
    for (int p = 0; p < kPairs; ++p)
      for (int i = 0; i < kSamples; ++i)
        freq[size_t(p) * kSamples + size_t(i)] =
            float(run_up ? 1000 + 2000.0 * i / (kSamples - 1) : 3000 + scatter());
    for (int p = 0; p < kPairs; ++p)
      for (int j = 0; j < kBlades; ++j)
        for (int i = 0; i < kSamples; ++i) {
          const double f = freq[size_t(p) * kSamples + size_t(i)], x = (f - 2000) / 1000;
          ampl[(size_t(p) * kBlades + size_t(j)) * kSamples + size_t(i)] =
              float(1 + 0.001 * j + 0.05 * x * x + 0.1 * std::exp(-std::pow((f - 1800 - j) / 40, 2)) +
                    0.05 * std::sin(i * 0.7) + 0.002 * scatter() + (i % 997 == 0 ? 2 : 0));
        }
  }
};

void BM_StageBlades(benchmark::State& state) {
  const bool shrouded = state.range(0) != 0, run = state.range(1) == 0;
  const Series pristine(run);
  Series work = pristine;
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  cfg->Mode = run ? mdDynamic : mdStatic;
  cfg->Method = 0;
  cfg->dN = 100;
  cfg->LoTaho = 5;
  cfg->HiTaho = 100;
  cfg->thNumPoint = 0x8000 | 3;
  cfg->LoAmpl = 0.05;
  cfg->HiAmpl = 0.5;
  cfg->mgNumPoint = 0x8000 | 3;
  cfg->c = 0.1f;
  cfg->b1 = 0.2f;
  cfg->CountStage = 1;
  TStage& st = cfg->Stages[0];
  st.TypeStage = shrouded ? tsBandag : tsFree;
  st.CountBlade = kBlades;
  st.CountPairs = kPairs;
  st.Diametr = 1000;
  st.KfSigma = 2.5f;
  st.BIn = 30;
  st.CountHarm = 32;
  for (int p = 0; p < kPairs; ++p) {
    TPair& pair = st.Pairs[p];
    pair.Checked = true;
    pair.Size = kSamples;
    pair.Freq = &work.freq[size_t(p) * kSamples];
    pair.Time = work.time.data();
    for (int j = 0; j < kBlades; ++j) pair.Ampl[j] = &work.ampl[(size_t(p) * kBlades + size_t(j)) * kSamples];
  }

  // The baseline: the copy of the input series that every run starts from, timed apart.
  double copying = 0, analysing = 0;
  for (auto _ : state) {
    state.PauseTiming();
    vexal::ReleaseResults(*cfg);
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(work.freq.data(), pristine.freq.data(), pristine.freq.size() * sizeof(float));
    std::memcpy(work.ampl.data(), pristine.ampl.data(), pristine.ampl.size() * sizeof(float));
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    state.ResumeTiming();
    StageBlades(cfg.get(), nullptr);
    benchmark::ClobberMemory();
    analysing += std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    copying += std::chrono::duration<double>(t1 - t0).count();
  }
  state.counters["vs_copy"] = analysing / copying;
  vexal::ReleaseResults(*cfg);

  const double samples = double(kPairs) * kBlades * kSamples;
  state.counters["per_sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["results_MB"] = double(kPairs) * kBlades *
                                 ((shrouded || run ? 5 : 4) * kSamples * 4.0 + (shrouded || run ? 4096 : 0)) /
                                 1e6;
  state.counters["peak_rss_MB"] = peak_resident_bytes() / 1e6;
  state.SetLabel(std::string(shrouded ? "shrouded" : "free") + (run ? " run" : " steady"));
}
BENCHMARK(BM_StageBlades)
    ->ArgNames({"shrouded", "steady"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
