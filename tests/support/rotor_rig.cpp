// The simulated rotor through the blade stream and the stage analysis, as a host runs them.
#include "rotor_rig.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

#include "vexal/vexal.h"

namespace vexal::sim {
namespace {

struct Collector {
  const TCfgZov* cfg;
  Measured* out;

  static bool call(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
    static_cast<Collector*>(ctx)->on_turn(*ring);
    return true;
  }
  void on_turn(const TTurnFIFO& ring) {
    const int s = ring.Stage;
    const TTurn& turn = *ring.GetX(ring.Size - 1);
    // The stream's first turns come before three marks and are empty.
    if (turn.duration <= 0) return;
    const TStage& stage = cfg->Stages[s];
    const double circ = std::numbers::pi * double(stage.Diametr);
    auto row = [&](uint16_t sensor) {
      for (size_t n = 0; n < ring.NOC.size(); ++n)
        if (ring.NOC[n] == cfg->Sensors[sensor].Chan) return int(n);
      return -1;
    };
    for (int j = 0; j < stage.CountPairs; ++j) {
      const TPair& pair = stage.Pairs[j];
      PairCurves& pc = (*out)[size_t(s)][size_t(j)];
      const int root = row(pair.Root), peak = row(pair.Peak);
      if (root < 0 || peak < 0 || turn.ChIsBad[size_t(root)] || turn.ChIsBad[size_t(peak)]) {
        ++pc.bad_turns;
        continue;
      }
      pc.rpm.push_back(float(60.0 / turn.duration));
      for (int k = 0; k < stage.CountBlade; ++k) {
        const double arc = (double(float(turn.PhMark[size_t(peak)][size_t(k)])) -
                            double(float(turn.PhMark[size_t(root)][size_t(k)]))) *
                           circ;
        pc.ampl[pair.NumberBlade[k]].push_back(float(arc));
      }
    }
  }
};

std::unique_ptr<TCfgZov> configuration(const Rotor& r, const RigOptions& o,
                                       const std::filesystem::path& dir) {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  cfg->FileName = (dir / "rig.bld").u16string();
  cfg->Sensors[0].Chan = r.tacho_channel;
  cfg->Sensors[0].TypeSensor = srTaho;
  int count = 1;
  cfg->CountStage = uint16_t(r.stages.size());
  for (size_t i = 0; i < r.stages.size(); ++i) {
    const Stage& sm = r.stages[i];
    TStage& st = cfg->Stages[i];
    const int n = int(sm.blades.size());
    st.TypeStage = sm.shrouded ? tsBandag : tsFree;
    st.Diametr = float(sm.diameter_mm);
    st.CountBlade = uint16_t(n);
    st.CountPairs = uint16_t(sm.pairs.size());
    st.TachoComb = TTachoComb{0, 0};
    // Stress per mm of residual amplitude (shrouded) or per mm/s of vibration velocity (free).
    st.KfSigma = sm.shrouded ? 150.0f : 0.05f;
    st.BIn = sm.shrouded ? 0.0f : 15.0f;
    for (size_t j = 0; j < sm.pairs.size(); ++j) {
      const Pair& pm = sm.pairs[j];
      TPair& p = st.Pairs[j];
      cfg->Sensors[count] = TSensor{};
      cfg->Sensors[count].Chan = pm.root_channel;
      cfg->Sensors[count].TypeSensor = srRoot;
      p.Root = uint16_t(count++);
      cfg->Sensors[count].Chan = pm.peak_channel;
      cfg->Sensors[count].TypeSensor = srPeak;
      p.Peak = uint16_t(count++);
      p.Base = float(pm.base_mm);
      p.Checked = true;
      const int first = first_blade(sm, pm);
      for (int k = 0; k < n; ++k) {
        const int blade = (k + first) % n;
        p.NumberBlade[k] = uint16_t(blade);
        p.Impuls[blade] = uint16_t(k);
      }
    }
  }
  cfg->CountSensors = uint16_t(count);
  cfg->Mode = mdDynamic;
  cfg->Method = o.method;
  cfg->dN = o.dN;
  cfg->thNumPoint = 0;
  cfg->mgNumPoint = 0;
  if (o.gates) {
    // Admitting gates a fifth of a pitch either side of every blade's pass at every sensor.
    std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
    for (const Stage& s : r.stages) {
      const int n = int(s.blades.size());
      const double circ = std::numbers::pi * s.diameter_mm, half = 0.2 / n;
      for (const Pair& p : s.pairs)
        for (int b = 0; b < n; ++b) {
          double root = pass_angle(s, p.root_at, b);
          root -= std::floor(root);
          const double tip = root + p.base_mm / circ;
          for (auto [chan, x] : {std::pair{p.root_channel, root}, std::pair{p.peak_channel, tip}})
            TAngleGatesAddGt(g.get(), TAngleGate{chan, r.tacho_channel, uint8_t(b), 0, 1, 0, float(x - half),
                                                 float(x + half)});
        }
    }
    g->Fcomdemon = true;
    const std::u16string gts = (dir / "rig.gts").u16string();
    TAngleGatesGates2File(g.get(), gts, cfg->FileName, u"simulated rotor");
    cfg->NmGates = gts;
    cfg->UseGates = true;
  }
  return cfg;
}

std::vector<float> copy_of(const float* p, size_t n) {
  return p ? std::vector<float>(p, p + n) : std::vector<float>(n);
}

}  // namespace

Recording record(const Rotor& rotor) {
  Recording r;
  r.truth = simulate(rotor, [&](const TIndex& p) { r.pulses.push_back(p); });
  return r;
}

Measured measure(const Rotor& rotor, const std::vector<TIndex>& pulses, const RigOptions& options,
                 const std::filesystem::path& dir) {
  Measured m;
  std::unique_ptr<TCfgZov> cfg = configuration(rotor, options, dir);
  for (const Stage& s : rotor.stages) {
    auto& pairs = m.emplace_back(s.pairs.size());
    for (PairCurves& p : pairs) p.ampl.resize(s.blades.size());
  }
  Collector host{cfg.get(), &m};
  {
    std::unique_ptr<TBLDStream> stream(TBLDStreamCreate(cfg.get(), 1e6 / rotor.tick_hz,
                                                        TurnProc{&Collector::call, &host}, nullptr, nullptr));
    for (const TIndex& p : pulses) TBldStreamAddBld(stream.get(), p);
  }

  // The analysis replaces amplitudes by residuals: it works on copies.
  std::vector<std::vector<std::vector<std::vector<float>>>> ampl;
  std::vector<std::vector<std::vector<float>>> time, speed;
  for (size_t s = 0; s < m.size(); ++s) {
    auto& sa = ampl.emplace_back();
    auto& stime = time.emplace_back();
    auto& sspeed = speed.emplace_back();
    for (size_t j = 0; j < m[s].size(); ++j) {
      const PairCurves& pc = m[s][j];
      sa.push_back(pc.ampl);
      sspeed.push_back(pc.rpm);
      auto& t = stime.emplace_back();
      double clock = 0;
      for (float rpm : pc.rpm) t.push_back(float(clock)), clock += 60.0 / rpm;
      TPair& p = cfg->Stages[s].Pairs[j];
      p.Size = int32_t(pc.rpm.size());
      p.Freq = sspeed.back().data();
      p.Time = t.data();
      for (size_t b = 0; b < sa.back().size(); ++b) {
        if (sa.back()[b].size() != pc.rpm.size()) throw std::logic_error("a blade's series is short");
        p.Ampl[b] = sa.back()[b].data();
      }
    }
  }
  StageBlades(cfg.get(), nullptr);
  for (size_t s = 0; s < m.size(); ++s)
    for (size_t j = 0; j < m[s].size(); ++j) {
      PairCurves& pc = m[s][j];
      TPair& p = cfg->Stages[s].Pairs[j];
      const size_t n = pc.rpm.size();
      for (size_t b = 0; b < pc.ampl.size(); ++b) {
        pc.stress.push_back(copy_of(p.Stress[b], n));
        pc.resonance.push_back(copy_of(p.ResonanceCurve[b], n));
        pc.stall.push_back(copy_of(p.StallingOscill[b], n));
      }
      p.Size = 0;
      p.Freq = p.Time = nullptr;
      for (int b = 0; b < 255; ++b) p.Ampl[b] = nullptr;
    }
  ReleaseResults(*cfg);
  return m;
}

}  // namespace vexal::sim
