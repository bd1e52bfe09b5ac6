// A host that measures a rotor simulated from physics through the shared library's blade stream
// and stage analysis, and holds the figures against what was simulated: resonance speeds, peak
// ratios between blades, the mistuned blade, stall where there is stall and none where there is
// none (a dwell, the run away from the resonances), with stray pulses with and without gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/rotor_rig.h"
#include "support/temp_dir.h"
#include "vexal/vexal.h"

namespace {

using vexal::sim::Measured;
using vexal::sim::PairCurves;
using vexal::sim::Rotor;
using vexal::sim::Stage;

constexpr double kShroudedKf = 150;  // MPa per mm of residual amplitude (the rig's KfSigma)

// A shrouded stage of 20 blades, two of them stalling between 3,900 and 4,100 rpm, and a
// free-standing stage of 24 blades whose blade 17 is mistuned 4 % low.
Stage shrouded() {
  Stage s;
  s.shrouded = true;
  s.diameter_mm = 1000;
  s.engine_order = 6;
  s.damping = 0.01;
  s.shroud_hz = 60;
  s.stall_from_rpm = 3900, s.stall_to_rpm = 4100;
  for (int b = 0; b < 20; ++b)
    s.blades.push_back({360.0 * (1 + 0.003 * std::sin(b * 1.3)), 0.01, 0.002 * std::sin(b * 1.7),
                        (b == 3 || b == 11) ? 0.08 : 0.0});
  s.pairs = {{1, 2, 0.004, 50.0}, {3, 4, 0.504, 50.0}};
  s.force_phase = vexal::sim::quadrature_phase(s, s.pairs[0]);
  return s;
}

Stage free_standing() {
  Stage s;
  s.diameter_mm = 800;
  s.engine_order = 8;
  s.damping = 0.01;
  for (int b = 0; b < 24; ++b)
    s.blades.push_back({600.0, 0.010 + 0.0012 * (b % 4), 0.002 * std::cos(b * 2.3)});
  s.blades[17].natural_hz *= 0.96;
  s.pairs = {{5, 6, 0.003, 40.0}, {7, 8, 0.503, 40.0}};
  s.force_phase = vexal::sim::quadrature_phase(s, s.pairs[0]);
  return s;
}

// A run-up through both stages' resonances with a dwell at 4,000 rpm between them, strays on
// every tip sensor, timing jitter and a wrap of the tick counter.
Rotor run_up() {
  Rotor r;
  r.rpm_from = 3300;
  r.legs = {{14, 4000}, {4, 4000}, {14, 4700}};
  r.tick_hz = 40e6;
  r.first_tick = 0xFFFFFFFFu - 40000000u * 13;  // the counter wraps 13 s into the run
  r.jitter_s = 10e-9;
  r.seed = 5;
  r.stages = {shrouded(), free_standing()};
  for (Stage& s : r.stages) s.stray_per_rev = 0.02;
  return r;
}

size_t top_of(const std::vector<float>& v) {
  return size_t(std::max_element(v.begin(), v.end()) - v.begin());
}
size_t top_of(const std::vector<double>& v) {
  return size_t(std::max_element(v.begin(), v.end()) - v.begin());
}

template <class V>
double rms(const V& v) {
  double sq = 0;
  for (double x : v) sq += x * x;
  return v.empty() ? 0 : std::sqrt(sq / double(v.size()));
}

// One simulation, measured with the gates and without.
class RotorRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    rotor_ = new Rotor(run_up());
    recording_ = new vexal::sim::Recording(vexal::sim::record(*rotor_));
    vexal::test::TempDir dir;
    gated_ = new Measured(vexal::sim::measure(*rotor_, recording_->pulses, {}, dir.path()));
    vexal::sim::RigOptions open;
    open.gates = false;
    ungated_ = new Measured(vexal::sim::measure(*rotor_, recording_->pulses, open, dir.path()));
  }
  static void TearDownTestSuite() {
    delete ungated_;
    delete gated_;
    delete recording_;
    delete rotor_;
  }
  static const vexal::sim::StageTruth& truth(size_t s) { return recording_->truth.stages[s]; }
  // The highest resonance of a stage, over its blades and pairs.
  static double stage_peak(const Measured& m, size_t s) {
    double top = 0;
    for (const PairCurves& pc : m[s])
      for (const auto& r : pc.resonance) top = std::max(top, double(r[top_of(r)]));
    return top;
  }

  static Rotor* rotor_;
  static vexal::sim::Recording* recording_;
  static Measured *gated_, *ungated_;
};
Rotor* RotorRun::rotor_ = nullptr;
vexal::sim::Recording* RotorRun::recording_ = nullptr;
Measured* RotorRun::gated_ = nullptr;
Measured* RotorRun::ungated_ = nullptr;

