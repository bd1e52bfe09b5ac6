// The demo's files and its configurations.
#include "demo_setup.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "file_errors.h"
#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {

namespace fs = std::filesystem;

DemoPaths demo_paths(const fs::path& dir) {
  return {dir,
          dir / "demo.lfm",
          dir / "demo.gts",
          dir / "demo.rbd",
          dir / "demo.bld",
          dir / "popravk.dat",
          dir / "demo_tolm",
          dir / "demo.usm",
          dir / "resonance.svg"};
}

namespace {

void set_sensor(TCfgZov& cfg, int i, const std::u16string& name, uint16_t chan, TTypeSensor type) {
  cfg.Sensors[i].NameSensor = name;
  cfg.Sensors[i].Chan = chan;
  cfg.Sensors[i].TypeSensor = type;
}

int sensor_of_channel(const TCfgZov& cfg, uint16_t chan) {
  for (int i = 0; i < cfg.CountSensors; ++i)
    if (cfg.Sensors[i].Chan == chan) return i;
  throw std::logic_error("no sensor on channel " + std::to_string(chan));
}

}  // namespace

double band_of(const RotorModel& m) {
  double narrowest = INFINITY;
  for (const StageModel& s : m.stages)
    for (int b = 0; b < int(s.blades.size()); ++b) {
      const double centre = resonance_rpm(m, int(&s - m.stages.data()), b);
      std::vector<float> rpm, curve;
      for (double x = 0.8 * centre; x <= 1.2 * centre; x += 0.05) {
        rpm.push_back(float(x));
        curve.push_back(float(vibration_mm(s, b, x)));
      }
      const HalfPower h = ResonanceWidth(curve.data(), rpm.data(), uint32_t(rpm.size()));
      if (h.width_rpm < narrowest) narrowest = h.width_rpm;
    }
  // Bands of a third of the narrowest width follow every resonance closely; wider ones flatten
  // the peaks and move them.
  return std::isfinite(narrowest) ? std::max(1.0, std::floor(narrowest / 3)) : 40.0;
}

TCfgZov* make_configuration(const RotorModel& m, const DemoPaths& paths) {
  std::unique_ptr<TCfgZov> cfg(TCfgZOVCreate("@ZOV"));
  TCfgZOVInitDefault(cfg.get());
  cfg->FileName = u16path(paths.bld);

  // Sensors 0 to 2 are InitDefault's K (root, channel 1), P (peak, channel 2) and O (tacho,
  // channel 0); the pairs after the first get a root and a tip sensor each.
  int count = 3;
  bool first = true;
  for (const StageModel& s : m.stages)
    for (const PairModel& p : s.pairs) {
      if (first) {
        first = false;
        continue;
      }
      const std::u16string n = utf16(std::to_string(count / 2 + 1));
      set_sensor(*cfg, count++, u"K" + n, p.root_channel, srRoot);
      set_sensor(*cfg, count++, u"P" + n, p.peak_channel, srPeak);
    }
  cfg->CountSensors = uint16_t(count);
  const int tacho = sensor_of_channel(*cfg, m.tacho_channel);

  cfg->CountStage = uint16_t(m.stages.size());
  for (size_t i = 0; i < m.stages.size(); ++i) {
    const StageModel& sm = m.stages[i];
    TStage& st = cfg->Stages[i];
    const int n = int(sm.blades.size());
    st.NameStage = utf16(sm.name);
    st.TypeStage = sm.shrouded ? tsBandag : tsFree;
    st.Diametr = sm.diameter_mm;
    st.CountBlade = uint16_t(n);
    st.CountPairs = uint16_t(sm.pairs.size());
    st.TachoComb = TTachoComb{0, uint8_t(tacho)};
    // Stress per mm of residual amplitude (shrouded) or per mm/s of vibration velocity (free).
    st.KfSigma = sm.shrouded ? 150.0f : 0.05f;
    st.BIn = sm.shrouded ? 0.0f : 15.0f;
    st.BOut = 0.0f;
    for (size_t j = 0; j < sm.pairs.size(); ++j) {
      const PairModel& pm = sm.pairs[j];
      TPair& p = st.Pairs[j];
      p.NamePair = u"Pair№" + utf16(std::to_string(j + 1));
      p.Root = uint16_t(sensor_of_channel(*cfg, pm.root_channel));
      p.Peak = uint16_t(sensor_of_channel(*cfg, pm.peak_channel));
      p.Base = float(pm.base_mm);
      p.TachoShift = 0.0f;
      p.Checked = true;
      for (int k = 0; k < n; ++k) {
        const int blade = (k + pm.first_blade) % n;
        p.NumberBlade[k] = uint16_t(blade);
        p.Impuls[blade] = uint16_t(k);
      }
    }
  }
  cfg->Mode = mdDynamic;
  cfg->Method = 0;
  cfg->dN = band_of(m);  // rpm per band of the resonance curve
  cfg->thNumPoint = 0;
  cfg->mgNumPoint = 0;
  cfg->NmGates = u16path(paths.gts);
  cfg->UseGates = true;
  cfg->NmPopravk = to_cp1251(paths.popravk.string());
  ReadKfFromFile(*cfg, false);
  TConfigSaveToFile(cfg.get(), u16path(paths.lfm));
  return cfg.release();
}

