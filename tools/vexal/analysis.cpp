// The demo's stage analysis with its progress.
#include "analysis.h"

#include <algorithm>
#include <cmath>

#include "text.h"
#include "vexal/vexal.h"

namespace vexal::cmd {
namespace {

// The progress procedure of the analysis has no context: the run in progress is kept here
// while StageBlades runs.
struct ProgressState {
  const std::function<void(uint64_t, uint64_t)>* report = nullptr;
  uint64_t done = 0, total = 0;
};
ProgressState* g_progress = nullptr;

void on_blade(uint16_t, uint16_t) {
  if (g_progress && *g_progress->report) (*g_progress->report)(++g_progress->done, g_progress->total);
}

std::vector<float> copy_of(const float* p, int n) {
  return p ? std::vector<float>(p, p + n) : std::vector<float>(size_t(n));
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

double stall_rms(const std::vector<float>& stall) {
  double sq = 0;
  for (double v : stall) sq += v * v;
  return stall.empty() ? 0.0 : std::sqrt(sq / double(stall.size()));
}

Analysis analyse(TCfgZov& cfg, const std::vector<StageSeries>& series,
                 const std::function<void(uint64_t, uint64_t)>& progress) {
  Analysis a;
  a.dN = cfg.dN;
  a.pairs.resize(series.size());
  ProgressState state{&progress, 0, 0};
  for (size_t s = 0; s < series.size(); ++s) {
    TStage& st = cfg.Stages[s];
    for (size_t j = 0; j < series[s].pairs.size(); ++j) {
      const PairSeries& ps = series[s].pairs[j];
      AnalysedPair& w = a.pairs[s].emplace_back();
      w.rpm = ps.rpm;
      w.time = ps.time;
      w.ampl = ps.ampl;
      TPair& p = st.Pairs[j];
      p.Size = int32_t(w.rpm.size());
      p.Freq = w.rpm.data();
      p.Time = w.time.data();
      for (int b = 0; b < st.CountBlade; ++b) {
        w.ampl[size_t(b)].resize(w.rpm.size());
        p.Ampl[b] = w.ampl[size_t(b)].data();
      }
      if (p.Checked) state.total += st.CountBlade;
    }
  }
  g_progress = &state;
  try {
    StageBlades(&cfg, &on_blade);
  } catch (...) {
    g_progress = nullptr;
    ReleaseResults(cfg);
    throw;
  }
  g_progress = nullptr;

  for (size_t s = 0; s < series.size(); ++s) {
    TStage& st = cfg.Stages[s];
    StageResult& r = a.stages.emplace_back();
    r.name = utf8(st.NameStage.get());
    r.shrouded = st.TypeStage == tsBandag;
    r.blades.resize(st.CountBlade);
    for (size_t j = 0; j < a.pairs[s].size(); ++j) {
      TPair& p = st.Pairs[j];
      AnalysedPair& w = a.pairs[s][j];
      const int n = p.Size;
      for (int b = 0; b < st.CountBlade; ++b) {
        w.stress.push_back(copy_of(p.Stress[b], n));
        w.resonance.push_back(copy_of(p.ResonanceCurve[b], n));
        w.stall.push_back(copy_of(p.StallingOscill[b], n));
        const auto& res = w.resonance.back();
        if (res.empty()) continue;
        const size_t top = size_t(std::max_element(res.begin(), res.end()) - res.begin());
        BladeResult& br = r.blades[size_t(b)];
        if (j == 0 || double(res[top]) > br.peak_stress) {
          const HalfPower h = ResonanceWidth(res.data(), w.rpm.data(), uint32_t(res.size()));
          br.width_rpm = h.width_rpm;
          br.damping = h.damping;
          br.band_wider = cfg.dN > h.width_rpm;
        }
        br.peak_stress = std::max(br.peak_stress, double(res[top]));
        br.resonance_rpm += double(w.rpm[top]) / double(a.pairs[s].size());
        br.stall_rms = std::max(br.stall_rms, stall_rms(w.stall.back()));
      }
    }
    std::vector<double> rpm;
    for (const BladeResult& br : r.blades) rpm.push_back(br.resonance_rpm);
    r.median_rpm = median(rpm);
    double worst = 0.015;
    for (size_t b = 0; b < rpm.size(); ++b) {
      const double off = r.median_rpm > 0 ? std::fabs(rpm[b] / r.median_rpm - 1) : 0;
      if (off > worst) {
        worst = off;
        r.mistuned = int(b);
      }
    }
  }
  ReleaseResults(cfg);
  // The series belong to the returned copies; the configuration keeps no address of them.
  for (size_t s = 0; s < series.size(); ++s)
    for (size_t j = 0; j < series[s].pairs.size(); ++j) {
      TPair& p = cfg.Stages[s].Pairs[j];
      p.Size = 0;
      p.Freq = nullptr;
      p.Time = nullptr;
      for (int b = 0; b < 255; ++b) p.Ampl[b] = nullptr;
    }
  return a;
}

}  // namespace vexal::cmd
