// The demo's rotor: a shaft running up at constant acceleration with one tacho mark per
// revolution, stages of blades that each respond to one engine order with their own natural
// frequency, amplitude and slight spacing error, and pairs of casing sensors (a root sensor and
// a tip sensor a base distance further on) that see every blade pass. The simulator produces
// the timestamped pulses a measuring device would; it knows nothing of the library beyond the
// pulse record.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vexal/core.h"

namespace vexal::cmd {

struct BladeModel {
  double natural_hz;    // natural frequency of the mode the engine order excites
  double amplitude_mm;  // tip amplitude at resonance
  double spacing;       // position error, fraction of a revolution
};

struct PairModel {
  uint8_t root_channel;
  uint8_t peak_channel;
  int first_blade;  // the blade whose pulse opens the revolution at this pair's sensors
  double base_mm;   // distance from the root to the tip sensor along the casing
};

struct StageModel {
  std::string name;
  bool shrouded;
  double diameter_mm;
  int engine_order;
  double damping;         // ratio of critical damping
  double untwist_mm;      // static tip shift at the top speed (a slow trend)
  double stall_from_rpm;  // asynchronous (stall) vibration between these speeds
  double stall_to_rpm;
  double stall_mm;       // its standard deviation
  double stray_per_rev;  // chance per revolution and tip sensor of a stray pulse between blades
  std::vector<BladeModel> blades;
  std::vector<PairModel> pairs;
};

struct RotorModel {
  double rpm_from, rpm_to, seconds;  // the run-up
  double tick_hz;                    // counter frequency of the measuring device
  uint32_t first_tick;
  uint8_t tacho_channel;
  double noise_mm;  // measurement scatter of every tip pulse
  uint64_t seed;
  std::vector<StageModel> stages;

  double tick_us() const { return 1e6 / tick_hz; }
};

// The built-in rotor of `vexal demo`: a shrouded stage of 20 blades and a free-standing stage
// of 24 blades, two sensor pairs each, running up from 2000 to 6000 rpm in 45 s. Every blade of
// the free-standing stage but one shares its natural frequency; the mistuned one resonates
// about 4 % lower.
RotorModel default_rotor();

// Shaft speed at which blade b passes its resonance.
double resonance_rpm(const RotorModel& m, int stage, int blade);
// The blade whose resonance lies furthest from the others', or -1 when all agree within 1 %.
int mistuned_blade(const RotorModel& m, int stage);
// Phase (fraction of a revolution after the tacho mark) at which the blade passes a pair's
// root sensor, without vibration.
double root_phase(const StageModel& s, const PairModel& p, int blade);
// Tip shift (mm, against the rotation) of blade b at shaft speed rpm, without noise and stall;
// vibration_mm is its resonant part alone, without the slow untwist.
double deflection_mm(const StageModel& s, int blade, double rpm);
double vibration_mm(const StageModel& s, int blade, double rpm);

// Produces the pulses of the whole run in time order. progress gets (revolutions done,
// revolutions in all) once per revolution. Returns the number of pulses; strays, when given,
// receives how many of them were stray pulses between the blades.
uint64_t simulate(const RotorModel& m, const std::function<void(const TIndex&)>& sink,
                  const std::function<void(uint64_t, uint64_t)>& progress = {}, uint64_t* strays = nullptr);

}  // namespace vexal::cmd
