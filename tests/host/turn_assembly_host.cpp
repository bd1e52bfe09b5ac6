// Random pulse trains through the shared library's blade stream, one pulse per call and in
// blocks, against a direct model of how a stage's revolution becomes a turn: every delivered
// turn must equal the model's, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vexal/vexal.h"

namespace {

// What the host keeps of a delivered turn.
struct Turn {
  int32_t stage = 0;
  uint32_t number = 0;
  double duration = 0, komega = 0;
  std::vector<uint8_t> bad;
  std::vector<std::vector<uint32_t>> marks;
};

struct StageCfg {
  int blades;
  int divisor;
  uint8_t tacho;
  std::vector<std::pair<uint8_t, uint8_t>> pairs;  // peak and root channels; equal: one sensor
};

// A pulse, or the host's own revolution-mark candidate for the stage named by its channel.
struct Event {
  bool direct;
  TIndex p;
};

// The stream's rules written out plainly: every stage keeps its last pulses in arrival order
// (the two newest put in time order; two and a half revolutions of all its sensors' pulses and
// 64 more, at least 1,024) and its last five marks; at a mark, the revolution between the
// third- and second-newest marks is assembled from the pulses later than the first and not
// later than the second. Earlier and later are the sign of the 32-bit difference (in a
// revolution, of each tick's difference to its closing mark).
struct Model {
  struct Stage {
    StageCfg cfg;
    std::vector<uint8_t> chans;  // the stage's sensors, by increasing channel
    int tacho_count = 0;
    std::deque<TIndex> pulses;
    std::vector<uint32_t> marks;
    uint32_t turns = 0;
    double prev_duration = 0, prev_komega = 0;
  };
  double bstm;
  int owner[32];
  std::vector<Stage> st;
  std::vector<Turn> out;

  Model(const std::vector<StageCfg>& cfg, double bs) : bstm(bs) {
    std::fill(std::begin(owner), std::end(owner), -1);
    for (size_t i = 0; i < cfg.size(); ++i)
      for (auto [peak, root] : cfg[i].pairs) owner[peak] = owner[root] = int(i);
    for (size_t i = 0; i < cfg.size(); ++i) {
      st.emplace_back();
      st.back().cfg = cfg[i];
      for (int c = 0; c < 32; ++c)
        if (owner[c] == int(i)) st.back().chans.push_back(uint8_t(c));
    }
  }

  static int32_t diff(uint32_t a, uint32_t b) { return int32_t(a - b); }
  size_t ring_size(const Stage& g) const {
    return std::max<size_t>(1024, g.chans.size() * size_t(g.cfg.blades) * 5 / 2 + 64);
  }

  void feed(const Event& e) {
    if (e.direct) return candidate(e.p.Chan, e.p.Ticks);
    if (e.p.Chan >= 32) return;
    if (owner[e.p.Chan] >= 0) {
      std::deque<TIndex>& r = st[size_t(owner[e.p.Chan])].pulses;
      if (!r.empty() && diff(e.p.Ticks, r.back().Ticks) < 0)
        r.insert(r.end() - 1, e.p);
      else
        r.push_back(e.p);
      if (r.size() > ring_size(st[size_t(owner[e.p.Chan])])) r.pop_front();
    }
    for (size_t i = 0; i < st.size(); ++i)
      if (st[i].cfg.tacho == e.p.Chan) candidate(i, e.p.Ticks);
  }

