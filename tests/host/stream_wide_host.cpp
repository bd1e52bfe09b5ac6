// Stages of many pulses per revolution through the shared library, up to the largest the
// configuration allows (255 blades, both sensors of 16 pairs): on clean pulses, at constant and
// changing speed, every real revolution comes back with all its blades in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/stream_rigs.h"
#include "support/temp_dir.h"
#include "support/turn_log.h"
#include "vexal/vexal.h"

namespace {

constexpr double kBsTm = 0.025;
constexpr int kRevolutions = 10;
constexpr uint64_t kLength = 4000000;  // ticks of a revolution at constant speed

struct StageSpec {
  int blades;
  int pairs;       // over channels from `first` on, two sensors each
  bool signature;  // marks from the first channel's blades; else a tacho pulse per revolution
};

struct Case {
  const char* name;
  std::vector<StageSpec> stages;
};

struct Rig {
  vexal::test::TempDir dir;
  std::unique_ptr<TCfgZov> cfg{TCfgZOVCreate("@ZOV")};
  std::vector<std::vector<double>> at;  // blade phases per stage
  std::vector<uint8_t> first, tacho;    // per stage: its first blade channel, its tacho channel
  std::vector<TIndex> pulses;
  std::vector<uint64_t> marks;    // the shaft's revolution starts, and the end of the last
  std::vector<uint64_t> lengths;  // of the revolutions
};

// Stages on consecutive channels, each plain stage's tacho on a channel of its own after them.
// Every sensor of a stage sees blade b at its phase, each sensor a little later than the one
// before (less than the narrowest gap between two blades).
std::unique_ptr<Rig> make_rig(const Case& c, bool changing) {
  auto rig = std::make_unique<Rig>();
  TCfgZov& cfg = *rig->cfg;
  cfg.FileName = (rig->dir.path() / "cfg" / "rig.cfg").u16string();
  for (int k = 0; k < 32; ++k) cfg.Sensors[k].Chan = uint16_t(k);
  cfg.CountSensors = 32;
  cfg.CountStage = uint16_t(c.stages.size());
  uint8_t next = 0;
  for (const StageSpec& sp : c.stages) {
    rig->first.push_back(next);
    next = uint8_t(next + 2 * sp.pairs);
  }
  for (size_t i = 0; i < c.stages.size(); ++i) {
    const StageSpec& sp = c.stages[i];
    TStage& st = cfg.Stages[i];
    st.CountBlade = uint16_t(sp.blades);
    st.CountPairs = uint16_t(sp.pairs);
    for (int j = 0; j < sp.pairs; ++j) {
      st.Pairs[j].Peak = uint16_t(rig->first[i] + 2 * j);
      st.Pairs[j].Root = uint16_t(rig->first[i] + 2 * j + 1);
    }
    rig->at.push_back(vexal::rigs::positions(sp.blades, uint32_t(21 + i)));
    rig->tacho.push_back(sp.signature ? rig->first[i] : next++);
    st.TachoComb.divisor = sp.signature ? 254 : 0;
    st.TachoComb.sensNumber = rig->tacho.back();
    if (sp.signature) {
      const std::vector<float> sig = vexal::rigs::signature_of(rig->at.back());
      std::ofstream(rig->dir.path() / ("cfgsignatureCh" + std::to_string(rig->tacho.back())),
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(sig.data()), std::streamsize(sig.size() * sizeof(float)));
    }
  }

  struct Ev {
    uint64_t at;
    uint8_t chan;
  };
  std::vector<Ev> ev;
  uint64_t m = 1000;
  for (int r = 0; r < kRevolutions; ++r) {
    const uint64_t len = changing ? uint64_t(double(kLength) * (1 + 0.2 * std::sin(r * 0.9))) : kLength;
    rig->marks.push_back(m);
    rig->lengths.push_back(len);
    for (size_t i = 0; i < c.stages.size(); ++i) {
      const StageSpec& sp = c.stages[i];
      if (!sp.signature) ev.push_back({m, rig->tacho[i]});
      for (int s = 0; s < 2 * sp.pairs; ++s)
        for (int b = 0; b < sp.blades; ++b) {
          const double ph = rig->at[i][size_t(b)] + 0.012 * s / sp.blades;
          ev.push_back({m + uint64_t(ph * double(len)), uint8_t(rig->first[i] + s)});
        }
    }
    m += len;
  }
  rig->marks.push_back(m);
  for (size_t i = 0; i < c.stages.size(); ++i)
    if (!c.stages[i].signature) ev.push_back({m, rig->tacho[i]});
  std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) { return a.at < b.at; });
  for (const Ev& e : ev) rig->pulses.push_back(TIndex{e.chan, 0, uint32_t(e.at)});
  return rig;
}

TEST(WideStages, EveryRealTurnHasAllItsBlades) {
  const Case cases[] = {
      {"128 blades, 4 sensors", {{128, 2, false}}},
      {"64 blades, 8 sensors", {{64, 4, false}}},
      {"90 blades, 24 sensors", {{90, 12, false}}},
      {"255 blades, 30 sensors", {{255, 15, false}}},
      {"255 blades, every sensor of 16 pairs", {{255, 16, true}}},
      {"a small stage beside a wide one", {{60, 2, false}, {200, 13, false}}},
  };
  for (const Case& c : cases)
    for (bool changing : {false, true})
      for (size_t block : {size_t(0), size_t(1000)}) {
        SCOPED_TRACE(std::string(c.name) + (changing ? ", changing speed" : ", constant speed") +
                     (block ? ", blocks" : ", per pulse"));
        auto rig = make_rig(c, changing);
        vexal::test::TurnLog host;
        std::unique_ptr<TBLDStream> s(TBLDStreamCreate(rig->cfg.get(), kBsTm, host.proc(), nullptr, nullptr));
        vexal::test::feed(*s, rig->pulses, block);
        std::vector<size_t> real(c.stages.size());
        for (const auto& t : host.turns) {
          if (t.number < 2) continue;
          const StageSpec& sp = c.stages[size_t(t.stage)];
          ++real[size_t(t.stage)];
          ASSERT_EQ(std::count(t.bad.begin(), t.bad.end(), 1), 0)
              << "stage " << t.stage << " turn " << t.number;
          if (sp.signature) continue;
          // Revolution r of the shaft, from mark r to mark r + 1: each mark is the blade's
          // offset over the length, as a Single, by the phase-mark rule.
          const size_t r = t.number - 2;
          const uint64_t len = rig->lengths[r];
          EXPECT_DOUBLE_EQ(t.duration, double(len) * kBsTm / 1e6);
          for (int n = 0; n < 2 * sp.pairs; ++n)
            for (int b = 0; b < sp.blades; ++b) {
              const double ph = rig->at[size_t(t.stage)][size_t(b)] + 0.012 * n / sp.blades;
              const double off = double(uint64_t(ph * double(len)));
              ASSERT_EQ(t.marks[size_t(n)][size_t(b)], TPhMrkImplicit(float(off / double(len))).value())
                  << "stage " << t.stage << " turn " << t.number << " sensor " << n << " blade " << b;
            }
        }
        for (size_t i = 0; i < c.stages.size(); ++i)
          EXPECT_GE(real[i], size_t(c.stages[i].signature ? kRevolutions - 4 : kRevolutions - 1))
              << "stage " << i;
      }
}

}  // namespace
