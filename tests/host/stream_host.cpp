// A host that feeds the blade stream of the shared library: gated stages at a steady and at a
// jittering speed, a configured stage that has no sensor pairs yet, and the benchmark rigs one
// pulse per call and in blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/stream_rigs.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

constexpr double kBsTm = 0.025;
constexpr int kBlades = 4;
constexpr uint8_t kTacho = 0;

// The phase at which blade b passes every blade sensor.
double blade_phase(int b) { return (b + 0.5) / kBlades; }

// What the host keeps of each turn it is handed.
struct Turn {
  int32_t stage;
  uint32_t number;
  double duration;
  int32_t sensors;
  std::vector<uint8_t> bad;
  std::vector<std::vector<uint32_t>> marks;
};

struct Host {
  std::vector<Turn> turns;
  static bool call(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
    const TTurn& t = *ring->GetX(ring->Size - 1);
    Turn k{ring->Stage, t.turnnumber, t.duration, ring->NumOfSens, t.ChIsBad, {}};
    for (const auto& row : t.PhMark) {
      k.marks.emplace_back();
      for (TPhMrk m : row) k.marks.back().push_back(m.value());
    }
    static_cast<Host*>(ctx)->turns.push_back(std::move(k));
    return true;
  }
  TurnProc proc() { return TurnProc{&call, this}; }
};

// A gate file that admits, on each blade channel, one pulse per blade near its phase.
void write_gates(const std::u16string& file, const std::vector<uint8_t>& chans) {
  std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
  for (uint8_t c : chans)
    for (int b = 0; b < kBlades; ++b) {
      TAngleGate gt{};
      gt.Chan = c;
      gt.TachoChan = kTacho;
      gt.Blade = uint8_t(b);
      gt.demon = 1;
      gt.lpillar = float(blade_phase(b) - 0.08);
      gt.rpillar = float(blade_phase(b) + 0.08);
      g->AddGt(gt);
    }
  g->Gates2File(file, u"", u"");
}

// A configuration of stages by device channels: each stage has its tacho channel and the blade
// channels of its pairs (one channel serves as both sensors of a pair).
std::unique_ptr<TCfgZov> rig(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& stages) {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  uint16_t sensors = 0;
  auto sensor = [&](uint8_t chan) {
    cfg->Sensors[sensors].Chan = chan;
    return sensors++;
  };
  cfg->CountStage = uint16_t(stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    TStage& st = cfg->Stages[i];
    st.CountBlade = kBlades;
    st.TachoComb.divisor = 0;
    st.TachoComb.sensNumber = uint8_t(sensor(stages[i].first));
    st.CountPairs = uint16_t(stages[i].second.size());
    for (size_t j = 0; j < stages[i].second.size(); ++j) {
      const uint16_t k = sensor(stages[i].second[j]);
      st.Pairs[j].Peak = k;
      st.Pairs[j].Root = k;
    }
  }
  cfg->CountSensors = sensors;
  return cfg;
}

// Revolutions of the given lengths from `start`: the tacho pulse at each start, then every blade
// of every channel at its phase; one more tacho pulse closes the last revolution.
std::vector<TIndex> train(uint32_t start, const std::vector<uint32_t>& lengths, uint8_t tacho,
                          const std::vector<uint8_t>& chans) {
  std::vector<TIndex> out;
  uint32_t at = start;
  for (uint32_t len : lengths) {
    out.push_back(TIndex{tacho, 0, at});
    for (int b = 0; b < kBlades; ++b)
      for (uint8_t c : chans) out.push_back(TIndex{c, 0, at + uint32_t(std::lround(blade_phase(b) * len))});
    at += len;
  }
  out.push_back(TIndex{tacho, 0, at});
  return out;
}

uint32_t mark_of(uint32_t len, int b) {
  const uint32_t off = uint32_t(std::lround(blade_phase(b) * len));
  return TPhMrkImplicit(float(double(off) / double(len))).value();
}

