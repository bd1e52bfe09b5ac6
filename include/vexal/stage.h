// The stage analyses: the driver that walks the stages of a measurement configuration and the
// analyses of free-standing and of shrouded blade rows. They read the pair series the host filled
// (Ampl, Freq, Time, Size) and the analysis settings of the configuration, and leave every result
// in the same object: mean lines, residual amplitudes, velocities, stresses, resonance curves,
// stall oscillation and, in the steady state (Mode = mdStatic), the per-blade and per-pair
// statistics and the pair comparison (Correlation, dDeviation).
//
// Only checked pairs are analysed. The progress procedure, when not null, is called after each
// blade of each analysed pair with (blade number counted from 1, 0), synchronously.
//
// Failures are raised (vexal/errors.h) and end the run where they occur; what was written before
// stays. A stage index outside 0 to 4, a CountStage above 5, a CountPairs above 16, a CountBlade
// above 255 or a CountHarm above 32 raises vexal::RangeError when the first index beyond the
// bound is reached; so does a negative Size of an analysed pair. Allocation failure raises
// std::bad_alloc.
//
// Ownership of the result arrays. Every run stores newly allocated arrays, for every analysed
// pair and blade j below CountBlade, in MiddleLine[j], Velocity[j], Stress[j], ResonanceCurve[j],
// StallingOscill[j] (Size Singles each, one for an empty series) and CmprssResnceCurve[j] (1,024 Cardinals,
// or more when the band walk grew it). They are blocks of the C runtime heap, zero-filled when allocated, so
// a regime that allocates an array without writing it (the stall oscillation of the steady state, the
// resonance curve and breakpoint table of a shrouded stage in the steady state) leaves zeros. A run
// overwrites the six addresses without looking at them and never releases anything: the arrays belong to the
// host from then on, which may keep any of them for as long as it likes. To run the analysis repeatedly
// without leaking, the host releases what it no longer holds, either with vexal::ReleaseResults (all of an
// object), vexal::ReleaseStageResults or vexal::ReleasePairResults before the next run (each sets the
// addresses it released to null), or array by array with std::free. Addresses the host has set to null are
// simply replaced.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "vexal/cfg_zov.h"
#include "vexal/export.h"

// The host's progress procedure: (blade number counted from 1, 0). Null means none.
typedef void (*TStageProgress)(uint16_t, uint16_t);

// Analyses every stage s below CountStage by its TypeStage: tsFree with StageFreeBlade, tsBandag
// with StageShroudedBlades, tsLink not at all.
VEXAL_API(void) StageBlades(TCfgZov* cfg, TStageProgress progress);

// A stage of free-standing blades. Each checked pair's amplitude series are filtered (window
// filter, when bit 15 of mgNumPoint is set), then per blade, with the speed filter (bit 15 of
// thNumPoint) run again for every blade:
//  - mdDynamic: the mean line is the least-squares parabola over speed, Ampl[j] becomes the
//    residual, velocity and stress follow from the tip speed with the inlet angle BIn, and the
//    stress is split into resonance curve and stall oscillation over bands of dN (Method);
//    CountInterval is the entry count of the last blade's breakpoint table.
//  - mdStatic: Mean[j], stStallingOscill[j] and (when the series is symmetric within b1)
//    stStress[j] from the spread of the series, which may set Checked; then the mean line over
//    time, residual, velocity and stress as above; MeanPair and Deviation over the pair's blade
//    means. After all pairs, every pair p (checked or not) is compared with every q <= p:
//    Correlation[p][q] is the uncentred correlation of their Deviation profiles and dDeviation[k]
//    the largest |Deviation difference| of blade k. A CountBlade above 256 raises
//    vexal::RangeError there (the profiles hold 256 entries).
VEXAL_API(void) StageFreeBlade(TCfgZov* cfg, int32_t s, TStageProgress progress);

// A stage of shrouded blades: as StageFreeBlade, with the single-spike filter (bits 15 of the
// switch words, thresholds Lo and Hi), an inlet angle of 0 and RMS[j] stored.
//  - mdDynamic: Mean[j], stStallingOscill[j], stStress[j] from the spread of the series first;
//    after the velocity conversion Stress[j] = KfSigma x residual; the band split; MeanPair =
//    the mean of the pair's blade means and RMS[j] = the standard deviation of the residual.
//  - mdStatic: RMS[j] and Mean[j] of the series before detrending, Astat[j] = Mean[j]; MeanPair
//    and Deviation after the pair's blades; the pair comparison of StageFreeBlade; then
//    DangerNumbrs, DamageNumbrs and DngPairs resized to CountBlade entries (new ones 0),
//    stStallingOscill[j] = 0, Harm and HarmStage zeroed for the harmonics below CountHarm, and,
//    when Size > 2, Stress[j] = KfSigma x residual.
VEXAL_API(void) StageShroudedBlades(TCfgZov* cfg, int32_t s, TStageProgress progress);

namespace vexal {

// Releases the result arrays a stage analysis stored in the pair and sets their addresses to
// null. Only for arrays the analysis allocated (or null): see the ownership rule above.
inline void ReleasePairResults(TPair& pair) {
  // Member by member: the fields of a packed record may be misaligned for a pointer to them.
  for (int j = 0; j < 255; ++j) {
    std::free(pair.MiddleLine[j]);
    pair.MiddleLine[j] = nullptr;
    std::free(pair.Velocity[j]);
    pair.Velocity[j] = nullptr;
    std::free(pair.Stress[j]);
    pair.Stress[j] = nullptr;
    std::free(pair.ResonanceCurve[j]);
    pair.ResonanceCurve[j] = nullptr;
    std::free(pair.StallingOscill[j]);
    pair.StallingOscill[j] = nullptr;
    std::free(pair.CmprssResnceCurve[j]);
    pair.CmprssResnceCurve[j] = nullptr;
  }
}

inline void ReleaseStageResults(TStage& stage) {
  for (TPair& pair : stage.Pairs) ReleasePairResults(pair);
}

inline void ReleaseResults(TCfgZov& cfg) {
  for (TStage& stage : cfg.Stages) ReleaseStageResults(stage);
}

}  // namespace vexal