void write_gates(const RotorModel& m, const DemoPaths& paths) {
  std::unique_ptr<TAngleGates> g(TAngleGatesCreate(u""));
  for (const StageModel& s : m.stages) {
    const int n = int(s.blades.size());
    const double circ = std::numbers::pi * s.diameter_mm, half = 0.2 / n;
    for (const PairModel& p : s.pairs)
      for (int b = 0; b < n; ++b) {
        const double root = root_phase(s, p, b);
        const double peak = root + (p.base_mm + s.untwist_mm / 2) / circ;
        for (auto [chan, x] : {std::pair{p.root_channel, root}, std::pair{p.peak_channel, peak}})
          TAngleGatesAddGt(g.get(), TAngleGate{chan, m.tacho_channel, uint8_t(b), 0, 1, 0, float(x - half),
                                               float(x + half)});
      }
  }
  g->Fcomdemon = true;
  TAngleGatesGates2File(g.get(), u16path(paths.gts), u16path(paths.bld),
                        u"vexal demo: one gate per blade and sensor");
}

void write_recording_configuration(const TCfgZov& cfg, const DemoPaths& paths) {
  std::unique_ptr<TAngleGates> gates(TAngleGatesCreate(u""));
  std::u16string gate_name = u16path(paths.gts);
  std::unique_ptr<TCfgRecBlade> rec(TCfgRecBladeCreate(gates.get(), &gate_name, "@RECBLD"));
  TCfgRecBladeInitDefault(rec.get());
  rec->FileName = u16path(paths.bld);
  const int n = std::min<int>(cfg.CountSensors, 32);
  rec->CountChannel = uint16_t((rec->CountChannel & 0xFF00) | n);
  for (int i = 0; i < n; ++i) {
    rec->Channels[i] = cfg.Sensors[i].Chan;
    rec->SensorName[i] = cfg.Sensors[i].NameSensor;
    rec->TypeSensor[i] = cfg.Sensors[i].TypeSensor;
  }
  // The two live pairs: the first pair of each stage.
  TPair4rec* live[2] = {&rec->Pair1, &rec->Pair2};
  for (int s = 0; s < 2 && s < cfg.CountStage; ++s) {
    const TStage& st = cfg.Stages[s];
    live[s]->Root = cfg.Sensors[st.Pairs[0].Root].Chan;
    live[s]->Peak = cfg.Sensors[st.Pairs[0].Peak].Chan;
    live[s]->OrderChanTacho = cfg.Sensors[st.TachoComb.sensNumber].Chan;
    live[s]->Diametr = st.Diametr;
  }
  rec->CountBlade = cfg.Stages[0].CountBlade;
  rec->CountImpuls = cfg.Stages[0].CountBlade;
  rec->Comm = u"vexal demo";
  TConfigSaveToFile(rec.get(), u16path(paths.rbd));
}

void write_correction_table(const DemoPaths& paths) {
  save_output(paths.popravk,
              "0.5 1.0 1.5 2.0\n"
              "3000 1.00 1.02 1.05 1.09\n"
              "3000 0.10 0.12 0.15 0.19\n"
              "5000 0.98 1.00 1.03 1.06\n"
              "5000 0.08 0.10 0.13 0.16\n");
}

void write_pulse_recording(const TCfgZov& cfg, const std::vector<TIndex>& pulses, const DemoPaths& paths) {
  uint32_t length = 6 + 4 + 2 + 2 + 8 + 2;
  for (int i = 0; i < cfg.CountSensors; ++i)
    length += 2 + 1 + 1 + uint32_t(to_cp1251(utf8(cfg.Sensors[i].NameSensor)).size()) + 2;
  std::unique_ptr<THeadel> h(THeadelCreate(length));
  for (char c : std::string("RecBld")) THeadelPokeChar(h.get(), c);
  THeadelPokeLongWord(h.get(), length);
  THeadelPokeWord(h.get(), 666);
  THeadelPokeWord(h.get(), cfg.CountSensors);
  for (int i = 0; i < cfg.CountSensors; ++i) {
    THeadelPokeWord(h.get(), cfg.Sensors[i].Chan);
    THeadelPokeByte(h.get(), cfg.Sensors[i].TypeSensor);
    THeadelPokeString(h.get(), to_cp1251(utf8(cfg.Sensors[i].NameSensor)));
    THeadelPokeWord(h.get(), 0);
  }
  THeadelPokeDouble(h.get(), 100.0);
  THeadelPokeWord(h.get(), 0);

  std::string bytes(reinterpret_cast<const char*>(h->fHead), h->fSize);
  bytes.append(reinterpret_cast<const char*>(pulses.data()), pulses.size() * sizeof(TIndex));
  save_output(paths.bld, bytes);
}

}  // namespace vexal::cmd