// Every blade's resonance at the speed of its simulated response peak, the peaks of blades that
// resonate together in the simulated proportions (on the free stage the stress grows with the
// tip speed as well), and the mistuned blade apart from the others: with the gates, and without
// them, where strays cost turns.
TEST_F(RotorRun, ResonancesAndPeakRatiosAsSimulated) {
  for (const Measured* m : {gated_, ungated_})
    for (size_t s = 0; s < 2; ++s)
      for (size_t j = 0; j < 2; ++j) {
        const PairCurves& pc = (*m)[s][j];
        const auto& tr = truth(s);
        const std::string where = std::string(m == gated_ ? "gated" : "ungated") + " stage " +
                                  std::to_string(s) + " pair " + std::to_string(j);
        const bool free = !rotor_->stages[s].shrouded;
        double ref = 0, ref_truth = 0;
        std::vector<double> speeds;
        for (size_t b = 0; b < pc.resonance.size(); ++b) {
          const size_t t = top_of(pc.resonance[b]), tt = top_of(tr.vibration[j][b]);
          speeds.push_back(pc.rpm[t]);
          EXPECT_NEAR(pc.rpm[t], tr.rpm[tt], 1e-3 * tr.rpm[tt]) << where << " blade " << b;
          const double peak = pc.resonance[b][t], expected = tr.vibration[j][b][tt] * (free ? tr.rpm[tt] : 1);
          if (b == 0) {
            ref = peak, ref_truth = expected;
            continue;
          }
          // The mean line (a parabola over the whole run) takes in more of a bump near the end of
          // the run than of one inside it: peaks compare between blades that resonate together.
          if (std::fabs(tr.rpm[tt] / tr.rpm[top_of(tr.vibration[j][0])] - 1) > 0.005) continue;
          EXPECT_NEAR(peak / ref, expected / ref_truth, 0.02 * expected / ref_truth)
              << where << " blade " << b;
        }
        std::vector<double> sorted = speeds;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const double median = sorted[sorted.size() / 2];
        size_t worst = 0;
        for (size_t b = 0; b < speeds.size(); ++b)
          if (std::fabs(speeds[b] - median) > std::fabs(speeds[worst] - median)) worst = b;
        if (free) {
          EXPECT_EQ(worst, 17u) << where;
          EXPECT_GT(std::fabs(speeds[worst] / median - 1), 0.03) << where;
        } else {
          EXPECT_LT(std::fabs(speeds[worst] / median - 1), 0.005) << where;
        }
      }
}

// The gates keep every turn through the strays; without them each stray costs its pair's turn.
TEST_F(RotorRun, StraysCostTurnsOnlyWithoutTheGates) {
  ASSERT_GT(recording_->truth.strays, 50u);
  uint64_t lost = 0;
  for (size_t s = 0; s < 2; ++s)
    for (size_t j = 0; j < 2; ++j) {
      EXPECT_EQ((*gated_)[s][j].bad_turns, 0u) << s << " " << j;
      lost += (*ungated_)[s][j].bad_turns;
    }
  EXPECT_GE(lost, recording_->truth.strays * 9 / 10);
  EXPECT_LE(lost, recording_->truth.strays);
}

