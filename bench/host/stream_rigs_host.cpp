// The blade stream rigs fed through the shared library (vexal.dll under Wine in the Windows
// stage of the test command): nanoseconds per pulse one call each and in blocks of 4,096,
// beside a copy of the same pulses into a ring and a trivial call per pulse. Prints figures;
// it checks nothing but that the turns are the ones the rigs deliver.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "support/stream_rigs.h"

namespace {

using namespace vexal::rigs;
using Clock = std::chrono::steady_clock;

template <class Fn>
double best_of(int runs, Fn fn) {
  double best = 1e300;
  for (int k = 0; k < runs; ++k) {
    const auto t0 = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main() {
  int status = 0;
  std::printf("%-18s %10s %10s %10s %10s %9s %9s\n", "rig", "call ns", "block ns", "copy ns", "floor ns",
              "call/flr", "blk/copy");
  for (const Expected& c : kExpected) {
    auto su = make(c.rig(), c.changing);
    const std::vector<TIndex>& p = su->pulses;
    const double n = double(p.size());
    Digest d;
    std::unique_ptr<TBLDStream> s(TBLDStreamCreate(su->cfg.get(), 0.0125, d.proc(), nullptr, nullptr));
    for (int pass = 0; pass < kPasses; ++pass)
      for (const TIndex& x : p) s->AddBld(x);
    if (d.turns != c.turns || d.h != c.checksum) {
      std::printf("%s: the turns differ from the rig's\n", c.name);
      status = 1;
    }
    const double call = best_of(3, [&] {
      for (const TIndex& x : p) s->AddBld(x);
    });
    const double block = best_of(3, [&] {
      for (size_t i = 0; i < p.size(); i += 4096)
        s->AddBlds(p.data() + i, std::min<size_t>(4096, p.size() - i));
    });
    std::vector<TIndex> ring(1024);
    const double copy = best_of(5, [&] {
      size_t k = 0;
      for (const TIndex& x : p) {
        ring[k] = x;
        k = (k + 1) & 1023;
      }
      asm volatile("" : : "r"(ring.data()) : "memory");
    });
    CallRing cr;
    const double floor = best_of(5, [&] {
      for (const TIndex& x : p) copy_one(&cr, x);
      asm volatile("" : : "r"(cr.slots.data()) : "memory");
    });
    std::printf("%-18s %10.2f %10.2f %10.2f %10.2f %9.2f %9.2f\n", c.name, call / n * 1e9, block / n * 1e9,
                copy / n * 1e9, floor / n * 1e9, call / floor, block / copy);
  }
  return status;
}