// Every revolution of a gated stage comes back with all its blades in place, at a speed that
// holds (a signal generator, a simulated constant speed) and at one that jitters.
TEST(GatedStage, EveryRealTurnHasItsBlades) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> jitter(-40, 40);
  std::vector<uint32_t> steady(12, 10000), jittering;
  for (int r = 0; r < 12; ++r) jittering.push_back(uint32_t(10000 + jitter(rng)));

  for (const auto* lengths : {&steady, &jittering}) {
    SCOPED_TRACE(lengths == &steady ? "steady speed" : "jitter");
    vexal::test::TempDir dir;
    const std::u16string gates = dir.file("rig.gts");
    write_gates(gates, {3, 5});
    auto cfg = rig({{kTacho, {3, 5}}});
    cfg->NmGates = gates;
    cfg->UseGates = true;
    Host host;
    std::unique_ptr<TBLDStream> s(TBLDStreamCreate(cfg.get(), kBsTm, host.proc(), nullptr, nullptr));
    for (const TIndex& p : train(123456, *lengths, kTacho, {3, 5})) s->AddBld(p);

    // One turn per mark; the first two are the start-up turns, delivered empty.
    ASSERT_EQ(host.turns.size(), lengths->size() + 1);
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(host.turns[k].bad, (std::vector<uint8_t>{1, 1})) << k;
    for (size_t k = 2; k < host.turns.size(); ++k) {
      const Turn& t = host.turns[k];
      const uint32_t len = (*lengths)[k - 2];
      EXPECT_EQ(t.bad, (std::vector<uint8_t>{0, 0})) << "turn " << k;
      if (t.bad != std::vector<uint8_t>{0, 0}) continue;
      EXPECT_DOUBLE_EQ(t.duration, len * kBsTm / 1e6);
      for (size_t n = 0; n < 2; ++n)
        for (int b = 0; b < kBlades; ++b) EXPECT_EQ(t.marks[n][size_t(b)], mark_of(len, b)) << k << " " << b;
    }
    // The gate set measured the real revolutions only; the newest one is not yet delivered.
    EXPECT_EQ(s->fGate[0]->FTurnDuration, (*lengths)[lengths->size() - 2]);
    if (lengths == &steady) {
      EXPECT_EQ(s->fGate[0]->fk, 0.0);
    } else {
      EXPECT_LT(std::fabs(s->fGate[0]->fk), 0.01);
    }
  }
}

// A stage configured before its pairs (the general dialog writes CountPairs 0 for it) delivers
// its revolutions without rows; the stage beside it goes on as before.
TEST(StageWithoutPairs, DeliversTurnsWithoutRowsAndSparesTheOthers) {
  auto cfg = rig({{0, {3}}, {1, {}}});
  Host host;
  std::unique_ptr<TBLDStream> s(TBLDStreamCreate(cfg.get(), kBsTm, host.proc(), nullptr, nullptr));
  EXPECT_EQ(s->NSens[1], 0);
  const std::vector<uint32_t> lengths(6, 8000);
  std::vector<TIndex> a = train(5000, lengths, 0, {3}), b = train(5100, lengths, 1, {});
  std::vector<TIndex> all;
  for (size_t i = 0, j = 0; i < a.size() || j < b.size();)
    all.push_back(j == b.size() || (i < a.size() && a[i].Ticks <= b[j].Ticks) ? a[i++] : b[j++]);
  for (const TIndex& p : all) ASSERT_NO_THROW(s->AddBld(p)) << int(p.Chan) << " at " << p.Ticks;

  std::vector<Turn> first, second;
  for (const Turn& t : host.turns) (t.stage == 0 ? first : second).push_back(t);
  ASSERT_EQ(first.size(), lengths.size() + 1);
  ASSERT_EQ(second.size(), lengths.size() + 1);
  for (size_t k = 2; k < first.size(); ++k) EXPECT_EQ(first[k].bad, std::vector<uint8_t>{0}) << k;
  for (size_t k = 0; k < second.size(); ++k) {
    EXPECT_EQ(second[k].number, k);
    EXPECT_EQ(second[k].sensors, 0);
    EXPECT_TRUE(second[k].bad.empty());
    EXPECT_TRUE(second[k].marks.empty());
    if (k >= 2) {
      EXPECT_DOUBLE_EQ(second[k].duration, 8000 * kBsTm / 1e6);
    }
  }
  EXPECT_EQ(s->TurnCount[1], uint32_t(second.size()));
}

// The library's batch path is there for the host and gives the turns of single calls.
TEST(StreamRigs, SingleCallsAndBlocksThroughTheLibrary) {
  for (const auto& c : vexal::rigs::kExpected) {
    if (c.rig == vexal::rigs::heavy) continue;
    for (size_t block : {size_t(0), size_t(300)}) {
      const vexal::rigs::Digest d = vexal::rigs::replay(c, block);
      EXPECT_EQ(d.turns, c.turns) << c.name << " " << block;
      EXPECT_EQ(d.h, c.checksum) << c.name << " " << block;
    }
  }
}

}  // namespace

// A tick length that is not a positive number would give every revolution a duration of zero
// or below: the stream is refused at creation, on the host's storage as well.
TEST(TickLength, OnlyAPositiveNumberMakesAStream) {
  auto cfg = rig({{kTacho, {3}}});
  Host host;
  for (double tick : {0.0, -0.0, -1.0, std::nan(""), double(INFINITY)}) {
    SCOPED_TRACE(tick);
    EXPECT_THROW(delete TBLDStreamCreate(cfg.get(), tick, host.proc(), nullptr, nullptr), vexal::InvalidOp);
    alignas(TBLDStream) unsigned char storage[sizeof(TBLDStream)];
    EXPECT_THROW(TBLDStreamInCreate(reinterpret_cast<TBLDStream*>(storage), cfg.get(), tick, host.proc(),
                                    nullptr, nullptr),
                 vexal::InvalidOp);
  }
  std::unique_ptr<TBLDStream> s(TBLDStreamCreate(cfg.get(), 1e-3, host.proc(), nullptr, nullptr));
  EXPECT_NE(s, nullptr);
}