// The stall RMS is the RMS of the stall series over the run. Where the rotor stalled it is the
// simulated scatter (the shrouded stage: 150 MPa per mm); on every other blade it stays below
// 1 % of the stage's peak, over the run and in the dwell, where nothing vibrates.
TEST_F(RotorRun, StallWhereSimulatedAndNowhereElse) {
  for (const Measured* m : {gated_, ungated_})
    for (size_t s = 0; s < 2; ++s) {
      const double peak = stage_peak(*m, s);
      for (size_t j = 0; j < 2; ++j) {
        const PairCurves& pc = (*m)[s][j];
        const std::string where = std::string(m == gated_ ? "gated" : "ungated") + " stage " +
                                  std::to_string(s) + " pair " + std::to_string(j);
        for (size_t b = 0; b < pc.stall.size(); ++b) {
          const double simulated = rms(truth(s).stall[j][b]);
          std::vector<double> dwell;
          for (size_t i = 0; i < pc.rpm.size(); ++i)
            if (std::fabs(pc.rpm[i] - 4000) < 0.5) dwell.push_back(pc.stall[b][i]);
          ASSERT_GT(dwell.size(), 200u) << where;
          if (simulated > 0) {
            EXPECT_NEAR(rms(pc.stall[b]) / kShroudedKf / simulated, 1, 0.15) << where << " blade " << b;
            continue;
          }
          EXPECT_LT(rms(pc.stall[b]), 0.01 * peak) << where << " blade " << b;
          EXPECT_LT(rms(dwell), 0.01 * peak) << where << " blade " << b;
        }
      }
    }
}

// The band decides the figures. With dN = 15 rpm, narrower than every resonance, each curve's
// half-power width is that of the simulated response, less what the mean line takes of the wings
// (a parabola over the run); with dN = 80 rpm, wider than the resonances, the widths say so
// (dN above the width) and the resonance speeds leave their 0.1 %.
TEST_F(RotorRun, TheBandAgainstTheHalfPowerWidth) {
  vexal::test::TempDir dir;
  for (double dN : {15.0, 80.0}) {
    vexal::sim::RigOptions o;
    o.dN = dN;
    const Measured m = vexal::sim::measure(*rotor_, recording_->pulses, o, dir.path());
    size_t narrower = 0, off = 0, blades = 0;
    for (size_t s = 0; s < 2; ++s) {
      const auto& tr = truth(s);
      const std::vector<float> rpm(tr.rpm.begin(), tr.rpm.end());
      for (size_t j = 0; j < 2; ++j)
        for (size_t b = 0; b < m[s][j].resonance.size(); ++b, ++blades) {
          const std::vector<float> v(tr.vibration[j][b].begin(), tr.vibration[j][b].end());
          const vexal::HalfPower simulated = vexal::ResonanceWidth(v.data(), rpm.data(), uint32_t(v.size()));
          const PairCurves& pc = m[s][j];
          const vexal::HalfPower h =
              vexal::ResonanceWidth(pc.resonance[b].data(), pc.rpm.data(), uint32_t(pc.rpm.size()));
          ASSERT_GT(simulated.width_rpm, 40) << s << " " << j << " " << b;
          // The deflection the tip sensor saw gives back the damping that was simulated.
          EXPECT_NEAR(simulated.damping, rotor_->stages[s].damping, 0.05 * rotor_->stages[s].damping);
          if (h.width_rpm < dN) ++narrower;
          if (std::fabs(h.peak_rpm / simulated.peak_rpm - 1) > 1e-3) ++off;
          if (dN == 15) {
            EXPECT_NEAR(h.width_rpm / simulated.width_rpm, 0.87, 0.07) << s << " " << j << " " << b;
            EXPECT_NEAR(h.damping / rotor_->stages[s].damping, 0.87, 0.07) << s << " " << j << " " << b;
          }
        }
    }
    if (dN == 15) {
      EXPECT_EQ(narrower, 0u);
      EXPECT_EQ(off, 0u);
    } else {
      EXPECT_GT(narrower, blades / 4);
      EXPECT_GT(off, 0u);
    }
  }
}

}  // namespace
