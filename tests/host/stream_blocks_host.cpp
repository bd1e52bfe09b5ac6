// Rigs of two to five stages through the shared library: pulses fed in blocks of any size give
// turn for turn what one pulse per call gives, across the counter's wrap, in order and with
// neighbours out of order (within a stage and across stages), with pulses of channels no stage
// uses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/stream_rigs.h"
#include "vexal/vexal.h"

namespace {

using namespace vexal::rigs;

constexpr int kRevolutions = 24;

struct Turn {
  int32_t stage;
  uint32_t number;
  double duration, komega;
  std::vector<uint8_t> bad;
  std::vector<uint32_t> marks;
  bool operator==(const Turn& o) const {
    return stage == o.stage && number == o.number && std::memcmp(&duration, &o.duration, 8) == 0 &&
           std::memcmp(&komega, &o.komega, 8) == 0 && bad == o.bad && marks == o.marks;
  }
};

struct Host {
  std::vector<Turn> turns;
  static bool call(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
    const TTurn& t = *ring->GetX(ring->Size - 1);
    Turn k{ring->Stage, t.turnnumber, t.duration, t.komega, t.ChIsBad, {}};
    for (const auto& row : t.PhMark)
      for (TPhMrk m : row) k.marks.push_back(m.value());
    static_cast<Host*>(ctx)->turns.push_back(std::move(k));
    return true;
  }
  TurnProc proc() { return TurnProc{&call, this}; }
};

// The first revolutions of the rig's train, moved so that the counter wraps half way through;
// every 50th pulse followed by one of channel 31 (of no stage on rigs of fewer than five
// stages) or of channel 40 (outside the core's channels); with swapped, each pulse swapped with
// its neighbour (the first with the second, the third with the fourth).
std::vector<TIndex> train(const Setup& su, const Rig& rig, bool swapped) {
  size_t marks = 0, n = 0;
  while (n < su.pulses.size() && marks < size_t(kRevolutions) * rig.stages.size() + 1)
    marks += su.pulses[n++].Chan < rig.stages.size();
  const uint32_t shift = 0u - su.pulses[n / 2].Ticks;
  std::vector<TIndex> out;
  for (size_t k = 0; k + 1 < n; ++k) {
    TIndex p = su.pulses[k];
    p.Ticks += shift;
    out.push_back(p);
    if (k % 50 == 49) out.push_back(TIndex{uint8_t(k % 100 == 99 ? 40 : 31), 0, p.Ticks});
  }
  if (swapped)
    for (size_t k = 0; k + 1 < out.size(); k += 2) std::swap(out[k], out[k + 1]);
  return out;
}

std::vector<Turn> run(TCfgZov* cfg, const std::vector<TIndex>& p, size_t block, uint32_t seed) {
  Host host;
  std::unique_ptr<TBLDStream> s(TBLDStreamCreate(cfg, 0.0125, host.proc(), nullptr, nullptr));
  std::mt19937 rng(seed);
  for (size_t k = 0; k < p.size();) {
    const size_t n =
        block == 0 ? 1 : std::min(p.size() - k, std::uniform_int_distribution<size_t>(0, block)(rng));
    if (block == 0)
      s->AddBld(p[k]);
    else
      s->AddBlds(p.data() + k, n);
    k += n;
  }
  return std::move(host.turns);
}

TEST(StageBlocks, EveryTurnAsOnePulsePerCall) {
  for (int stages = 2; stages <= 5; ++stages)
    for (bool changing : {false, true})
      for (bool swapped : {false, true}) {
        SCOPED_TRACE(std::to_string(stages) +
                     (changing ? " stages, changing speed" : " stages, constant speed") +
                     (swapped ? ", neighbours swapped" : ", in order"));
        const Rig rig = plain(stages);
        auto su = make(rig, changing);
        const std::vector<TIndex> p = train(*su, rig, swapped);
        const std::vector<Turn> want = run(su->cfg.get(), p, 0, 0);
        // Worth comparing with: every stage's revolutions come back, real ones with marks.
        size_t real = 0;
        for (const Turn& t : want) real += t.number >= 2 && !t.marks.empty();
        EXPECT_GE(real, size_t(stages) * (kRevolutions - 3));
        for (size_t block : {size_t(2), size_t(7), size_t(300), size_t(5000), p.size()}) {
          const std::vector<Turn> got = run(su->cfg.get(), p, block, uint32_t(block));
          ASSERT_EQ(got.size(), want.size()) << "blocks up to " << block;
          for (size_t k = 0; k < want.size(); ++k)
            ASSERT_TRUE(got[k] == want[k])
                << "blocks up to " << block << ": turn " << want[k].number << " of stage " << want[k].stage;
        }
      }
}

}  // namespace
