// The blade stream rigs the benchmarks feed and the turn checksum test replays: pulse trains
// of a light and a heavy rotor, at constant or changing speed.
//
// Light rig: one stage, 60 blades, 4 sensors (2 pairs), plain tacho on channel 0.
// Heavy rig: 5 stages on all 32 channels, 16 pairs each over the stage's channels, plain
// tachos on channels 0 to 3 and a blade signature on stage 4.
// Plain rigs of 1 to 5 stages: the heavy rig's stages with a plain tacho each (channels 0 to 4).
// Each train spans exactly 2^32 ticks, so it can be fed again and again across the counter
// wrap as one endless run; "changing" varies the revolution length by up to 20 %. The run-up
// rig is the light one whose shaft speeds up threefold over half the train and slows down over
// the other half; the counter wraps in the middle of the run-up.
// The public header alone: hosts of the shared library use the rigs too.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "vexal/vexal.h"

namespace vexal::rigs {

struct StageRig {
  int blades;
  uint8_t tacho;  // tacho channel; for a signature stage its first blade channel
  bool signature;
  std::vector<uint8_t> chans;  // blade channels
};

struct Rig {
  std::vector<StageRig> stages;
  int revolutions;  // per 2^32 ticks
  bool run_up = false;
};

inline Rig light() { return {{{60, 0, false, {1, 2, 3, 4}}}, 2048}; }

inline Rig run_up() {
  Rig r = light();
  r.run_up = true;
  return r;
}

inline Rig plain(int count) {
  Rig r{{}, 512};
  const int blades[] = {60, 72, 48, 90, 40};
  const int width[] = {6, 6, 6, 5, 4};
  uint8_t next = 5;
  for (int i = 0; i < count; ++i) {
    StageRig st{blades[i], uint8_t(i), false, {}};
    for (int k = 0; k < width[i]; ++k) st.chans.push_back(next++);
    r.stages.push_back(st);
  }
  return r;
}

inline Rig heavy() {
  Rig r{{}, 512};
  const int blades[] = {60, 72, 48, 90, 40};
  const int width[] = {6, 6, 6, 5, 5};
  uint8_t next = 4;
  for (int i = 0; i < 5; ++i) {
    StageRig st{blades[i], uint8_t(i), i == 4, {}};
    for (int k = 0; k < width[i]; ++k) st.chans.push_back(next++);
    if (st.signature) st.tacho = st.chans[0];
    r.stages.push_back(st);
  }
  return r;
}

// Blade positions within the revolution: unevenly spaced, as a real rotor's.
inline std::vector<double> positions(int blades, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-0.25, 0.25);
  std::vector<double> at;
  for (int b = 0; b < blades; ++b) at.push_back((b + 0.5 + d(rng)) / blades);
  return at;
}

// The reference the detector finds at the last blade of each revolution.
inline std::vector<float> signature_of(const std::vector<double>& at) {
  const size_t n = at.size();
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = i == 0 ? at[0] + 1 - at[n - 1] : at[i] - at[i - 1];
  const double mid = v[n / 2];
  double mean = 0;
  for (double& x : v) mean += (x /= mid) / double(n);
  std::vector<float> out;
  for (double x : v) out.push_back(float(x - mean));
  return out;
}

