// A rotor simulated from physics for the tests: every blade a damped single-degree-of-freedom
// oscillator (on a shrouded stage coupled to its neighbours through the shroud) driven at one
// engine order of the shaft speed, its tip arrival at each casing sensor solved on the
// deflected tip, with timing jitter, stray pulses, a speed profile of ramps and dwells, stall
// scatter on chosen blades and a tick counter that may wrap. It knows nothing of the library
// beyond the pulse record, and keeps the truth it simulated beside the pulses.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "vexal/core.h"

namespace vexal::sim {

struct Blade {
  double natural_hz;    // natural frequency of the blade alone
  double force_mm;      // static tip deflection the engine-order force would give
  double spacing = 0;   // position error, fraction of a revolution
  double stall_mm = 0;  // standard deviation of the stall scatter while the stage stalls
};

struct Pair {
  uint8_t root_channel, peak_channel;
  double root_at;  // where the root sensor stands, fraction of a revolution after the tacho
  double base_mm;  // along the casing from the root sensor to the tip sensor
};

struct Stage {
  bool shrouded = false;
  double diameter_mm = 1000;
  int engine_order = 6;
  double damping = 0.01;   // ratio of critical damping
  double shroud_hz = 0;    // coupling of neighbouring blades through the shroud
  double force_phase = 0;  // phase of the engine-order force at the tacho sensor, cycles
  double stall_from_rpm = 0, stall_to_rpm = 0;
  double stray_per_rev = 0;  // chance per revolution and tip sensor of a stray pulse
  std::vector<Blade> blades;
  std::vector<Pair> pairs;
};

// The shaft speed goes linearly to rpm_to in seconds; equal speeds make a dwell.
struct Leg {
  double seconds, rpm_to;
};

struct Rotor {
  double rpm_from = 3000;
  std::vector<Leg> legs;
  double tick_hz = 40e6;
  uint32_t first_tick = 0;  // the counter's value at the first tacho pulse
  uint8_t tacho_channel = 0;
  double jitter_s = 0;  // timing scatter of every pulse
  uint64_t seed = 1;
  std::vector<Stage> stages;
};

// What was simulated, per stage, for revolution r (from the tacho pulse r to r + 1).
struct StageTruth {
  std::vector<double> rpm;  // mean shaft speed over the revolution
  // [pair][blade][revolution]: tip deflection at the pair's tip sensor, mm, without the stall
  // scatter (vibration) and the stall scatter alone.
  std::vector<std::vector<std::vector<double>>> vibration, stall;
};

struct Truth {
  std::vector<StageTruth> stages;
  uint64_t pulses = 0, strays = 0;
};

// Runs the rotor and hands every pulse, in time order, to sink.
Truth simulate(const Rotor& rotor, const std::function<void(const TIndex&)>& sink);

// Blade b passes a sensor standing at casing angle `at` (fraction of a revolution after the
// tacho sensor) at shaft angle at + (b + 0.3) / N + spacing, less its tip deflection over the
// circumference; the tip sensor of a pair stands base_mm further on. Both must fall inside
// one revolution for every blade.
double pass_angle(const Stage& s, double at, int blade);
// The force phase that makes a pair's tip sensor see the quadrature part of the response, the
// full height of the resonance.
double quadrature_phase(const Stage& s, const Pair& p);
// The blade whose pulse opens the revolution at a pair's sensors.
int first_blade(const Stage& s, const Pair& p);

}  // namespace vexal::sim
