// The files of the demo's measurement, written before the pulses flow: the measurement
// configuration that mirrors the simulated rotor, the gate file around every blade's pass, the
// recording configuration, a correction coefficient table and the pulse recording with its
// "RecBld" header.
#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "simulator.h"

class TCfgZov;

namespace vexal::cmd {

struct DemoPaths {
  std::filesystem::path dir, lfm, gts, rbd, bld, popravk, tolm, usm, svg;
};
DemoPaths demo_paths(const std::filesystem::path& dir);

// The band of the resonance curves for the rotor: a third of the narrowest half-power width
// of its blades' resonances, whole rpm.
double band_of(const RotorModel& m);

// The measurement configuration of the rotor: InitDefault's sensors "K", "P", "O" for the
// first pair and the tacho, more sensors for the other pairs, one stage per simulated stage.
// Also reads the correction table the configuration names. The caller owns the result.
TCfgZov* make_configuration(const RotorModel& m, const DemoPaths& paths);

// Admitting gates a fifth of a pitch either side of every blade's pass at every sensor.
void write_gates(const RotorModel& m, const DemoPaths& paths);
void write_recording_configuration(const TCfgZov& cfg, const DemoPaths& paths);
void write_correction_table(const DemoPaths& paths);
// The recording: the header block (identity, length, channel entries) and then the pulses as
// the 6-byte records the device delivers.
void write_pulse_recording(const TCfgZov& cfg, const std::vector<TIndex>& pulses, const DemoPaths& paths);

}  // namespace vexal::cmd
