// Every turn the benchmark rigs deliver, folded into a checksum that the fast paths of the
// blade stream must keep: the figures were taken from the plain per-pulse path.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/stream_rigs.h"

namespace {

using namespace vexal::rigs;

struct Digest {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  uint64_t turns = 0;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  static bool call(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
    auto& d = *static_cast<Digest*>(ctx);
    const TTurn& t = *ring->GetX(ring->Size - 1);
    d.bytes(&ring->Stage, sizeof ring->Stage);
    d.bytes(&t.turnnumber, sizeof t.turnnumber);
    d.bytes(&t.duration, sizeof t.duration);
    d.bytes(&t.komega, sizeof t.komega);
    d.bytes(t.ChIsBad.data(), t.ChIsBad.size());
    for (const auto& row : t.PhMark)
      for (TPhMrk m : row) {
        const uint32_t v = m.value();
        d.bytes(&v, sizeof v);
      }
    ++d.turns;
    return true;
  }
};

struct Case {
  const char* name;
  bool heavy, changing;
  uint64_t turns, checksum;
};

// Two passes of each train, so the second runs across the wrap of the tick counter.
const Case kCases[] = {
    {"light", false, false, 4096, 0xc93aa58bc9d78c23},
    {"light changing", false, true, 4096, 0xca7c2bcc6ba9672d},
    {"heavy", true, false, 5120, 0xfa821d02960f8652},
    {"heavy changing", true, true, 5120, 0x75d38ce324b4034f},
};
constexpr int kPasses = 2;

// Feeds the train kPasses times, one pulse at a time (block 0) or in blocks of random sizes
// from 0 to block.
Digest replay(const Case& c, size_t block, uint32_t seed = 1) {
  auto su = make(c.heavy ? heavy() : light(), c.changing);
  Digest d;
  std::unique_ptr<TBLDStream> s(
      TBLDStreamCreate(su->cfg.get(), 0.0125, TurnProc{&Digest::call, &d}, nullptr, nullptr));
  std::mt19937 rng(seed);
  for (int pass = 0; pass < kPasses; ++pass) {
    const TIndex* p = su->pulses.data();
    size_t left = su->pulses.size();
    if (block == 0) {
      for (size_t i = 0; i < left; ++i) s->AddBld(p[i]);
      continue;
    }
    while (left > 0) {
      const size_t n = std::min(left, size_t(std::uniform_int_distribution<size_t>(0, block)(rng)));
      s->AddBlds(p, n);
      p += n;
      left -= n;
    }
  }
  return d;
}

TEST(StreamRigs, TurnsAsTheyWereDelivered) {
  for (const Case& c : kCases) {
    const Digest d = replay(c, 0);
    EXPECT_EQ(d.turns, c.turns) << c.name;
    EXPECT_EQ(d.h, c.checksum) << c.name << " 0x" << std::hex << d.h;
  }
}

}  // namespace

TEST(StreamRigs, BlocksGiveTheSameTurns) {
  const Case& light_changing = kCases[1];
  const Case& heavy_changing = kCases[3];
  for (const Case* c : {&light_changing, &heavy_changing})
    for (size_t block : {size_t(1), size_t(7), size_t(4096)}) {
      const Digest d = replay(*c, block, uint32_t(block));
      EXPECT_EQ(d.turns, c->turns) << c->name << " " << block;
      EXPECT_EQ(d.h, c->checksum) << c->name << " " << block;
    }
}