  void candidate(size_t s, uint32_t tick) {
    Stage& g = st[s];
    const bool mark = g.tacho_count == 0;
    g.tacho_count = (g.tacho_count + 1) % (g.cfg.divisor + 1);
    if (!mark) return;
    g.marks.push_back(tick);
    if (g.marks.size() > 5) g.marks.erase(g.marks.begin());
    const size_t n = g.marks.size();
    int64_t dur = 0;
    uint32_t t2 = 0, t3 = 0;
    if (n >= 3) {
      t2 = g.marks[n - 3], t3 = g.marks[n - 2];
      dur = diff(t3, t2);
      if (dur < 0) dur = 800000;
    }
    const size_t sens = g.chans.size();
    const int lop = g.cfg.blades;
    Turn t;
    t.stage = int32_t(s);
    t.duration = double(dur) * bstm / 1000000.0;
    t.bad.assign(sens, 0);
    t.marks.assign(sens, std::vector<uint32_t>(size_t(lop), 0));
    std::vector<int> cnt(sens, 0);
    if (dur > 0) {
      // The scans stop at the oldest of a full ring's pulses without looking at it; below fewer,
      // they stop at the first slot never written, which is no pulse.
      const int m = int(std::min<size_t>(g.pulses.size(), ring_size(g) - 1));
      auto at = [&](int k) { return g.pulses[g.pulses.size() - size_t(m) + size_t(k)]; };
      int k2 = m - 1;
      const auto around = [t3](uint32_t t) { return diff(t, t3); };
      while (k2 >= 0 && around(at(k2).Ticks) > 0) --k2;
      int k1 = m - 1;
      while (k1 >= 0 && around(at(k1).Ticks) > around(t2)) --k1;
      for (int k = k1 + 1; k <= k2; ++k) {
        const TIndex p = at(k);
        const size_t sn = size_t(std::find(g.chans.begin(), g.chans.end(), p.Chan) - g.chans.begin());
        const double x = double(uint32_t(p.Ticks - t2)) / double(dur);
        if (cnt[sn] < lop) t.marks[sn][size_t(cnt[sn])] = TPhMrkImplicit(float(x)).value();
        ++cnt[sn];
      }
    }
    for (size_t k = 0; k < sens; ++k) t.bad[k] = cnt[k] != lop;
    double k = 0;
    if (g.prev_duration != 0) k = (g.prev_duration - t.duration) / 2 / (g.prev_duration + t.duration);
    t.komega = 0.1 * k + 0.9 * g.prev_komega;
    g.prev_duration = t.duration;
    g.prev_komega = t.komega;
    t.number = g.turns++;
    out.push_back(std::move(t));
  }
};

struct Knobs {
  const char* name;
  uint32_t seed;
  size_t events;            // the train's length, about
  int stages;               // 0: 1 to 5 at random
  bool empty_stage;         // one stage has no pairs
  bool share;               // a blade channel of two stages; a tacho of two stages or on a blade channel
  double len_min, len_max;  // revolution lengths, log-uniform
  uint32_t before_wrap;     // the train starts this many ticks before the counter wraps
  double back, swap, displace, dup, stray, high, miss, extra, burst, direct;
  bool ties;     // revolutions of 49 * 2^25 ticks, blades at half-way points between Singles
  int wide = 0;  // channels of a first stage of 90 blades and 16 pairs (0: 1 to 4, as every stage)
};

struct Rig {
  std::vector<StageCfg> stages;
  std::vector<Event> train;
};

Rig make_rig(const Knobs& kb) {
  std::mt19937 rng(kb.seed);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  Rig rig;
  const int S = kb.stages ? kb.stages : uni(1, 5);
  std::vector<uint8_t> pool(32);
  for (int c = 0; c < 32; ++c) pool[size_t(c)] = uint8_t(c);
  std::shuffle(pool.begin(), pool.end(), rng);
  auto take = [&] {
    const uint8_t c = pool.back();
    pool.pop_back();
    return c;
  };
  const int empty = kb.empty_stage ? uni(0, S - 1) : -1;
  for (int i = 0; i < S; ++i) {
    const bool wide = kb.wide && i == 0;
    StageCfg s{wide ? 90 : uni(1, 90), kb.ties ? 0 : uni(0, 3), take(), {}};
    if (wide) {
      std::vector<uint8_t> own;
      for (int n = kb.wide; n > 0; --n) own.push_back(take());
      for (size_t j = 0; j < 16; ++j)
        s.pairs.push_back({own[2 * j % own.size()], own[(2 * j + 1) % own.size()]});
    } else if (i != empty) {
      std::vector<uint8_t> own;
      for (int n = uni(1, 4); n > 0; --n) own.push_back(take());
      const int pairs = uni(1, 6);
      for (int j = 0; j < pairs; ++j) {
        const uint8_t a = own[size_t(uni(0, int(own.size()) - 1))];
        // The first pair uses one sensor for both.
        s.pairs.push_back({a, j == 0 ? a : own[size_t(uni(0, int(own.size()) - 1))]});
      }
      if (kb.share && i > 0 && i == S - 1 && !rig.stages[size_t(i - 1)].pairs.empty())
        s.pairs.push_back({rig.stages[size_t(i - 1)].pairs.back().second, own[0]});
    }
    rig.stages.push_back(s);
  }
  if (kb.share && S > 1) {
    rig.stages[size_t(S - 1)].tacho = rig.stages[0].tacho;
    rig.stages[size_t(S - 1)].divisor = rig.stages[0].divisor;
    if (!rig.stages[0].pairs.empty())
      rig.stages[0].pairs.push_back({rig.stages[0].tacho, rig.stages[0].tacho});
  }
  const std::vector<uint8_t> spare = pool;  // channels of no stage

  // Per stage: the tacho's place in the revolution and the blades' places.
  struct Gen {
    double phase;
    std::vector<double> at;
    std::vector<uint8_t> chans;
  };
  std::vector<Gen> gen;
  for (const StageCfg& s : rig.stages) {
    Gen g{kb.ties ? 0.0 : std::uniform_real_distribution<double>(0, 1)(rng), {}, {}};
    for (int b = 0; b < s.blades; ++b)
      g.at.push_back(std::uniform_real_distribution<double>(0.001, 0.999)(rng));
    std::sort(g.at.begin(), g.at.end());
    for (auto [p, r] : s.pairs) {
      g.chans.push_back(p);
      if (r != p) g.chans.push_back(r);
    }
    std::sort(g.chans.begin(), g.chans.end());
    g.chans.erase(std::unique(g.chans.begin(), g.chans.end()), g.chans.end());
    // A tacho channel among the pairs stores its tacho pulses only.
    for (const StageCfg& t : rig.stages) std::erase(g.chans, t.tacho);
    // Stages that share a tacho share its marks.
    for (size_t i = 0; i < gen.size(); ++i)
      if (rig.stages[i].tacho == s.tacho) g.phase = gen[i].phase;
    gen.push_back(g);
  }

  struct Timed {
    uint64_t key;  // arrival order
    Event e;
  };
  const uint64_t start = (uint64_t(1) << 32) - kb.before_wrap;
  std::vector<Timed> ev;
  auto add = [&](uint64_t key, uint8_t chan, uint64_t tick) {
    ev.push_back({key, {false, TIndex{chan, uint8_t(uni(0, 255)), uint32_t(tick)}}});
  };
  const uint64_t tie_len = 49ull << 25;
  auto draw = [&] {
    if (kb.ties) return tie_len;
    std::uniform_real_distribution<double> l(std::log(kb.len_min), std::log(kb.len_max));
    return uint64_t(std::exp(l(rng)));
  };
  std::vector<uint64_t> last(gen.size(), start);  // each stage's previous mark
  for (uint64_t pos = start, len = draw(); ev.size() < kb.events;) {
    const uint64_t next = draw();
    for (size_t i = 0; i < gen.size(); ++i) {
      const Gen& g = gen[i];
      const int div = rig.stages[i].divisor;
      // The stage's revolution, from its mark in this shaft revolution to the one in the next.
      const uint64_t m0 = pos + uint64_t(g.phase * double(len));
      const uint64_t span = pos + len + uint64_t(g.phase * double(next)) - m0;
      const bool shared = std::any_of(rig.stages.begin(), rig.stages.begin() + long(i),
                                      [&](const StageCfg& t) { return t.tacho == rig.stages[i].tacho; });
      for (int r = 0; r <= div && !shared; ++r) {
        const uint64_t key = m0 + span * uint64_t(r) / uint64_t(div + 1);
        const bool back = r == 0 && chance(kb.back);
        add(key, rig.stages[i].tacho, back ? last[i] - uint64_t(uni(1, 100000)) : key);
      }
      last[i] = m0;
      for (uint8_t c : g.chans)
        for (size_t b = 0; b < g.at.size(); ++b) {
          if (chance(kb.miss)) continue;
          uint64_t off = uint64_t(g.at[b] * double(span));
          if (kb.ties) {
            // 49 * j / (49 * 2^25) with j odd lies half-way between two Singles, and the product
            // with the reciprocal of 49 * 2^25 misses it. In the tail the pulses lie within 2^24
            // ticks of the revolution's end, as the scans need.
            off = 49ull * uint64_t(33554432 - 2 * uni(1, 150000) - 1);
          }
          add(m0 + off, c, m0 + off);
          if (chance(kb.extra)) add(m0 + off + 1, c, m0 + off + uint64_t(uni(0, 50)));
        }
      if (!g.chans.empty() && chance(kb.burst))
        for (uint64_t k = 0; k < 1100; ++k) {
          const uint64_t off = m0 + (2 * k + 1) * span / 2200;
          add(off, g.chans[size_t(uni(0, int(g.chans.size()) - 1))], off);
        }
    }
    if (chance(kb.direct)) {
      const uint64_t key = pos + uint64_t(std::uniform_real_distribution<double>(0, 1)(rng) * double(len));
      ev.push_back({key, {true, TIndex{uint8_t(uni(0, S - 1)), 0, uint32_t(key)}}});
    }
    pos += len;
    len = next;
  }
  std::stable_sort(ev.begin(), ev.end(), [](const Timed& a, const Timed& b) { return a.key < b.key; });

  std::vector<Event>& out = rig.train;
  for (const Timed& t : ev) {
    out.push_back(t.e);
    if (t.e.direct) continue;
    if (chance(kb.dup)) out.push_back(t.e);
    if (!spare.empty() && chance(kb.stray))
      out.push_back({false, TIndex{spare[size_t(uni(0, int(spare.size()) - 1))], 0, t.e.p.Ticks}});
    if (chance(kb.high)) out.push_back({false, TIndex{uint8_t(uni(32, 255)), 0, t.e.p.Ticks + 7}});
  }
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (chance(kb.swap)) {
      std::swap(out[i], out[i + 1]);
      ++i;
    } else if (chance(kb.displace)) {
      const size_t to = std::min(out.size() - 1, i + size_t(uni(2, 8)));
      std::rotate(out.begin() + long(i), out.begin() + long(i) + 1, out.begin() + long(to) + 1);
    }
  }
  return rig;
}

