// The signature detector per pulse, beside its direct form (the reference it replaced).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

#include "support/tacho_reference.h"
#include "vexal/vexal.h"

// Every allocation of the process is counted, so the benchmark can show that a pulse costs none.
namespace {
std::atomic<long> g_allocs{0};
}
// Kept out of line: the compiler would otherwise see malloc's result reach free through delete.
__attribute__((noinline)) void* operator new(std::size_t n) {
  ++g_allocs;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Blade spacing of an uneven rotor: a fixed pattern around a nominal interval.
std::vector<uint32_t> intervals(int n) {
  std::vector<uint32_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = 10000 + uint32_t((i * 7919) % 97) * 3;
  return v;
}

using IsTacho = bool (*)(TTachoDetector*, double&);

// Seconds per pulse of a loop over that many pulses.
template <class Loop>
double per_pulse(Loop loop, long pulses) {
  const auto t0 = std::chrono::steady_clock::now();
  loop(pulses);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(pulses);
}

void run(benchmark::State& state, IsTacho is_tacho) {
  const int n = int(state.range(0));
  auto path = std::filesystem::temp_directory_path() / ("vexal-bench-signature-" + std::to_string(n));
  {
    std::vector<float> sig(n);
    for (int i = 0; i < n; ++i) sig[i] = float(i % 5) - 2.0f;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(sig.data()), n * 4);
  }
  auto* det = TTachoDetectorCreate(n, path.u16string());
  auto* ref = TTachoDetectorCreate(n, path.u16string());
  const auto iv = intervals(n);
  uint32_t tick = 0;
  size_t k = 0;
  double thresh = 0;
  for (int i = 0; i <= n; ++i) {  // fill the window once
    tick += iv[k++ % iv.size()];
    TTachoDetectorNewStick(det, &tick);
    TTachoDetectorNewStick(ref, &tick);
  }
  const long before = g_allocs.load();
  for (auto _ : state) {
    tick += iv[k++ % iv.size()];
    TTachoDetectorNewStick(det, &tick);
    benchmark::DoNotOptimize(is_tacho(det, thresh));
  }
  const long allocs = g_allocs.load() - before;
  state.counters["allocs_per_pulse"] = benchmark::Counter(double(allocs) / double(state.iterations()));
  if (allocs != 0) state.SkipWithError("a pulse allocated");
  // Both forms timed again in the same run, alternately, for the ratio.
  auto feed = [&](TTachoDetector* d, IsTacho f) {
    return [&, d, f](long pulses) {
      for (long i = 0; i < pulses; ++i) {
        tick += iv[k++ % iv.size()];
        TTachoDetectorNewStick(d, &tick);
        benchmark::DoNotOptimize(f(d, thresh));
      }
    };
  };
  double fast = 1e300, direct = 1e300;
  for (int r = 0; r < 5; ++r) {
    fast = std::min(fast, per_pulse(feed(det, TTachoDetectorIsTacho), 20000));
    direct = std::min(direct, per_pulse(feed(ref, vexal::reference::is_tacho), 20000));
  }
  state.counters["ns_per_pulse"] = fast * 1e9;
  state.counters["direct_ns"] = direct * 1e9;
  state.counters["speedup"] = direct / fast;
  delete det;
  delete ref;
  std::filesystem::remove(path);
}

void BM_TachoPulse(benchmark::State& state) { run(state, TTachoDetectorIsTacho); }
BENCHMARK(BM_TachoPulse)->Arg(60)->Arg(255);

// Today's form replaced by the incremental one: the intervals formed again from the ticks and
// normalised, centred and correlated in passes of their own.
void BM_TachoPulseDirect(benchmark::State& state) { run(state, vexal::reference::is_tacho); }
BENCHMARK(BM_TachoPulseDirect)->Arg(60)->Arg(255);

}  // namespace
