// The tick counter's wrap placed at every point of a revolution, through the shared library: a
// plain-tacho stage and a blade-signature stage, with and without gates, fed one pulse per call
// and in blocks, must deliver every turn of the same run without the wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/stream_rigs.h"
#include "support/temp_dir.h"
#include "support/turn_log.h"
#include "vexal/vexal.h"

namespace {

constexpr double kBsTm = 0.025;
constexpr int kRevolutions = 12;
constexpr int kWrapped = 6;  // the revolution the wrap is placed in

struct StageSpec {
  int blades;
  uint8_t tacho;  // the tacho channel; of a signature stage its first blade channel
  bool signature;
  std::vector<uint8_t> chans;
};
const StageSpec kStages[] = {{7, 0, false, {1, 2, 3, 4}}, {9, 5, true, {5, 6}}};

using Turn = vexal::test::LoggedTurn;

// The rig's configuration in dir (with the signature stage's reference beside it), gated where
// asked: a gate per blade of the plain stage's sensors around the blade's phase.
struct WrapRig {
  vexal::test::TempDir dir;
  std::unique_ptr<TCfgZov> cfg{TCfgZOVCreate("@ZOV")};
  std::vector<std::vector<double>> at;  // blade phases per stage

  explicit WrapRig(bool gated) {
    TCfgZov& c = *cfg;
    c.FileName = (dir.path() / "cfg" / "rig.cfg").u16string();
    for (int k = 0; k < 32; ++k) c.Sensors[k].Chan = uint16_t(k);
    c.CountSensors = 32;
    c.CountStage = 2;
    for (size_t i = 0; i < 2; ++i) {
      const StageSpec& sp = kStages[i];
      TStage& st = c.Stages[i];
      st.CountBlade = uint16_t(sp.blades);
      st.TachoComb.divisor = sp.signature ? 254 : 0;
      st.TachoComb.sensNumber = sp.tacho;
      st.CountPairs = uint16_t(sp.chans.size() / 2);
      for (size_t j = 0; j < st.CountPairs; ++j) {
        st.Pairs[j].Peak = sp.chans[2 * j];
        st.Pairs[j].Root = sp.chans[2 * j + 1];
      }
      at.push_back(vexal::rigs::positions(sp.blades, uint32_t(3 + i)));
      if (sp.signature) {
        const std::vector<float> sig = vexal::rigs::signature_of(at.back());
        std::ofstream(dir.path() / ("cfgsignatureCh" + std::to_string(sp.tacho)), std::ios::binary)
            .write(reinterpret_cast<const char*>(sig.data()), std::streamsize(sig.size() * sizeof(float)));
      }
    }
    if (!gated) return;
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    for (uint8_t ch : kStages[0].chans)
      for (int b = 0; b < kStages[0].blades; ++b) {
        TAngleGate gt{};
        gt.Chan = ch;
        gt.TachoChan = kStages[0].tacho;
        gt.Blade = uint8_t(b);
        gt.demon = 1;
        gt.lpillar = float(at[0][size_t(b)] - 0.02);
        gt.rpillar = float(at[0][size_t(b)] + 0.06);
        g->AddGt(gt);
      }
    c.NmGates = dir.file("rig.gts");
    c.UseGates = true;
    g->Gates2File(c.NmGates, u"", u"");
  }
};

struct Train {
  std::vector<TIndex> pulses;  // ticks from 0 on
  uint64_t from, to;           // the revolution the wrap is placed in
};

// kRevolutions revolutions of the shaft; each stage's blades at their phases, each sensor a
// little later than the one before; at changing speed the lengths go up and down by 15 %.
Train make_train(const WrapRig& su, bool changing) {
  Train t{};
  struct Ev {
    uint64_t at;
    uint8_t chan;
  };
  std::vector<Ev> ev;
  uint64_t m = 0;
  for (int r = 0; r <= kRevolutions; ++r) {
    const uint64_t len = changing ? uint64_t(4000 * (1 + 0.15 * std::sin(r * 1.3))) : 4000;
    if (r == kWrapped) t.from = m, t.to = m + len;
    for (size_t i = 0; i < 2; ++i) {
      const StageSpec& sp = kStages[i];
      if (!sp.signature) ev.push_back({m, sp.tacho});
      if (r == kRevolutions) continue;  // only the closing mark
      for (size_t s = 0; s < sp.chans.size(); ++s)
        for (int b = 0; b < sp.blades; ++b)
          ev.push_back({m + uint64_t((su.at[i][size_t(b)] + 0.01 * double(s)) * double(len)), sp.chans[s]});
    }
    m += len;
  }
  std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) { return a.at < b.at; });
  for (const Ev& e : ev) t.pulses.push_back(TIndex{e.chan, 0, uint32_t(e.at)});
  // In the wrap's revolution every third pair of neighbours arrives the wrong way round, which
  // the stream repairs where both are of one stage; some pair straddles each wrap there.
  for (size_t i = 0; i + 1 < t.pulses.size(); ++i)
    if (t.pulses[i].Ticks >= t.from && t.pulses[i + 1].Ticks <= t.to && i % 3 == 0)
      std::swap(t.pulses[i], t.pulses[i + 1]);
  return t;
}

