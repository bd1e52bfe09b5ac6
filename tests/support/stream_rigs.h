// The blade stream rigs the benchmarks feed and the turn checksum test replays: pulse trains
// of a light and a heavy rotor, at constant or changing speed.
//
// Light rig: one stage, 60 blades, 4 sensors (2 pairs), plain tacho on channel 0.
// Heavy rig: 5 stages on all 32 channels, 16 pairs each over the stage's channels, plain
// tachos on channels 0 to 3 and a blade signature on stage 4.
// Each train spans exactly 2^32 ticks, so it can be fed again and again across the counter
// wrap as one endless run; "changing" varies the revolution length by up to 20 %.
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

#include "platform/fs.h"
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
};

inline Rig light() { return {{{60, 0, false, {1, 2, 3, 4}}}, 2048}; }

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
  cfg.FileName = vexal::platform::host_path(su->dir / "cfg" / "rig.cfg");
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
    const double f = changing ? 1 + 0.2 * std::sin(2 * std::numbers::pi * r / R) : 1;
    len[size_t(r)] = r + 1 < R ? uint64_t(std::llround(base * f)) : (uint64_t(1) << 32) - total;
    total += len[size_t(r)];
  }
  uint64_t m = 0;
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

}  // namespace vexal::rigs
