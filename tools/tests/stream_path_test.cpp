// The demo's simulator and the stream path it feeds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "command.h"
#include "demo_setup.h"
#include "series.h"
#include "simulator.h"
#include "vexal/vexal.h"

using namespace vexal::cmd;

TEST(Simulator, PulsesComeInTimeOrderWithEveryBladeAtEverySensor) {
  RotorModel m = default_rotor();
  m.seconds = 2;
  m.rpm_to = m.rpm_from + 4000.0 * 2 / 45;
  for (StageModel& s : m.stages) s.stray_per_rev = 0;
  uint64_t n = 0, tacho = 0;
  uint32_t last = 0;
  bool ordered = true;
  const uint64_t pulses = simulate(m, [&](const TIndex& p) {
    ordered &= n == 0 || TIndex::Diff(p.Ticks, last) >= 0;
    last = p.Ticks;
    tacho += p.Chan == m.tacho_channel;
    ++n;
  });
  EXPECT_TRUE(ordered);
  EXPECT_EQ(pulses, n);
  // One tacho pulse per revolution and, per revolution, each blade at both sensors of each pair.
  EXPECT_EQ(n, tacho * (1 + 2 * 2 * 20 + 2 * 2 * 24));
  EXPECT_NEAR(double(tacho), (m.rpm_from + m.rpm_to) / 2 / 60 * m.seconds, 1.0);
}

// The whole host path: simulated pulses through the blade stream (with the gates keeping the
// stray pulses out) into amplitudes that match the simulated tip shift of each blade.
TEST(StreamPath, AmplitudesFollowTheSimulatedBlades) {
  test::Scratch dir;
  const RotorModel m = default_rotor();
  const DemoPaths paths = demo_paths(dir.path());
  write_gates(m, paths);
  write_correction_table(paths);
  std::unique_ptr<TCfgZov> cfg(make_configuration(m, paths));
  SeriesCollector host(*cfg);
  TurnProc proc{[](void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
                  static_cast<SeriesCollector*>(ctx)->on_turn(*ring);
                  return true;
                },
                &host};
  std::unique_ptr<TBLDStream> stream(TBLDStreamCreate(cfg.get(), m.tick_us(), proc, nullptr, nullptr));
  uint64_t strays = 0;
  simulate(
      m, [&](const TIndex& p) { TBldStreamAddBld(stream.get(), p); }, {}, &strays);
  ASSERT_GT(strays, 20u);

  for (size_t s = 0; s < m.stages.size(); ++s) {
    const StageModel& sm = m.stages[s];
    for (size_t j = 0; j < sm.pairs.size(); ++j) {
      const PairSeries& ps = host.stages()[s].pairs[j];
      // Only the first revolution, before the stream has a full one behind it, is lost.
      EXPECT_LE(ps.bad_turns, 1u);
      ASSERT_GT(ps.rpm.size(), 2900u);
      for (int b = 0; b < int(sm.blades.size()); ++b) {
        // Near its resonance a blade stands out from its neighbours (amplitudes differ by
        // 0.05 mm or more), so a blade taken for another shows there.
        const double res = resonance_rpm(m, int(s), b);
        double worst = 0, near_sq = 0;
        int near = 0;
        for (size_t i = 0; i < ps.rpm.size(); ++i) {
          const double rpm = ps.rpm[i];
          if (rpm >= sm.stall_from_rpm && rpm < sm.stall_to_rpm) continue;
          const double miss = ps.ampl[size_t(b)][i] - sm.pairs[j].base_mm - deflection_mm(sm, b, rpm);
          worst = std::max(worst, std::fabs(miss));
          if (std::fabs(rpm / res - 1) < 0.02) {
            near_sq += miss * miss;
            ++near;
          }
        }
        ASSERT_GT(near, 50);
        EXPECT_LT(std::sqrt(near_sq / near), 0.02) << "stage " << s << " pair " << j << " blade " << b;
        EXPECT_LT(worst, 0.06) << "stage " << s << " pair " << j << " blade " << b;
      }
    }
  }
}
