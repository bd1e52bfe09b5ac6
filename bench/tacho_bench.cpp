#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <vector>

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

void BM_TachoPulse(benchmark::State& state) {
  const int n = int(state.range(0));
  auto path = std::filesystem::temp_directory_path() / ("vexal-bench-signature-" + std::to_string(n));
  {
    std::vector<float> sig(n);
    for (int i = 0; i < n; ++i) sig[i] = float(i % 5) - 2.0f;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(sig.data()), n * 4);
  }
  auto* det = TTachoDetectorCreate(n, path.u16string());
  const auto iv = intervals(n);
  uint32_t tick = 0;
  size_t k = 0;
  double thresh = 0;
  for (int i = 0; i <= n; ++i) {  // fill the window once
    tick += iv[k++ % iv.size()];
    TTachoDetectorNewStick(det, &tick);
  }
  const long before = g_allocs.load();
  for (auto _ : state) {
    tick += iv[k++ % iv.size()];
    TTachoDetectorNewStick(det, &tick);
    benchmark::DoNotOptimize(TTachoDetectorIsTacho(det, thresh));
  }
  const long allocs = g_allocs.load() - before;
  state.counters["allocs_per_pulse"] = benchmark::Counter(double(allocs) / double(state.iterations()));
  if (allocs != 0) state.SkipWithError("a pulse allocated");
  delete det;
  std::filesystem::remove(path);
}
BENCHMARK(BM_TachoPulse)->Arg(60)->Arg(255);

}  // namespace
