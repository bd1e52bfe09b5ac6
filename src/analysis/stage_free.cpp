// The analysis of a stage of free-standing blades.
#include "analysis/stage_common.h"
#include "vexal/series.h"
#include "vexal/stage.h"
#include "vexal/stress.h"

using namespace vexal::analysis::stage;

namespace {

// The window filter of a series, when its switch word says so; the status is not used.
void burst_filter(float* d, uint32_t n, uint16_t word, double low, double threshold) {
  if (switched_on(word)) RejectOutlyingData(d, n, word, low, threshold);
}

void filter_speed(RepeatedFilter& filter, TPair& pair, uint32_t n, const TCfgZov& cfg) {
  if (switched_on(cfg.thNumPoint))
    filter(pair.Freq, n, [&] { RejectOutlyingData(pair.Freq, n, cfg.thNumPoint, cfg.LoTaho, cfg.HiTaho); });
}

}  // namespace

VEXAL_API(void) StageFreeBlade(TCfgZov* cfg, int32_t s, TStageProgress progress) {
  TStage& st = at(cfg->Stages, s);

  for_each_checked_pair(st, [&](TPair& pair) {
    const uint32_t n = samples(pair);
    for_each_blade(st, [&](int32_t j) {
      new_blade_results(pair, j, n);
      burst_filter(pair.Ampl[j], n, cfg->mgNumPoint, cfg->LoAmpl, cfg->HiAmpl);
    });
  });

  if (cfg->Mode == mdDynamic) {
    for_each_checked_pair(st, [&](TPair& pair) {
      const uint32_t n = samples(pair);
      RepeatedFilter speed_filter;
      for_each_blade(st, [&](int32_t j) {
        new_band_results(pair, j, n);
        filter_speed(speed_filter, pair, n, *cfg);
        RejectMeanData(pair.Freq, pair.Ampl[j], pair.MiddleLine[j], n);
        RunStressByVelocity(pair.Ampl[j], pair.Velocity[j], pair.Stress[j], pair.Freq, pair.MiddleLine[j], n,
                            st.BIn, st.Diametr, st.KfSigma);
        split_zones(pair, j, n, cfg->dN, cfg->Method);
        report(progress, j);
      });
    });
    return;
  }

  for_each_checked_pair(st, [&](TPair& pair) {
    const uint32_t n = samples(pair);
    RepeatedFilter speed_filter;
    for_each_blade(st, [&](int32_t j) {
      check_blade(j);
      filter_speed(speed_filter, pair, n, *cfg);
      // The pair's own Checked is the flag the symmetry test sets.
      steady_values(pair, j, n, st.BIn, st, cfg->b1, pair.Checked);
      RejectMeanData(pair.Time, pair.Ampl[j], pair.MiddleLine[j], n);
      RunStressByVelocity(pair.Ampl[j], pair.Velocity[j], pair.Stress[j], pair.Freq, pair.MiddleLine[j], n,
                          st.BIn, st.Diametr, st.KfSigma);
      // Later blades still hold their means from before, as the pair mean has always taken them.
      pair_mean_and_deviation(pair, st.CountBlade);
      report(progress, j);
    });
  });
  compare_pairs(st, cfg->c);
}