std::unique_ptr<TCfgZov> make_cfg(const std::vector<StageCfg>& stages) {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  uint16_t n = 0;
  auto sensor = [&](uint8_t chan) {
    cfg->Sensors[n].Chan = chan;
    return n++;
  };
  cfg->CountStage = uint16_t(stages.size());
  for (size_t i = 0; i < stages.size(); ++i) {
    TStage& st = cfg->Stages[i];
    st.CountBlade = uint16_t(stages[i].blades);
    st.TachoComb.divisor = uint8_t(stages[i].divisor);
    st.TachoComb.sensNumber = uint8_t(sensor(stages[i].tacho));
    st.CountPairs = uint16_t(stages[i].pairs.size());
    for (size_t j = 0; j < stages[i].pairs.size(); ++j) {
      const auto [peak, root] = stages[i].pairs[j];
      st.Pairs[j].Peak = sensor(peak);
      st.Pairs[j].Root = peak == root ? st.Pairs[j].Peak : sensor(root);
    }
  }
  cfg->CountSensors = n;
  return cfg;
}

struct Host {
  std::vector<Turn> turns;
  static bool call(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
    const TTurn& t = *ring->GetX(ring->Size - 1);
    Turn k{ring->Stage, t.turnnumber, t.duration, t.komega, t.ChIsBad, {}};
    for (const auto& row : t.PhMark) {
      k.marks.emplace_back();
      for (TPhMrk m : row) k.marks.back().push_back(m.value());
    }
    static_cast<Host*>(ctx)->turns.push_back(std::move(k));
    return true;
  }
};

