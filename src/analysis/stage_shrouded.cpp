// The analysis of a stage of shrouded blades.
#include "analysis/stage_common.h"
#include "vexal/series.h"
#include "vexal/stage.h"
#include "vexal/stress.h"

using namespace vexal::analysis::stage;

namespace {

// The blade inlet angle plays no part in a shrouded row.
constexpr double kNoInletAngle = 0;
constexpr double kTrueValueSpeed = 3000;

// The single-spike filter of a series, when its switch word says so, on a zone list of its own.
void spike_filter(float* d, uint32_t n, uint16_t word, double low, double high) {
  if (!switched_on(word)) return;
  ScratchZones zones;
  RejectOutlyingDataExt(d, n, word, low, high, zones.list, zones.count);
}

void filter_speed(RepeatedFilter& filter, TPair& pair, uint32_t n, const TCfgZov& cfg) {
  if (switched_on(cfg.thNumPoint))
    filter(pair.Freq, n, [&] { spike_filter(pair.Freq, n, cfg.thNumPoint, cfg.LoTaho, cfg.HiTaho); });
}

float deviation_of(const float* d, uint32_t n) {
  float mn, mx, mean;
  int32_t i0, i1;
  return RunMinMaxMv(d, n, mn, mx, mean, i0, i1);
}

void run_regime(TCfgZov& cfg, TStage& st, TStageProgress progress) {
  for_each_checked_pair(st, [&](TPair& pair) {
    const uint32_t n = samples(pair);
    RepeatedFilter speed_filter;
    for_each_blade(st, [&](int32_t j) {
      bool scratch = false;
      filter_speed(speed_filter, pair, n, cfg);
      steady_values(pair, j, n, kNoInletAngle, st, cfg.b1, scratch);
      RejectMeanData(pair.Freq, pair.Ampl[j], pair.MiddleLine[j], n);
      RunStressByVelocity(pair.Ampl[j], pair.Velocity[j], pair.Stress[j], pair.Freq, pair.MiddleLine[j], n,
                          kNoInletAngle, st.Diametr, st.KfSigma);
      RunTrueValueVibroExt(pair.Ampl[j], pair.MiddleLine[j], pair.Freq, n, pair.Base, pair.TachoShift, st.Q,
                           kTrueValueSpeed, &cfg.Coeff[0][0], cfg.Xn, cfg.Xm, cfg.n, cfg.m);
      Multipl_by_const(pair.Ampl[j], pair.Stress[j], n, st.KfSigma);
      split_zones(pair, j, n, cfg.dN, cfg.Method);
      // Later blades still hold their means from before, as the pair mean has always taken them.
      const BladeStats mean = load(&pair.Mean);
      pair.MeanPair = mean_of(mean.v, st.CountBlade);
      pair.RMS[j] = deviation_of(pair.Ampl[j], n);
      report(progress, j);
    });
  });
}

void steady_regime(TCfgZov& cfg, TStage& st, TStageProgress progress) {
  for_each_checked_pair(st, [&](TPair& pair) {
    const uint32_t n = samples(pair);
    RepeatedFilter speed_filter;
    for_each_blade(st, [&](int32_t j) {
      bool scratch = false;
      filter_speed(speed_filter, pair, n, cfg);
      steady_values(pair, j, n, kNoInletAngle, st, cfg.b1, scratch);
      float mn, mx, mean;
      int32_t i0, i1;
      pair.RMS[j] = RunMinMaxMv(pair.Ampl[j], n, mn, mx, mean, i0, i1);
      pair.Mean[j] = mean;
      RejectMeanData(pair.Time, pair.Ampl[j], pair.MiddleLine[j], n);
      RunStressByVelocity(pair.Ampl[j], pair.Velocity[j], pair.Stress[j], pair.Freq, pair.MiddleLine[j], n,
                          kNoInletAngle, st.Diametr, st.KfSigma);
      pair.Astat[j] = pair.Mean[j];
      report(progress, j);
    });
    pair_mean_and_deviation(pair, st.CountBlade);
  });

  compare_pairs(st, cfg.c);

  const size_t blades = st.CountBlade;
  st.DangerNumbrs->resize(blades);
  st.DamageNumbrs->resize(blades);
  st.DngPairs->resize(blades);
  for_each_checked_pair(
      st, [&](TPair& pair) { for_each_blade(st, [&](int32_t j) { pair.stStallingOscill[j] = 0; }); });
  for (int32_t h = 0; h < st.CountHarm; ++h) {
    vexal::chk::index(h, 0, int64_t(sizeof st.HarmStage / sizeof st.HarmStage[0]) - 1);
    for_each_blade(st, [&](int32_t j) {
      check_blade(j);
      st.Harm[h][j] = THarm{0, 0};
    });
    st.HarmStage[h] = THarmStage{0, 0, 0};
  }
  for_each_checked_pair(st, [&](TPair& pair) {
    const uint32_t n = samples(pair);
    for_each_blade(st, [&](int32_t j) {
      RunTrueValueVibro(pair.Ampl[j], pair.Freq, pair.Size, pair.Mean[j], pair.Base, pair.TachoShift, 0,
                        kTrueValueSpeed, &cfg.Coeff[0][0], cfg.Xn, cfg.Xm, cfg.n, cfg.m);
      if (pair.Size > 2) Multipl_by_const(pair.Ampl[j], pair.Stress[j], n, st.KfSigma);
    });
  });
}

}  // namespace

VEXAL_API(void) StageShroudedBlades(TCfgZov* cfg, int32_t s, TStageProgress progress) {
  TStage& st = at(cfg->Stages, s);

  for_each_checked_pair(st, [&](TPair& pair) {
    const uint32_t n = samples(pair);
    for_each_blade(st, [&](int32_t j) {
      new_blade_results(pair, j, n);
      new_band_results(pair, j, n);
      spike_filter(pair.Ampl[j], n, cfg->mgNumPoint, cfg->LoAmpl, cfg->HiAmpl);
    });
  });

  if (cfg->Mode == mdDynamic)
    run_regime(*cfg, st, progress);
  else
    steady_regime(*cfg, st, progress);
}
