// The baseline a benchmark without one of its own is measured against in the same run: a
// plain copy of the bytes one iteration works on (vs_copy: the benchmark's time per
// iteration over the copy's).
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace vexal::bench {

// Seconds of one copy of n bytes between two buffers already in use, the best of five runs of
// enough copies to take a millisecond.
inline double copy_seconds(size_t n) {
  std::vector<char> from(std::max<size_t>(n, 1), 1), to(from.size());
  size_t reps = 1;
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    for (;;) {
      const auto t0 = std::chrono::steady_clock::now();
      for (size_t r = 0; r < reps; ++r) {
        std::memcpy(to.data(), from.data(), n);
        benchmark::ClobberMemory();
      }
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (s < 1e-3 && reps < (size_t(1) << 30)) {
        reps *= 4;
        continue;
      }
      best = std::min(best, s / double(reps));
      break;
    }
  }
  return best;
}

// The benchmark's loop, timed: body once per iteration, then vs_copy for `bytes` per iteration.
template <class Fn>
void against_copy(benchmark::State& state, size_t bytes, Fn&& body) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double per = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                     double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["vs_copy"] = per / copy_seconds(bytes);
}

}  // namespace vexal::bench
