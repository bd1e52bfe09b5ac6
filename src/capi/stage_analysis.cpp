// The stage analysis from C: the host hands each pair's series over, the analysis runs on the
// configuration, and its per-blade series come back into the caller's arrays (the per-blade
// statistics are configuration fields).
#include <cstring>
#include <string>

#include "capi/config.h"
#include "vexal/stage.h"

namespace vexal::capi {

namespace {

constexpr int kStages = 5, kPairs = 16, kBlades = 255;

void check_place(int stage, int pair) {
  if (stage < 0 || stage >= kStages) refuse(VX_E_ARG, "no stage " + std::to_string(stage));
  if (pair < 0 || pair >= kPairs) refuse(VX_E_ARG, "no pair " + std::to_string(pair));
}

// Points every pair of stage s at a fresh copy of its series (a pair without series recorded
// nothing), after releasing what the run before left there.
void lay_out(vx_config& h, int s) {
  TStage& st = h.cfg->Stages[s];
  vexal::ReleaseStageResults(st);
  if (st.CountBlade > kBlades)
    refuse(VX_E_RANGE, "Stages[" + std::to_string(s) + "].CountBlade is above 255");
  for (int p = 0; p < kPairs; ++p) {
    TPair& pr = st.Pairs[p];
    auto it = h.series.find(s * kPairs + p);
    for (int j = 0; j < kBlades; ++j) pr.Ampl[j] = nullptr;
    if (it == h.series.end()) {
      pr.Size = 0;
      pr.Freq = pr.Time = nullptr;
      continue;
    }
    PairSeries& ps = it->second;
    if (ps.blades < st.CountBlade)
      refuse(VX_E_ARG, "Stages[" + std::to_string(s) + "].Pairs[" + std::to_string(p) + "] has series of " +
                           std::to_string(ps.blades) + " blades, the stage " + std::to_string(st.CountBlade));
    ps.work = ps.ampl;
    pr.Size = ps.n;
    pr.Freq = ps.rpm.data();
    pr.Time = ps.time.data();
    for (int j = 0; j < ps.blades; ++j) pr.Ampl[j] = ps.work.data() + size_t(j) * size_t(ps.n);
  }
}

// A result series of a pair's blade by its name.
const float* result(const TPair& pr, int blade, const std::string& which) {
  if (which == "Ampl") return pr.Ampl[blade];
  if (which == "MiddleLine") return pr.MiddleLine[blade];
  if (which == "Velocity") return pr.Velocity[blade];
  if (which == "Stress") return pr.Stress[blade];
  if (which == "ResonanceCurve") return pr.ResonanceCurve[blade];
  if (which == "StallingOscill") return pr.StallingOscill[blade];
  refuse(VX_E_ARG, "no result series \"" + which + "\"");
}

}  // namespace

}  // namespace vexal::capi

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_config_set_series(vx_config* c, int stage, int pair, int blades,
                                          const float* amplitude, const float* rpm, const float* time,
                                          int64_t n) {
  return guarded(Doing::Other, [&] {
    vx_config& h = handle(c, "configuration");
    check_place(stage, pair);
    if (n < 0 || n > INT32_MAX) refuse(VX_E_ARG, "n is out of range");
    if (blades < 1 || blades > kBlades) refuse(VX_E_ARG, "blades must be 1 to 255");
    if (n == 0) {
      h.series.erase(stage * kPairs + pair);
      return;
    }
    need(amplitude, "amplitude");
    need(rpm, "rpm");
    need(time, "time");
    PairSeries ps;
    ps.blades = blades;
    ps.n = int32_t(n);
    ps.ampl.assign(amplitude, amplitude + size_t(n) * size_t(blades));
    ps.rpm.assign(rpm, rpm + n);
    ps.time.assign(time, time + n);
    h.series[stage * kPairs + pair] = std::move(ps);
  });
}

VX_EXPORT int VX_API vx_stage_analysis(vx_config* c, int stage) {
  return guarded(Doing::Other, [&] {
    vx_config& h = handle(c, "configuration");
    TCfgZov& cfg = *h.cfg;
    if (stage < -1 || stage >= kStages) refuse(VX_E_ARG, "no stage " + std::to_string(stage));
    if (cfg.CountStage > kStages) refuse(VX_E_RANGE, "CountStage is above 5");
    if (stage >= 0 && stage >= cfg.CountStage)
      refuse(VX_E_ARG, "stage " + std::to_string(stage) + " is not below CountStage");
    const int from = stage < 0 ? 0 : stage, to = stage < 0 ? cfg.CountStage : stage + 1;
    for (int s = from; s < to; ++s) lay_out(h, s);
    for (int s = from; s < to; ++s) {
      if (cfg.Stages[s].TypeStage == tsFree)
        StageFreeBlade(&cfg, s, nullptr);
      else if (cfg.Stages[s].TypeStage == tsBandag)
        StageShroudedBlades(&cfg, s, nullptr);
    }
  });
}

VX_EXPORT int VX_API vx_config_get_series(const vx_config* c, int stage, int pair, int blade,
                                          const char* which, float* values, int64_t capacity,
                                          int64_t* count) {
  if (count) *count = 0;
  return guarded(Doing::Other, [&] {
    const vx_config& h = handle(c, "configuration");
    check_place(stage, pair);
    need(which, "which");
    need(count, "count");
    if (blade < 0 || blade >= kBlades) refuse(VX_E_ARG, "no blade " + std::to_string(blade));
    if (capacity < 0) refuse(VX_E_ARG, "capacity is negative");
    const TPair& pr = h.cfg->Stages[stage].Pairs[pair];
    const float* from = result(pr, blade, which);
    const int32_t n = pr.Size;
    if (!from || n <= 0) return;  // not analysed, or nothing recorded
    *count = n;
    if (capacity < n)
      refuse(VX_E_RANGE,
             "the series holds " + std::to_string(n) + " values, room for " + std::to_string(capacity));
    need(values, "values");
    std::memcpy(values, from, size_t(n) * sizeof(float));
  });
}

}  // extern "C"
