// The simulated rotor measured as a host measures a rig: a configuration and a gate file that
// mirror it, its pulses through the blade stream, each blade's amplitude per revolution from
// the turns, and the stage analysis run on them. Public headers only, so that hosts of the
// shared library use it as well.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "rotor_sim.h"

namespace vexal::sim {

struct PairCurves {
  std::vector<float> rpm;
  // [blade][revolution]
  std::vector<std::vector<float>> ampl, stress, resonance, stall;
  uint32_t bad_turns = 0;  // revolutions a sensor of the pair saw wrongly
};

using Measured = std::vector<std::vector<PairCurves>>;  // [stage][pair]

// The rotor's pulses and what it simulated.
struct Recording {
  std::vector<TIndex> pulses;
  Truth truth;
};
Recording record(const Rotor& rotor);

struct RigOptions {
  bool gates = true;
  double dN = 15;  // rpm per band of the resonance curve
  uint16_t method = 0;
};

// Writes the gate file into dir (which must exist) and measures the recorded rotor.
Measured measure(const Rotor& rotor, const std::vector<TIndex>& pulses, const RigOptions& options,
                 const std::filesystem::path& dir);

}  // namespace vexal::sim
