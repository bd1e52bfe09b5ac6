// Table lookups and the per-acquisition shroud steps, and the spectral probe.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "vexal/vexal.h"

namespace {

std::vector<Ttriad> scattered(int n) {
  std::vector<Ttriad> t;
  for (int i = 0; i < n; ++i) {
    float r = float(std::fmod(i * 0.618034, 1.0) * 10), s = float(std::fmod(i * 0.414214, 1.0) * 10);
    t.push_back({r, s, 0.5f * r + 2 * s});
  }
  return t;
}

void BM_Physical2D(benchmark::State& state) {
  auto t = scattered(int(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    Ttriad p{float(std::fmod(x += 0.37f, 10.0f)), 4.2f, 0};
    benchmark::DoNotOptimize(Physical2D(t.data(), int32_t(t.size()) - 1, p));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Physical2D)->Arg(64)->Arg(1024);

// Lookups just beyond the edges of a square grid, where the nearest three lie on one line and
// the table is searched again for a point off it.
void BM_Physical2DBeyondGrid(benchmark::State& state) {
  const int side = int(state.range(0));
  std::vector<Ttriad> t;
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j) t.push_back({float(i), float(j), 0.5f * i + 2.0f * j});
  const float edge = float(side - 1);
  const Ttriad at[] = {
      {edge / 2, -0.1f, 0}, {edge / 2, edge + 0.1f, 0}, {-0.1f, edge / 2, 0}, {edge + 0.1f, edge / 2, 0}};
  size_t k = 0;
  for (auto _ : state) {
    Ttriad p = at[k++ & 3];
    benchmark::DoNotOptimize(Physical2D(t.data(), int32_t(t.size()) - 1, p));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Physical2DBeyondGrid)->Arg(8)->Arg(32);

// One acquisition of 64 blades on 4 pairs, 256 readings per pair, through accumulateI,
// GetQuenchOsc and Finish.
void BM_ShroudAcquisition(benchmark::State& state) {
  const int np = 4, nb = 64, nr = 256;
  SetBladesPairs(np, nb);
  const float ang[] = {0, 1.5f, 3, 4.5f}, arc[] = {5, 5, 5, 5}, absc[] = {1, 2, 3, 4};
  SetAngularArcDim(ang, np - 1, arc, np - 1);
  auto tt = scattered(256);
  SetTriadTable(int32_t(tt.size()), tt.data(), int32_t(tt.size()) - 1, 1);
  SetTriadTable(int32_t(tt.size()), tt.data(), int32_t(tt.size()) - 1, 0);
  SetThresholds(0.5f, 2, 3, 10, 0.1f, 0.5f, 0.5f, 0, 0, 0, 0, 0, 1, 1, 0);
  std::vector<int32_t> counts(np, nr);
  std::vector<float> x(np * nr);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 6 + float(std::sin(double(i)));
  TBladePairArr out(nb, std::vector<float>(np));
  ArrBool flags;
  std::vector<int32_t> list(nb), strongest(nb), spare(nb);
  int32_t listed, unused;
  for (auto _ : state) {
    for (int b = 0; b < nb; ++b)
      accumulateI(counts.data(), np - 1, b, x.data(), int32_t(x.size()) - 1, absc, np - 1);
    GetQuenchOsc(out, flags, false, false, false, listed, unused, list.data(), nb - 1, spare.data(), nb - 1,
                 strongest.data(), nb - 1, spare.data(), nb - 1, absc, np - 1);
    Finish();
  }
  FreeBladesPairs();
}
BENCHMARK(BM_ShroudAcquisition);

// Seconds of one probe of n samples, the best of three.
double probe_once(uint32_t n) {
  std::vector<float> a(n), b(n);
  for (uint32_t i = 0; i < n; ++i) a[i] = float(std::sin(i * 0.3) + std::cos(i * 1.1));
  std::vector<double> s(n / 2 + 1);
  double best = 1e300;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(HarmonicProbe(a.data(), b.data(), n, s.data()));
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// The probe at n samples; vs_8192: its time against n = 8,192 in the same run.
void BM_HarmonicProbe(benchmark::State& state) {
  const uint32_t n = uint32_t(state.range(0));
  std::vector<float> a(n), b(n);
  for (uint32_t i = 0; i < n; ++i) a[i] = float(std::sin(i * 0.3) + std::cos(i * 1.1));
  std::vector<double> s(n / 2 + 1);
  for (auto _ : state) benchmark::DoNotOptimize(HarmonicProbe(a.data(), b.data(), n, s.data()));
  state.counters["vs_8192"] = probe_once(n) / probe_once(8192);
}
BENCHMARK(BM_HarmonicProbe)
    ->Arg(256)
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(65536)
    ->Arg(1000001)
    ->Unit(benchmark::kMillisecond);

}  // namespace
