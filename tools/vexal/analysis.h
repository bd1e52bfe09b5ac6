// The demo's analysis step: the gathered series handed to the configuration, StageBlades run on
// them, and what a host reads back per stage and blade.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "series.h"

class TCfgZov;

namespace vexal::cmd {

struct BladeResult {
  double peak_stress = 0;    // top of the resonance curve, MPa (highest over the pairs)
  double resonance_rpm = 0;  // shaft speed at that top (mean over the pairs)
  // Half-power width of the curve with the highest top, rpm, and the damping ratio it gives
  // (vexal::ResonanceWidth); NaN where the curve does not fall to half power on both sides.
  double width_rpm = 0, damping = 0;
  bool band_wider = false;  // the configuration's dN is wider than that width
  double stall_rms = 0;     // RMS of the stall series over all revolutions, MPa (highest over the pairs)
};

struct StageResult {
  std::string name;
  bool shrouded = false;
  std::vector<BladeResult> blades;
  double median_rpm = 0;
  int mistuned = -1;  // blade whose resonance lies furthest from the median, beyond 1.5 %, or -1
};

// Copies of the series the analysis works on (it replaces amplitudes by residuals in place),
// and the curves kept for the files and the plot.
struct AnalysedPair {
  std::vector<float> rpm, time;
  std::vector<std::vector<float>> ampl, stress, resonance, stall;
};

struct Analysis {
  double dN = 0;  // the configuration's band of the resonance curves, rpm
  std::vector<StageResult> stages;
  std::vector<std::vector<AnalysedPair>> pairs;  // [stage][pair]
};

// The stall RMS of one pair's blade: the RMS of its stall series over all revolutions.
double stall_rms(const std::vector<float>& stall);

// Fills every pair's Size, Freq, Time and Ampl, runs StageBlades with the progress procedure
// reporting (blades done, blades in all), reads the results and releases the arrays the
// analysis allocated.
Analysis analyse(TCfgZov& cfg, const std::vector<StageSeries>& series,
                 const std::function<void(uint64_t, uint64_t)>& progress);

}  // namespace vexal::cmd