// The turns of the train with every tick moved by shift (mod 2^32): one pulse per call
// (block 0), or in blocks of that many pulses.
std::vector<Turn> run(TCfgZov* cfg, const std::vector<TIndex>& train, uint32_t shift, size_t block) {
  vexal::test::TurnLog log;
  std::unique_ptr<TBLDStream> s(TBLDStreamCreate(cfg, kBsTm, log.proc(), nullptr, nullptr));
  std::vector<TIndex> moved = train;
  for (TIndex& p : moved) p.Ticks += shift;
  vexal::test::feed(*s, moved, block);
  return std::move(log.turns);
}

TEST(CounterWrap, EveryTurnAsWithoutTheWrap) {
  for (bool gated : {false, true})
    for (bool changing : {false, true}) {
      SCOPED_TRACE(std::string(gated ? "gated" : "ungated") +
                   (changing ? ", changing speed" : ", constant speed"));
      WrapRig su(gated);
      const Train train = make_train(su, changing);
      // The run without the wrap starts in the upper half of the counter, as the wrapped runs do:
      // the signature detector's window starts out with zero ticks, which a first pulse in the
      // lower half would take as a long interval before it.
      const std::vector<Turn> want = run(su.cfg.get(), train.pulses, 3u << 30, 0);
      // The run without the wrap is worth comparing with: every real revolution of both stages.
      size_t good[2] = {};
      for (const Turn& t : want)
        good[t.stage] += t.number >= 2 && std::count(t.bad.begin(), t.bad.end(), 1) == 0;
      EXPECT_EQ(good[0], size_t(kRevolutions - 1));
      EXPECT_GE(good[1], size_t(kRevolutions - 3));

      // The wrap before each tick of the revolution and just after it, and every few ticks.
      std::set<uint64_t> wraps;
      for (uint64_t w = train.from - 3; w <= train.to + 3; w += 5) wraps.insert(w);
      for (const TIndex& p : train.pulses)
        if (p.Ticks >= train.from && p.Ticks <= train.to) wraps.insert({p.Ticks, p.Ticks + 1uLL});
      for (uint64_t w : wraps) {
        // Tick w of the train becomes 0.
        const uint32_t shift = uint32_t((uint64_t(1) << 32) - w);
        for (size_t block : {size_t(0), size_t(5), train.pulses.size()}) {
          const std::vector<Turn> got = run(su.cfg.get(), train.pulses, shift, block);
          ASSERT_EQ(got.size(), want.size()) << "wrap at " << w << ", block " << block;
          for (size_t k = 0; k < want.size(); ++k)
            ASSERT_TRUE(got[k] == want[k])
                << "wrap at tick " << w << " of the train (revolution from " << train.from << "), block "
                << block << ": turn " << want[k].number << " of stage " << want[k].stage;
        }
      }
    }
}

}  // namespace