struct Setup {
  std::filesystem::path dir;
  std::unique_ptr<TCfgZov> cfg;
  std::vector<TIndex> pulses;
  std::vector<std::vector<double>> at;  // per stage
  Setup() = default;
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;
  ~Setup() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

// The configuration (in a directory of its own, with the signature file) and one train.
inline std::unique_ptr<Setup> make(const Rig& rig, bool changing) {
  namespace fs = std::filesystem;
  auto su = std::make_unique<Setup>();
  su->dir = fs::temp_directory_path() / ("vexal-rig-" + std::to_string(std::random_device{}()));
  fs::create_directories(su->dir);
  su->cfg.reset(TCfgZOVCreate("@ZOV"));
  TCfgZov& cfg = *su->cfg;
  cfg.FileName = (su->dir / "cfg" / "rig.cfg").u16string();
  cfg.CountStage = uint16_t(rig.stages.size());
  for (int c = 0; c < 32; ++c) cfg.Sensors[c].Chan = uint16_t(c);  // sensor c on channel c
  cfg.CountSensors = 32;
  for (size_t i = 0; i < rig.stages.size(); ++i) {
    const StageRig& sr = rig.stages[i];
    TStage& st = cfg.Stages[i];
    st.CountBlade = uint16_t(sr.blades);
    st.TachoComb.divisor = sr.signature ? 254 : 0;
    st.TachoComb.sensNumber = sr.tacho;
    const size_t n = sr.chans.size();
    st.CountPairs = uint16_t(rig.stages.size() == 1 ? n / 2 : 16);
    for (size_t j = 0; j < st.CountPairs; ++j) {
      st.Pairs[j].Peak = sr.chans[(2 * j) % n];
      st.Pairs[j].Root = sr.chans[(2 * j + 1) % n];
    }
    su->at.push_back(positions(sr.blades, uint32_t(11 + i)));
    if (sr.signature) {
      const std::vector<float> sig = signature_of(su->at.back());
      std::ofstream(su->dir / ("cfgsignatureCh" + std::to_string(sr.tacho)), std::ios::binary)
          .write(reinterpret_cast<const char*>(sig.data()), std::streamsize(sig.size() * sizeof(float)));
    }
  }

  // Revolution lengths summing to exactly 2^32 ticks.
  const int R = rig.revolutions;
  const double base = 4294967296.0 / R;
  std::vector<uint64_t> len(static_cast<size_t>(R));
  uint64_t total = 0;
  for (int r = 0; r < R; ++r) {
    // A run-up's speed grows linearly from a half to 1.5 times the mean over the first half of
    // the train and falls back over the second, so that the train repeats without a jump; its
    // lengths, as the reciprocal, are scaled to the same sum.
    const double x = double(r) / R;
    const double f = rig.run_up ? 1 / (std::log(3.0) * (x < 0.5 ? 0.5 + 2 * x : 2.5 - 2 * x))
                     : changing ? 1 + 0.2 * std::sin(2 * std::numbers::pi * r / R)
                                : 1;
    len[size_t(r)] = r + 1 < R ? uint64_t(std::llround(base * f)) : (uint64_t(1) << 32) - total;
    total += len[size_t(r)];
  }
  // The run-up's wrap of the counter falls half way up.
  uint64_t m = 0;
  if (rig.run_up)
    for (int r = 0; r < R / 4; ++r) m -= len[size_t(r)];
  m &= 0xFFFFFFFFu;
  struct Ev {
    uint64_t at;
    uint8_t chan;
  };
  std::vector<Ev> ev;
  for (int r = 0; r < R; ++r) {
    ev.clear();
    for (size_t i = 0; i < rig.stages.size(); ++i) {
      const StageRig& sr = rig.stages[i];
      if (!sr.signature) ev.push_back({m, sr.tacho});
      for (size_t s = 0; s < sr.chans.size(); ++s)
        for (int b = 0; b < sr.blades; ++b) {
          const double ph = su->at[i][size_t(b)] + 0.05 * double(s) / sr.blades;
          ev.push_back({m + uint64_t(ph * double(len[size_t(r)])), sr.chans[s]});
        }
    }
    std::stable_sort(ev.begin(), ev.end(), [](const Ev& a, const Ev& b) { return a.at < b.at; });
    for (const Ev& e : ev) su->pulses.push_back(TIndex{e.chan, 0, uint32_t(e.at)});
    m += len[size_t(r)];
  }
  return su;
}

// The fair baseline for a call per pulse: a copy into a ring of 1,024, one pulse at a time
// through a call the compiler may not inline or see into, with the pulse passed by value as
// AddBld takes it.
struct CallRing {
  std::vector<TIndex> slots = std::vector<TIndex>(1024);
  size_t k = 0;
};

[[gnu::noipa]] inline void copy_one(CallRing* r, TIndex p) {
  r->slots[r->k] = p;
  r->k = (r->k + 1) & 1023;
}

// A checksum of every turn a stream delivers (FNV-1a over each newest turn's stage, number,
// duration, speed figure, flags and marks), as its new-turn callback.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  uint64_t turns = 0;
  uint64_t bad = 0;  // real revolutions with a sensor flagged bad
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
    // From the third turn on each is a real revolution, which clean pulses fill.
    if (t.turnnumber >= 2 && std::find(t.ChIsBad.begin(), t.ChIsBad.end(), 1) != t.ChIsBad.end()) ++d.bad;
    for (const auto& row : t.PhMark)
      for (TPhMrk m : row) {
        const uint32_t v = m.value();
        d.bytes(&v, sizeof v);
      }
    ++d.turns;
    return true;
  }
  TurnProc proc() { return TurnProc{&call, this}; }
};

// The figures of the plain per-pulse path for two passes of each train (the second across the
// wrap of the tick counter): turns delivered and their checksum.
struct Expected {
  const char* name;
  Rig (*rig)();
  bool changing;
  uint64_t turns, checksum;
};
inline constexpr Expected kExpected[] = {
    {"light", light, false, 4096, 0xdf873675e11a1617},
    {"light changing", light, true, 4096, 0x87b814681db15f8a},
    {"heavy", heavy, false, 5120, 0xec29742422cad98f},
    {"heavy changing", heavy, true, 5120, 0x441d77aa93c25adc},
    {"light run-up", run_up, false, 4096, 0x4a8608a2e2b7b621},
    {"2 stages changing", [] { return plain(2); }, true, 2048, 0xac22010ab6f510d0},
    {"3 stages", [] { return plain(3); }, false, 3072, 0x1005d403bc32c22b},
    {"4 stages changing", [] { return plain(4); }, true, 4096, 0xdc239cac5f1368a8},
    {"5 stages", [] { return plain(5); }, false, 5120, 0xf6b9eb47df7da76d},
};
inline constexpr int kPasses = 2;

// Feeds the train kPasses times, one pulse at a time (block 0) or in blocks of random sizes
// from 0 to block.
inline Digest replay(const Expected& c, size_t block, uint32_t seed = 1) {
  auto su = make(c.rig(), c.changing);
  Digest d;
  std::unique_ptr<TBLDStream> s(TBLDStreamCreate(su->cfg.get(), 0.0125, d.proc(), nullptr, nullptr));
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

}  // namespace vexal::rigs
