// The blade stream on small rigs: turns, marks and bad sensors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "stream/ahead.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

namespace pf = vexal::platform;

TIndex P(uint8_t chan, uint32_t ticks) { return TIndex{chan, 0, ticks}; }

uint32_t mark_of(double phase) { return TPhMrkImplicit(float(phase)).value(); }

// One stage of a test rig, by device channels; the rig gives each channel one sensor.
struct StageSpec {
  uint16_t blades;
  uint8_t divisor;
  uint16_t tacho;                                    // channel of the tacho sensor
  std::vector<std::pair<uint16_t, uint16_t>> pairs;  // (peak, root) channels
};

std::unique_ptr<TCfgZov> rig(const std::vector<StageSpec>& stages,
                             const std::u16string& file = u"cfg/rig.cfg") {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  std::map<uint16_t, uint16_t> sensor_of;
  auto sensor = [&](uint16_t chan) {
    auto [it, added] = sensor_of.emplace(chan, uint16_t(sensor_of.size()));
    if (added) {
      cfg->Sensors[it->second].Chan = chan;
      cfg->CountSensors = uint16_t(sensor_of.size());
    }
    return it->second;
  };
  cfg->FileName = file;
  cfg->CountStage = uint16_t(stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    TStage& st = cfg->Stages[i];
    st.CountBlade = stages[i].blades;
    st.CountPairs = uint16_t(stages[i].pairs.size());
    st.TachoComb.divisor = stages[i].divisor;
    st.TachoComb.sensNumber = uint8_t(sensor(stages[i].tacho));
    for (size_t j = 0; j < stages[i].pairs.size(); ++j) {
      st.Pairs[j].Peak = sensor(stages[i].pairs[j].first);
      st.Pairs[j].Root = sensor(stages[i].pairs[j].second);
    }
  }
  return cfg;
}

// What the callback saw of the newest turn of the ring it was handed.
struct Seen {
  int32_t stage;
  TTurnFIFO* ring;
  void *owner, *point1, *point2;
  uint32_t number;
  double duration, komega;
  std::vector<uint8_t> bad;
  std::vector<std::vector<uint32_t>> marks;
};

struct Recorder {
  std::vector<Seen> seen;
  int fail_at = -1;  // the callback raises on this call (counted from 0)

  static bool call(void* ctx, TTurnFIFO*& ring, void* owner, void* p1, void* p2) {
    auto& r = *static_cast<Recorder*>(ctx);
    const TTurn& t = *ring->GetX(ring->Size - 1);
    Seen s{ring->Stage, ring, owner, p1, p2, t.turnnumber, t.duration, t.komega, t.ChIsBad, {}};
    for (const auto& row : t.PhMark) {
      s.marks.emplace_back();
      for (TPhMrk m : row) s.marks.back().push_back(m.value());
    }
    r.seen.push_back(std::move(s));
    if (int(r.seen.size()) - 1 == r.fail_at) throw std::runtime_error("host");
    return true;
  }
  TurnProc proc() { return TurnProc{&call, this}; }
  std::vector<Seen> of_stage(int32_t st) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.stage == st) out.push_back(s);
    return out;
  }
};

int kOwner, kPoint;
constexpr double kBsTm = 0.025;

std::unique_ptr<TBLDStream> stream(TCfgZov& cfg, Recorder& rec) {
  return std::unique_ptr<TBLDStream>(TBLDStreamCreate(&cfg, kBsTm, rec.proc(), &kOwner, &kPoint));
}

// A synthetic train: revolutions of the given lengths, every blade of every sensor at a known
// tick offset within its revolution, the tacho pulse at each revolution's start.
struct Train {
  std::vector<TIndex> pulses;
  std::vector<int64_t> length;                            // per revolution, ticks
  std::vector<std::vector<std::vector<int64_t>>> offset;  // [revolution][sensor][blade]
  // The phase of a blade in its revolution, exactly.
  long double phase(size_t r, size_t s, size_t b) const {
    return static_cast<long double>(offset[r][s][b]) / length[r];
  }
};

Train make_train(uint32_t start, const std::vector<int64_t>& lengths, uint8_t tacho,
                 const std::vector<uint8_t>& chans, int blades, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  // Blade b of sensor s sits near (b + 0.5) / blades plus the sensor's own offset.
  std::vector<std::vector<double>> ph(chans.size(), std::vector<double>(size_t(blades)));
  for (size_t s = 0; s < chans.size(); ++s)
    for (int b = 0; b < blades; ++b)
      ph[s][size_t(b)] = (b + 0.5 + jitter(rng) + 0.11 * double(s)) / (blades + 1);
  Train t;
  t.length = lengths;
  uint64_t m = start;
  for (int64_t len : lengths) {
    struct Ev {
      uint64_t at;
      uint8_t chan;
    };
    std::vector<Ev> ev{{m, tacho}};
    auto& rev = t.offset.emplace_back();
    for (size_t s = 0; s < chans.size(); ++s) {
      auto& row = rev.emplace_back();
      for (int b = 0; b < blades; ++b) {
        row.push_back(std::llround(ph[s][size_t(b)] * double(len)));
        ev.push_back({m + uint64_t(row.back()), chans[s]});
      }
    }
    std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) { return a.at < b.at; });
    for (const Ev& e : ev) t.pulses.push_back(P(e.chan, uint32_t(e.at)));
    m += uint64_t(len);
  }
  t.pulses.push_back(P(tacho, uint32_t(m)));  // closes the last revolution
  return t;
}