// The train through a new stream: one call per pulse (block 0), or blocks of 1 to block pulses.
std::vector<Turn> run(TCfgZov* cfg, double bstm, const std::vector<Event>& train, size_t block,
                      uint32_t seed) {
  Host host;
  std::unique_ptr<TBLDStream> s(TBLDStreamCreate(cfg, bstm, TurnProc{&Host::call, &host}, nullptr, nullptr));
  std::mt19937 rng(seed);
  std::vector<TIndex> run;
  auto flush = [&] {
    for (size_t k = 0; k < run.size();) {
      const size_t n = std::min(run.size() - k, std::uniform_int_distribution<size_t>(1, block)(rng));
      s->AddBlds(run.data() + k, n);
      k += n;
    }
    run.clear();
  };
  for (const Event& e : train) {
    if (e.direct) {
      flush();
      s->NewTurn(e.p);
    } else if (block == 0) {
      s->AddBld(e.p);
    } else {
      run.push_back(e.p);
    }
  }
  flush();
  return std::move(host.turns);
}

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The first difference between the delivered turns and the model's, in words.
std::string first_difference(const std::vector<Turn>& got, const std::vector<Turn>& want) {
  std::ostringstream o;
  o.precision(17);
  auto say = [&o](const auto&... parts) {
    (o << ... << parts);
    return o.str();
  };
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    const Turn &g = got[i], &w = want[i];
    o << "delivery " << i << ", stage " << w.stage << ", turn " << w.number << ": ";
    if (g.stage != w.stage) return say("stage ", g.stage);
    if (g.number != w.number) return say("turnnumber ", g.number);
    if (!same(g.duration, w.duration)) return say("duration ", g.duration, ", model ", w.duration);
    if (!same(g.komega, w.komega)) return say("komega ", g.komega, ", model ", w.komega);
    if (g.bad.size() != w.bad.size() || g.marks.size() != w.marks.size())
      return say("sensors ", g.bad.size(), ", model ", w.bad.size());
    for (size_t n = 0; n < w.bad.size(); ++n) {
      if (g.bad[n] != w.bad[n]) return say("ChIsBad[", n, "] ", int(g.bad[n]));
      if (g.marks[n].size() != w.marks[n].size()) return say("blades of sensor ", n);
      for (size_t b = 0; b < w.marks[n].size(); ++b)
        if (g.marks[n][b] != w.marks[n][b])
          return say("mark [", n, "][", b, "] ", g.marks[n][b], ", model ", w.marks[n][b]);
    }
    o.str("");
  }
  if (got.size() != want.size()) return say(got.size(), " turns delivered, model ", want.size());
  return "";
}