TEST(BladeStream, BuildRoutesChannelsAndSizesTheRings) {
  // Channel 9 is named by both stages and ends with the last; stage 1's sensors are numbered
  // by increasing channel whatever the pair order.
  auto cfg = rig({{4, 0, 0, {{3, 5}, {9, 9}}}, {6, 2, 1, {{12, 9}, {7, 7}}}});
  Recorder rec;
  auto s = stream(*cfg, rec);
  EXPECT_EQ(s->fchans[3].Stage, 0);
  EXPECT_EQ(s->fchans[5].Stage, 0);
  EXPECT_EQ(s->fchans[9].Stage, 1);
  EXPECT_EQ(s->fchans[0].Stage, 65535);
  EXPECT_EQ(s->fchans[31].Stage, 65535);
  EXPECT_EQ(s->NSens[0], 2);
  EXPECT_EQ(s->NSens[1], 3);
  EXPECT_EQ(s->fchans[7].NmbInStage, 0);
  EXPECT_EQ(s->fchans[9].NmbInStage, 1);
  EXPECT_EQ(s->fchans[12].NmbInStage, 2);
  ASSERT_EQ(s->TurnFIFOs.size(), 2u);
  ASSERT_EQ(s->Tachos.size(), 2u);
  ASSERT_EQ(s->Rcvr.size(), 2u);
  EXPECT_EQ(s->TurnFIFOs[1]->NOC, (std::vector<uint16_t>{7, 9, 12}));
  EXPECT_EQ(s->TurnFIFOs[1]->Size, 4u);
  EXPECT_EQ(s->TurnFIFOs[1]->Stage, 1);
  EXPECT_EQ(s->TurnFIFOs[1]->NumOfSens, 3);
  EXPECT_EQ(s->TurnFIFOs[1]->NumOfLop, 6);
  EXPECT_EQ(s->Tachos[0]->Size, 5u);
  EXPECT_EQ(s->Rcvr[0]->Size, 1024u);
  EXPECT_EQ(s->ftachochan[0], 0);
  EXPECT_EQ(s->ftachochan[1], 1);
  EXPECT_EQ(s->ftachodiv[0], 1);
  EXPECT_EQ(s->ftachodiv[1], 3);
  EXPECT_FALSE(s->flgsignature[0]);
  EXPECT_EQ(s->fGate[0], nullptr);
  EXPECT_EQ(s->fBaseTime, kBsTm);
  EXPECT_EQ(s->fdc, cfg.get());
  EXPECT_EQ(s->fCfgPath, u"cfg");
  EXPECT_EQ(s->fPoint2, nullptr);
}

TEST(BladeStream, OneRevolutionOfTwoSensors) {
  auto cfg = rig({{4, 0, 0, {{3, 3}, {5, 5}}}});
  Recorder rec;
  auto s = stream(*cfg, rec);
  const uint32_t on3[] = {2100, 2350, 2600, 2850}, on5[] = {2150, 2400, 2650, 2900};
  for (uint32_t t : {1000u, 2000u}) s->AddBld(P(0, t));
  for (int b = 0; b < 4; ++b) {
    s->AddBld(P(3, on3[b]));
    s->AddBld(P(5, on5[b]));
  }
  for (uint32_t t : {3000u, 4000u}) s->AddBld(P(0, t));

  ASSERT_EQ(rec.seen.size(), 4u);
  for (uint32_t n = 0; n < 4; ++n) {
    EXPECT_EQ(rec.seen[n].number, n);
    EXPECT_EQ(rec.seen[n].ring, s->TurnFIFOs[0]);
    EXPECT_EQ(rec.seen[n].stage, 0);
    EXPECT_EQ(rec.seen[n].owner, &kOwner);
    EXPECT_EQ(rec.seen[n].point1, &kPoint);
    EXPECT_EQ(rec.seen[n].point2, nullptr);
  }
  // The first two turns come from mark slots not yet written: empty.
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(rec.seen[n].duration, 0.0);
    EXPECT_EQ(rec.seen[n].bad, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(rec.seen[n].marks, (std::vector<std::vector<uint32_t>>(2, {0, 0, 0, 0})));
  }
  // The turn at mark 3,000 is the revolution from 1,000 to 2,000: no pulses.
  EXPECT_EQ(rec.seen[2].bad, (std::vector<uint8_t>{1, 1}));
  const Seen& t = rec.seen[3];
  EXPECT_DOUBLE_EQ(t.duration, 1000 * kBsTm / 1000000);
  EXPECT_EQ(t.bad, (std::vector<uint8_t>{0, 0}));
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(t.marks[0][b], mark_of((on3[b] - 2000) / 1000.0)) << b;
    EXPECT_EQ(t.marks[1][b], mark_of((on5[b] - 2000) / 1000.0)) << b;
  }
  EXPECT_EQ(s->TurnCount[0], 4u);
  EXPECT_EQ(s->TurnFIFOs[0]->completeness(), 4u);
}

// A pulse in a stage's ring whose channel has no sensor of the stage (a host put it there)
// makes its revolution raise, also when every sensor has exactly its blades.
TEST(BladeStream, APulseOfNoSensorInTheRingRaises) {
  auto cfg = rig({{4, 0, 0, {{3, 3}, {5, 5}}}});
  Recorder rec;
  auto s = stream(*cfg, rec);
  for (uint32_t t : {1000u, 2000u}) s->AddBld(P(0, t));
  for (uint32_t b = 0; b < 4; ++b) {
    s->AddBld(P(3, 2100 + 250 * b));
    s->AddBld(P(5, 2150 + 250 * b));
  }
  s->Rcvr[0]->Add(P(40, 2950));
  s->AddBld(P(0, 3000));
  EXPECT_THROW(s->AddBld(P(0, 4000)), vexal::RangeError);
}