// clang-format off
const Knobs kScenarios[] = {
  // name              seed  events st empty  share  len_min  len_max  wrap      back  swap   displ  dup    stray high  miss   extra  burst direct ties
  {"plain",               1,  20000, 1, false, false, 2000,    60000,   300000,   0,    0,     0,     0,     0,    0,    0,     0,     0,    0,    false},
  {"many stages",         2,  60000, 5, true,  true,  500,     200000,  1000000,  0.01, 0.002, 0,     0,     0.01, 0.01, 0.002, 0.002, 0,    0.02, false},
  {"disorder",            3,  80000, 0, false, true,  1000,    5e6,     20000000, 0.03, 0.01,  0.003, 0.003, 0.02, 0.02, 0.003, 0.003, 0,    0.05, false},
  {"overflow",            4,  60000, 2, false, false, 10000,   2e6,     500000,   0.02, 0.002, 0.001, 0.001, 0,    0,    0.002, 0.002, 0.3,  0.02, false},
  {"wild lengths",        5, 100000, 0, true,  true,  50,      4e7,     100,      0.05, 0.005, 0.002, 0.002, 0.01, 0.01, 0.005, 0.005, 0.02, 0.1,  false},
  {"random",              6, 200000, 0, false, true,  300,     1e6,     5000000,  0.02, 0.003, 0.002, 0.002, 0.01, 0.01, 0.003, 0.003, 0.01, 0.03, false},
  {"random",              8, 100000, 0, true,  false, 300,     1e6,     5000,     0.02, 0.003, 0.002, 0.002, 0.01, 0.01, 0.003, 0.003, 0.01, 0.03, false},
  {"random",              9,  50000, 0, false, true,  3000,    3e5,     800000,   0.02, 0.003, 0.002, 0.002, 0.01, 0.01, 0.003, 0.003, 0.01, 0.03, false},
  {"half-way ties",       7,   5000, 1, false, false, 1,       1,       4000000,  0,    0,     0,     0,     0,    0,    0,     0,     0,    0,    true},
  {"wide stage",         10,  40000, 2, false, false, 20000,   60000,   300000,   0.01, 0.002, 0.001, 0.001, 0.01, 0.01, 0.003, 0.003, 0,    0.02, false, 24},
};
// clang-format on

// Every turn the library delivers, fed one pulse per call and in small and large blocks, is
// the model's turn.
TEST(TurnAssembly, MatchesTheDirectModel) {
  for (const Knobs& kb : kScenarios) {
    const Rig rig = make_rig(kb);
    const double bstm = 0.0125 * (1 + kb.seed % 3);
    Model model(rig.stages, bstm);
    for (const Event& e : rig.train) model.feed(e);
    size_t rows = 0, good = 0;
    for (const Turn& t : model.out) {
      rows += t.bad.size();
      good += size_t(std::count(t.bad.begin(), t.bad.end(), 0));
    }
    // A train whose sensors all missed their blades would prove little about the marks. A wide
    // stage's revolution outgrows the pulse ring, so most of its sensors come out short.
    EXPECT_GT(good, kb.wide ? 0 : rows / 4) << kb.name;

    auto cfg = make_cfg(rig.stages);
    for (size_t block : {size_t(0), size_t(16), size_t(4000)}) {
      const std::vector<Turn> got = run(cfg.get(), bstm, rig.train, block, kb.seed);
      const std::string d = first_difference(got, model.out);
      const std::string feed = block ? "blocks of 1 to " + std::to_string(block) : "one pulse per call";
      EXPECT_TRUE(d.empty()) << kb.name << ", seed " << kb.seed << ", " << feed << ": " << d;
    }
  }
}

}  // namespace