// A host that touches the stage's pulse ring or routing between two marks: the turn is what
// the ring and the routing hold when it is assembled, not what the stream stored. (The ticks
// start high, where nothing else keeps the stream from its record of the pulses.)
TEST(BladeStream, TheRingAsTheHostLeftItMakesTheTurn) {
  constexpr uint32_t T = 1u << 26;
  const uint32_t on3[] = {2100, 2350, 2600, 2850}, on5[] = {2150, 2400, 2650, 2900};
  struct Case {
    const char* name;
    std::function<void(TBLDStream&, uint32_t)> during;  // after the b-th pulses of the revolution
    std::function<void(TBLDStream&)> after;             // after its closing mark
    std::vector<uint8_t> bad;
    std::vector<std::vector<uint32_t>> marks;
  };
  auto m = [](uint32_t t) { return mark_of((t - 2000) / 1000.0); };
  const std::vector<uint32_t> row3{m(2100), m(2350), m(2600), m(2850)},
      row5{m(2150), m(2400), m(2650), m(2900)};
  const Case cases[] = {
      {"as stored", nullptr, nullptr, {0, 0}, {row3, row5}},
      {"a pulse added to the ring",
       [](TBLDStream& s, uint32_t b) {
         if (b == 0) s.Rcvr[0]->Add(P(3, T + 2200));
       },
       nullptr,
       {1, 0},
       {{m(2100), m(2200), m(2350), m(2600)}, row5}},
      {"the ring filled",
       nullptr,
       [](TBLDStream& s) { s.Rcvr[0]->Fill(T + 1500); },
       {1, 1},
       {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"the sensors renumbered",
       nullptr,
       [](TBLDStream& s) { std::swap(s.fchans[3].NmbInStage, s.fchans[5].NmbInStage); },
       {0, 0},
       {row5, row3}},
      {"many surplus pulses",
       [](TBLDStream& s, uint32_t b) {
         for (uint32_t i = 1; b == 3 && i <= 30; ++i) s.AddBld(P(3, T + 2850 + i));
       },
       nullptr,
       {1, 0},
       {row3, row5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cfg = rig({{4, 0, 0, {{3, 3}, {5, 5}}}});
    Recorder rec;
    auto s = stream(*cfg, rec);
    for (uint32_t t : {1000u, 2000u}) s->AddBld(P(0, T + t));
    for (uint32_t b = 0; b < 4; ++b) {
      s->AddBld(P(3, T + on3[b]));
      s->AddBld(P(5, T + on5[b]));
      if (c.during) c.during(*s, b);
    }
    s->AddBld(P(0, T + 3000));
    if (c.after) c.after(*s);
    s->AddBld(P(0, T + 4000));
    ASSERT_EQ(rec.seen.size(), 4u);
    EXPECT_EQ(rec.seen[3].bad, c.bad);
    EXPECT_EQ(rec.seen[3].marks, c.marks);
  }
}

TEST(BladeStream, EveryBladeComesBackWithinOneStep) {
  const std::vector<uint8_t> chans{4, 6, 9, 13};
  struct Case {
    const char* name;
    uint32_t start;
    std::vector<int64_t> lengths;
    bool swap;  // two neighbouring blade pulses arrive in the wrong order
  };
  const std::vector<int64_t> steady(12, 2000003);
  std::vector<int64_t> changing;
  for (int r = 0; r < 12; ++r) changing.push_back(2400000 - 60000 * r + (r % 3) * 7001);
  const Case cases[] = {
      {"steady", 1000, steady, false},
      {"changing speed", 77, changing, false},
      {"tick counter wraps", uint32_t(4294967296.0 - 5.5 * 2000003), steady, false},
      {"one pulse out of order", 5000, changing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cfg = rig({{12, 0, 1, {{4, 6}, {9, 13}}}});
    Recorder rec;
    auto s = stream(*cfg, rec);
    Train train = make_train(c.start, c.lengths, 1, chans, 12, 7);
    if (c.swap) {
      size_t i = train.pulses.size() / 2;
      while (train.pulses[i].Chan == 1 || train.pulses[i + 1].Chan == 1) ++i;
      std::swap(train.pulses[i], train.pulses[i + 1]);
    }
    for (const TIndex& p : train.pulses) s->AddBld(p);

    ASSERT_EQ(rec.seen.size(), c.lengths.size() + 1);
    for (size_t j = 2; j < rec.seen.size(); ++j) {
      const Seen& t = rec.seen[j];
      const size_t r = j - 2;  // the turn at mark j is the revolution between marks j-2 and j-1
      EXPECT_DOUBLE_EQ(t.duration, double(c.lengths[r]) * kBsTm / 1e6);
      EXPECT_EQ(t.bad, (std::vector<uint8_t>(4, 0))) << "turn " << j;
      for (size_t sn = 0; sn < 4; ++sn)
        for (size_t b = 0; b < 12; ++b) {
          const int64_t want = int64_t(std::trunc(train.phase(r, sn, b) * 16777215.0L));
          EXPECT_LE(std::abs(int64_t(t.marks[sn][b]) - want), 1)
              << "turn " << j << " sensor " << sn << " blade " << b;
        }
    }
  }
}

TEST(BladeStream, DivisorMarksEveryKPlusFirstPulse) {
  auto cfg = rig({{2, 2, 0, {{3, 3}}}});
  Recorder rec;
  auto s = stream(*cfg, rec);
  std::vector<int> marks;
  for (int n = 1; n <= 10; ++n) {
    const size_t before = rec.seen.size();
    s->AddBld(P(0, uint32_t(1000 * n)));
    if (rec.seen.size() > before) marks.push_back(n);
  }
  EXPECT_EQ(marks, (std::vector<int>{1, 4, 7, 10}));
  EXPECT_EQ(s->ftachocnt[0], 1);
}

TEST(BladeStream, PulseRingRepairsOneStepOfDisorder) {
  auto cfg = rig({{4, 0, 0, {{3, 5}}}});
  Recorder rec;
  auto s = stream(*cfg, rec);
  TBldFIFO& r = *s->Rcvr[0];
  auto newest = [&](uint32_t back) { return r.GetBld(r.Size - 1 - back).Ticks; };
  s->AddBld(P(3, 100));
  s->AddBld(P(5, 200));
  s->AddBld(P(3, 150));  // earlier than the newest: stored before it
  EXPECT_EQ(newest(0), 200u);
  EXPECT_EQ(newest(1), 150u);
  EXPECT_EQ(newest(2), 100u);
  EXPECT_EQ(r.GetBld(r.Size - 2).Chan, 3);
  s->AddBld(P(5, 120));  // two places out of order: not repaired
  EXPECT_EQ(newest(0), 200u);
  EXPECT_EQ(newest(1), 120u);
  EXPECT_EQ(newest(2), 150u);
  EXPECT_EQ(r.completeness(), 4u);
}

TEST(BladeStream, PulsesOutsideTheStagesAreIgnored) {
  auto cfg = rig({{1, 0, 0, {{3, 3}}}, {1, 0, 2, {{4, 4}}}});
  cfg->Sensors[cfg->CountSensors].Chan = 40;  // a tacho sensor on a channel the core does not use
  cfg->Stages[1].TachoComb.sensNumber = uint8_t(cfg->CountSensors);
  Recorder rec;
  auto s = stream(*cfg, rec);
  for (TIndex p : {P(7, 10), P(31, 20), P(32, 30), P(40, 40), P(255, 50)}) s->AddBld(p);
  for (TBldFIFO* r : s->Rcvr) EXPECT_EQ(r->completeness(), 0u);
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(s->ftachochan[1], 40);
  EXPECT_EQ(s->ftachocnt[1], 0);
}

// Feeds marks at the given ticks with the given blade pulses between them; returns the turns.
struct Script {
  TBLDStream& s;
  void marks(std::initializer_list<uint32_t> ticks, uint8_t chan = 0) {
    for (uint32_t t : ticks) s.AddBld(P(chan, t));
  }
  void pulses(uint8_t chan, std::initializer_list<uint32_t> ticks) {
    for (uint32_t t : ticks) s.AddBld(P(chan, t));
  }
};

TEST(BladeStream, SurplusPulsesAndAFullPulseRing) {
  {
    // Five pulses for four blades: the first four are placed, the sensor is bad.
    auto cfg = rig({{4, 0, 0, {{3, 3}}}});
    Recorder rec;
    auto s = stream(*cfg, rec);
    Script f{*s};
    f.marks({1000, 2000});
    f.pulses(3, {2100, 2300, 2500, 2700, 2900});
    f.marks({3000, 4000});
    const Seen& t = rec.seen.back();
    EXPECT_EQ(t.bad, std::vector<uint8_t>{1});
    EXPECT_EQ(t.marks[0], (std::vector<uint32_t>{mark_of(0.1), mark_of(0.3), mark_of(0.5), mark_of(0.7)}));
  }
  {
    // 1,024 pulses all later than the revolution's start: the scan stops at the oldest
    // stored pulse, which is not placed.
    auto cfg = rig({{255, 0, 0, {{3, 3}}}});
    Recorder rec;
    auto s = stream(*cfg, rec);
    Script f{*s};
    f.marks({10000, 20000});
    for (uint32_t i = 0; i < 1024; ++i) s->AddBld(P(3, 20001 + 9 * i));
    f.marks({30000, 40000});
    const Seen& t = rec.seen.back();
    EXPECT_EQ(t.bad, std::vector<uint8_t>{1});
    EXPECT_EQ(t.marks[0][0], mark_of(10.0 / 10000));  // the second pulse, at 20,010
    EXPECT_EQ(t.marks[0][254], mark_of((9.0 * 255 + 1) / 10000));
  }
}

TEST(BladeStream, KomegaAndBackwardMarks) {
  auto cfg = rig({{1, 0, 0, {{3, 3}}}});
  Recorder rec;
  auto s = stream(*cfg, rec);
  Script f{*s};
  // Revolutions of 1,000, 1,000, 1,100, 0 and 900 ticks, then one whose end runs backwards.
  f.marks({1000, 2000, 3000, 4100, 4100, 5000, 6000, 5500, 7000});
  ASSERT_EQ(rec.seen.size(), 9u);
  auto dur = [](double ticks) { return ticks * kBsTm / 1e6; };
  std::vector<double> k(9, 0.0);
  for (size_t j = 1; j < 9; ++j) {
    const double prev = rec.seen[j - 1].duration, now = rec.seen[j].duration;
    const double change = prev != 0 ? (prev - now) / 2 / (prev + now) : 0;
    k[j] = 0.1 * change + 0.9 * k[j - 1];
  }
  const double want_dur[] = {0, 0, dur(1000), dur(1000), dur(1100), 0, dur(900), dur(1000), dur(800000)};
  for (size_t j = 0; j < 9; ++j) {
    EXPECT_DOUBLE_EQ(rec.seen[j].duration, want_dur[j]) << j;
    EXPECT_DOUBLE_EQ(rec.seen[j].komega, k[j]) << j;
  }
  EXPECT_LT(rec.seen[4].komega, 0);                                // slowing down
  EXPECT_DOUBLE_EQ(rec.seen[6].komega, 0.9 * rec.seen[5].komega);  // after a turn of length 0
}

TEST(BladeStream, TachoOnAnyChannelAndSharedTacho) {
  {
    auto cfg = rig({{2, 0, 7, {{3, 3}}}});
    Recorder rec;
    auto s = stream(*cfg, rec);
    Script f{*s};
    f.marks({1000, 2000}, 7);
    f.pulses(3, {2250, 2750});
    f.marks({3000, 4000}, 7);
    ASSERT_EQ(rec.seen.size(), 4u);
    EXPECT_EQ(rec.seen[3].stage, 0);
    EXPECT_EQ(rec.seen[3].marks[0], (std::vector<uint32_t>{mark_of(0.25), mark_of(0.75)}));
    EXPECT_EQ(s->TurnCount[0], 4u);
  }
  {
    // Two stages on one tacho channel: each mark is a turn of each stage, with its own pulses.
    auto cfg = rig({{2, 0, 0, {{3, 3}}}, {1, 1, 0, {{4, 5}}}});
    Recorder rec;
    auto s = stream(*cfg, rec);
    Script f{*s};
    f.marks({1000, 2000});
    f.pulses(3, {2100, 2600});
    f.pulses(4, {2200});
    f.pulses(5, {2300});
    f.marks({3000, 4000, 5000, 6000, 7000});
    const auto s0 = rec.of_stage(0), s1 = rec.of_stage(1);
    ASSERT_EQ(s0.size(), 7u);
    ASSERT_EQ(s1.size(), 4u);  // divisor 1: marks at 1,000, 3,000, 5,000, 7,000
    EXPECT_EQ(s0[3].marks[0], (std::vector<uint32_t>{mark_of(0.1), mark_of(0.6)}));
    EXPECT_EQ(s0[3].bad, std::vector<uint8_t>{0});
    // Stage 1's turn at 5,000 is the revolution from 1,000 to 3,000.
    EXPECT_EQ(s1[2].marks, (std::vector<std::vector<uint32_t>>{{mark_of(0.6)}, {mark_of(0.65)}}));
    EXPECT_EQ(s1[2].bad, (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(s1[3].bad, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(s->TurnCount[0], 7u);
    EXPECT_EQ(s->TurnCount[1], 4u);
  }
}

TEST(BladeStream, NewTurnTakesTheStageFromTheChannel) {
  auto cfg = rig({{2, 0, 7, {{3, 3}}}});
  Recorder rec;
  auto s = stream(*cfg, rec);
  s->NewTurn(P(0, 1000));  // stage 0
  ASSERT_EQ(rec.seen.size(), 1u);
  EXPECT_EQ(rec.seen[0].stage, 0);
  EXPECT_THROW(s->NewTurn(P(5, 2000)), vexal::RangeError);
  EXPECT_THROW(s->NewTurn(P(1, 2000)), vexal::RangeError);  // stage 1 is not built
  EXPECT_EQ(s->ftachocnt[1], 0);  // the divisor rule ran before the range error (0 + 1 rem 1)
  EXPECT_EQ(s->TurnCount[0], 1u);
}

TEST(BladeStream, AFailingCallbackLeavesTheStreamUsable) {
  // Two stages share the tacho; the callback raises on stage 0's turn at mark 4,000.
  auto cfg = rig({{2, 0, 0, {{3, 3}}}, {2, 0, 0, {{4, 4}}}});
  Recorder rec;
  rec.fail_at = 6;
  auto s = stream(*cfg, rec);
  Script f{*s};
  f.marks({1000, 2000});
  f.pulses(3, {2250, 2750});
  f.pulses(4, {2200, 2700});
  f.marks({3000});
  f.pulses(3, {3250, 3750});
  f.pulses(4, {3200, 3700});
  EXPECT_THROW(s->AddBld(P(0, 4000)), std::runtime_error);
  // Both stages took the mark: the turns are in their rings and counted.
  EXPECT_EQ(s->TurnCount[0], 4u);
  EXPECT_EQ(s->TurnCount[1], 4u);
  EXPECT_EQ(rec.seen.size(), 8u);
  EXPECT_EQ(s->TurnFIFOs[0]->GetX(3)->PhMark[0][1].value(), mark_of(0.75));
  f.marks({5000});
  ASSERT_EQ(rec.seen.size(), 10u);
  EXPECT_EQ(rec.seen[8].number, 4u);
  EXPECT_EQ(rec.seen[8].marks[0], (std::vector<uint32_t>{mark_of(0.25), mark_of(0.75)}));
  EXPECT_EQ(rec.seen[9].marks[0], (std::vector<uint32_t>{mark_of(0.2), mark_of(0.7)}));
  EXPECT_EQ(rec.seen[9].bad, std::vector<uint8_t>{0});
}

TEST(BladeStream, ConfigurationErrors) {
  struct Case {
    const char* name;
    void (*spoil)(TCfgZov&);
  };
  const Case cases[] = {
      {"pair sensor above 95", [](TCfgZov& c) { c.Stages[0].Pairs[0].Root = 96; }},
      {"tacho sensor above 95", [](TCfgZov& c) { c.Stages[0].TachoComb.sensNumber = 96; }},
      {"pair channel above 31", [](TCfgZov& c) { c.Sensors[c.Stages[0].Pairs[0].Peak].Chan = 32; }},
      {"more than 16 pairs", [](TCfgZov& c) { c.Stages[1].CountPairs = 17; }},
      {"more than 5 stages", [](TCfgZov& c) { c.CountStage = 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cfg = rig({{4, 0, 0, {{3, 5}}}, {4, 0, 1, {{6, 6}}}});
    c.spoil(*cfg);
    Recorder rec;
    EXPECT_THROW(stream(*cfg, rec), vexal::RangeError);
  }
}

TEST(BladeStream, InPlaceLifecycleAndRecreate) {
  auto cfg = rig({{2, 2, 0, {{3, 3}}}});
  Recorder rec;
  alignas(TBLDStream) unsigned char storage[sizeof(TBLDStream)];
  std::memset(storage, 0xA5, sizeof storage);
  auto* s = reinterpret_cast<TBLDStream*>(storage);
  TBLDStreamInCreate(s, cfg.get(), kBsTm, rec.proc(), &kOwner, &kPoint);
  Script f{*s};
  f.marks({1000, 2000});  // a mark, then the counter at 2
  EXPECT_EQ(s->TurnCount[0], 1u);

  // Reshape the stage: two sensors and three blades.
  TBldStreamPRecreate(s);
  EXPECT_EQ(s->TurnFIFOs.size(), 1u);
  EXPECT_EQ(s->TurnFIFOs[0], nullptr);
  f.marks({2500});  // a released stage takes nothing
  cfg->Stages[0].CountBlade = 3;
  cfg->Sensors[2].Chan = 6;
  cfg->CountSensors = 3;
  cfg->Stages[0].Pairs[0].Root = 2;
  cfg->Stages[0].TachoComb.divisor = 0;
  TBldStreamRecreate(s);
  EXPECT_EQ(s->TurnCount[0], 0u);
  EXPECT_EQ(s->ftachocnt[0], 2);  // Build keeps the counter
  EXPECT_EQ(s->NSens[0], 2);
  EXPECT_EQ(s->TurnFIFOs[0]->NumOfLop, 3);
  EXPECT_EQ(s->OnNewTurn().ctx, &rec);
  rec.seen.clear();
  f.marks({3000, 4000, 5000, 6000, 7000});  // the kept counter is not 0: 3,000 is no mark
  EXPECT_EQ(rec.seen.size(), 4u);
  EXPECT_EQ(rec.seen.back().marks.size(), 2u);
  EXPECT_EQ(rec.seen.back().marks[0].size(), 3u);

  // Recreate without PRecreate releases what it replaces (checked by the leak checker).
  TBldStreamRecreate(s);
  TBldStreamInDestroy(s);
  EXPECT_NO_THROW(TBLDStreamInCreate(s, cfg.get(), kBsTm, rec.proc(), nullptr, nullptr));
  EXPECT_EQ(s->fOwner, nullptr);
  TBldStreamInDestroy(s);
}

TEST(BladeStream, GatesFromTheGateFile) {
  vexal::test::TempDir dir;
  const std::u16string file = dir.file("rig.gts");
  {
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    TAngleGate gt{};
    gt.Chan = 3;
    gt.TachoChan = 0;
    gt.demon = 1;
    gt.lpillar = 0.2f;
    gt.rpillar = 0.3f;
    g->AddGt(gt);
    g->Gates2File(file, u"", u"");
  }
  for (bool use : {true, false}) {
    SCOPED_TRACE(use);
    auto cfg = rig({{2, 0, 0, {{3, 3}}}});
    cfg->NmGates = file;
    cfg->UseGates = use;
    Recorder rec;
    auto s = stream(*cfg, rec);
    ASSERT_NE(s->fGate[0], nullptr);
    EXPECT_EQ(s->fGate[1], nullptr);  // one gate set per configured stage only
    Script f{*s};
    // A steady speed: the start-up turns must not leave the gate set a speed change.
    f.marks({1000, 2000});
    f.pulses(3, {2250, 2260});  // both inside the one admitting gate
    f.marks({3000, 4000});
    const Seen& t = rec.seen.back();
    if (use) {
      EXPECT_EQ(t.bad, std::vector<uint8_t>{1});  // only the first pulse passed
      EXPECT_EQ(t.marks[0], (std::vector<uint32_t>{mark_of(0.25), 0}));
    } else {
      EXPECT_EQ(t.bad, std::vector<uint8_t>{0});
      EXPECT_EQ(t.marks[0], (std::vector<uint32_t>{mark_of(0.25), mark_of(0.26)}));
    }
    EXPECT_EQ(s->fGate[0]->FLeftTachoTick, 2000u);
    EXPECT_EQ(s->fGate[0]->FTurnDuration, 1000u);
    EXPECT_EQ(s->fGate[0]->fk, 0.0);
  }
  // A missing gate file leaves every stage without gates.
  auto cfg = rig({{2, 0, 0, {{3, 3}}}});
  cfg->NmGates = dir.file("none.gts");
  Recorder rec;
  EXPECT_EQ(stream(*cfg, rec)->fGate[0], nullptr);
}

// Blade spacings of a signature stage: a rotor whose blades are not evenly spaced.
std::vector<double> uneven(int blades) {
  std::vector<double> at;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-0.25, 0.25);
  for (int b = 0; b < blades; ++b) at.push_back((b + 0.5 + d(rng)) / blades);
  return at;
}

// The reference signature of a revolution seen from its last blade, as the detector forms it.
std::vector<float> signature_of(const std::vector<double>& at) {
  const size_t n = at.size();
  std::vector<double> gap(n);
  for (size_t i = 0; i < n; ++i) gap[i] = i == 0 ? at[0] + 1 - at[n - 1] : at[i] - at[i - 1];
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = gap[i] / gap[n / 2];
  double mean = 0;
  for (double x : v) mean += x / double(n);
  std::vector<float> out;
  for (double x : v) out.push_back(float(x - mean));
  return out;
}

TEST(BladeStream, SignatureStage) {
  vexal::test::TempDir dir;
  const int blades = 16;
  const std::vector<double> at = uneven(blades);
  const std::vector<float> sig = signature_of(at);
  // The configuration file lives in dir/cfg; its signature files beside that directory.
  const std::u16string cfgfile = dir.file("cfg") + pf::kPathSep + u"rig.cfg";
  const std::u16string sigfile = dir.file("cfgsignatureCh3");
  const std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(sig.data()),
                                   reinterpret_cast<const uint8_t*>(sig.data() + sig.size()));

  {
    // Without the file the stage counts 255 tacho pulses per revolution.
    vexal::test::RecordingSink sink;
    auto cfg = rig({{uint16_t(blades), 254, 3, {{3, 3}}}}, cfgfile);
    Recorder rec;
    auto s = stream(*cfg, rec);
    EXPECT_FALSE(s->flgsignature[0]);
    EXPECT_EQ(s->ftachodetector[0], nullptr);
    EXPECT_EQ(s->ftachodiv[0], 1);
    EXPECT_EQ(s->fThresh[0], 1.0);
    for (uint32_t i = 0; i < 256; ++i) s->AddBld(P(3, 100 * (i + 1)));
    EXPECT_EQ(s->TurnCount[0], 2u);  // pulses 1 and 256
    EXPECT_TRUE(sink.boxes.empty());
  }
  ASSERT_TRUE(pf::write_file(dir.file("signatureCh3"), bytes));  // inside the directory: not it
  {
    auto cfg = rig({{uint16_t(blades), 254, 3, {{3, 3}}}}, cfgfile);
    Recorder rec;
    EXPECT_FALSE(stream(*cfg, rec)->flgsignature[0]);
  }
  ASSERT_TRUE(pf::write_file(sigfile, bytes));
  auto cfg = rig({{uint16_t(blades), 254, 3, {{3, 3}}}}, cfgfile);
  Recorder rec;
  auto s = stream(*cfg, rec);
  ASSERT_TRUE(s->flgsignature[0]);
  ASSERT_NE(s->ftachodetector[0], nullptr);
  EXPECT_EQ(s->ftachodetector[0]->FN, blades);
  const int revs = 12;
  const double len = 1000000;
  for (int r = 0; r < revs; ++r)
    for (int b = 0; b < blades; ++b) s->AddBld(P(3, uint32_t(std::llround((r + at[size_t(b)]) * len))));
  EXPECT_NE(s->fThresh[0], 1.0);
  // After the first revolution every revolution gives one mark, at its last blade, and the
  // turns between such marks see each blade once.
  ASSERT_GE(rec.seen.size(), size_t(revs - 2));
  ASSERT_LE(rec.seen.size(), size_t(revs));
  const Seen& t = rec.seen.back();
  EXPECT_EQ(t.bad, std::vector<uint8_t>{0});
  EXPECT_NEAR(t.duration, len * kBsTm / 1e6, 2 * kBsTm / 1e6);  // within a tick of rounding
  for (int b = 0; b < blades - 1; ++b)
    EXPECT_LE(std::abs(int64_t(t.marks[0][size_t(b)]) - int64_t(mark_of(at[size_t(b)] + 1 - at[blades - 1]))),
              40);
  EXPECT_EQ(t.marks[0][blades - 1], 16777215u);

  // A signature the detector refuses (a not-a-number) fails the rebuild and leaves the stage
  // on the divisor rule, not flagged without a detector.
  s->Precreate();
  std::vector<float> bad = sig;
  bad[2] = std::nanf("");
  ASSERT_TRUE(pf::write_file(
      sigfile, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bad.data()),
                                    reinterpret_cast<const uint8_t*>(bad.data() + bad.size()))));
  EXPECT_THROW(s->Recreate(), vexal::InvalidOp);
  EXPECT_FALSE(s->flgsignature[0]);
  EXPECT_EQ(s->ftachodetector[0], nullptr);
}

// Blocks of random sizes against the same pulses one call each: a gated plain stage, a
// divisor stage and a signature stage, with disorder, foreign channels and channels out of
// range in the train.
TEST(BladeStream, BlocksGiveTheTurnsOfSingleCalls) {
  vexal::test::TempDir dir;
  const std::u16string gates = dir.file("rig.gts");
  {
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    for (uint16_t chan : {3, 4}) {
      TAngleGate gt{};
      gt.Chan = chan;
      gt.TachoChan = 0;
      gt.demon = 4;
      gt.lpillar = 0.1f;
      gt.rpillar = 0.9f;
      g->AddGt(gt);
    }
    g->Gates2File(gates, u"", u"");
  }
  const int blades = 12;
  const std::vector<double> at = uneven(blades);
  const std::vector<float> sig = signature_of(at);
  ASSERT_TRUE(
      pf::write_file(dir.file("cfgsignatureCh8"),
                     std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(sig.data()),
                                          reinterpret_cast<const uint8_t*>(sig.data() + sig.size()))));
  auto cfg = rig({{uint16_t(blades), 0, 0, {{3, 4}}},
                  {uint16_t(blades), 2, 1, {{5, 6}}},
                  {uint16_t(blades), 254, 8, {{8, 9}}}},
                 dir.file("cfg") + pf::kPathSep + u"rig.cfg");
  cfg->NmGates = gates;
  cfg->UseGates = true;

  std::mt19937 rng(5);
  std::vector<TIndex> train;
  const double len = 90000;
  for (int r = 0; r < 60; ++r) {
    const uint32_t m = uint32_t(r * len);
    train.push_back(P(0, m));
    train.push_back(P(1, m + 7));
    for (int b = 0; b < blades; ++b)
      for (uint8_t c : {3, 4, 5, 6, 8, 9, 12, 40})
        train.push_back(P(c, m + uint32_t((at[size_t(b)] + 0.003 * c) * len) + rng() % 50));
  }
  for (size_t i = 1; i < train.size(); ++i)  // some disorder beyond the one step repaired
    if (rng() % 7 == 0) std::swap(train[i - 1], train[i]);

  Recorder one, blocks;
  auto a = stream(*cfg, one);
  for (const TIndex& p : train) a->AddBld(p);
  ASSERT_TRUE(a->flgsignature[2]);
  ASSERT_NE(a->fGate[0], nullptr);
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    blocks.seen.clear();
    auto b = stream(*cfg, blocks);
    std::mt19937 sizes(seed);
    for (size_t i = 0; i < train.size();) {
      const size_t n = std::min(train.size() - i, size_t(sizes() % (seed * 150)));
      b->AddBlds(train.data() + i, n);
      i += n;
    }
    ASSERT_EQ(blocks.seen.size(), one.seen.size());
    for (size_t k = 0; k < one.seen.size(); ++k) {
      const Seen &x = one.seen[k], &y = blocks.seen[k];
      EXPECT_EQ(x.stage, y.stage);
      EXPECT_EQ(x.number, y.number);
      EXPECT_EQ(x.duration, y.duration);
      EXPECT_EQ(x.komega, y.komega);
      EXPECT_EQ(x.bad, y.bad);
      EXPECT_EQ(x.marks, y.marks);
    }
    for (int st = 0; st < 3; ++st) {
      EXPECT_EQ(a->TurnCount[st], b->TurnCount[st]);
      EXPECT_EQ(a->fThresh[st], b->fThresh[st]);
      EXPECT_EQ(a->Rcvr[size_t(st)]->Base, b->Rcvr[size_t(st)]->Base);
      EXPECT_EQ(a->Rcvr[size_t(st)]->InnInd, b->Rcvr[size_t(st)]->InnInd);
      EXPECT_EQ(a->Rcvr[size_t(st)]->fcompleteness, b->Rcvr[size_t(st)]->fcompleteness);
      // The record of the pulses since the stage's last mark holds what single calls put there.
      const TBLDStream::Ahead &x = *a->fAhead[st], &y = *b->fAhead[st];
      const auto& px = x.part[x.open];
      const auto& py = y.part[y.open];
      EXPECT_EQ(px.clean, py.clean);
      for (uint32_t n = 0; n <= x.sens; ++n) {
        const uint32_t* rx = px.words.data() + (size_t(n) << x.shift);
        const uint32_t* ry = py.words.data() + (size_t(n) << y.shift);
        ASSERT_EQ(rx[0], ry[0]) << "stage " << st << ", row " << n;
        EXPECT_TRUE(std::equal(rx + 1, rx + 1 + std::min(rx[0], x.cap), ry + 1))
            << "stage " << st << ", row " << n;
      }
    }
  }
  EXPECT_GT(one.seen.size(), 100u);
}

// A block stops at the pulse that raises, as single calls would: the callback fails once.
TEST(BladeStream, ABlockStopsAtThePulseThatRaises) {
  auto cfg = rig({{2, 0, 0, {{3, 3}}}});
  Recorder rec;
  rec.fail_at = 1;
  auto s = stream(*cfg, rec);
  const std::vector<TIndex> train{P(0, 1000), P(3, 1100), P(0, 2000), P(3, 2100), P(0, 3000)};
  EXPECT_THROW(s->AddBlds(train.data(), train.size()), std::runtime_error);
  EXPECT_EQ(s->TurnCount[0], 2u);
  EXPECT_EQ(s->Rcvr[0]->fcompleteness, 1u);  // the pulses after the failing mark were not taken
  s->AddBlds(train.data() + 3, 2);
  EXPECT_EQ(s->Rcvr[0]->fcompleteness, 2u);
  EXPECT_EQ(s->TurnCount[0], 3u);
  EXPECT_EQ(rec.seen.size(), 3u);
}

}  // namespace
