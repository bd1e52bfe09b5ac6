// The demo's printed table and its SVG plot.
#pragma once
#include <filesystem>
#include <iosfwd>

#include "analysis.h"

namespace vexal::cmd {

// Per stage: one row per blade (peak stress, rpm of the resonance, stall RMS) and the
// mistuned blade found.
void print_table(const Analysis& a, std::ostream& out);

// Resonance curves of a few blades of every stage (the mistuned one among them) and the
// stall of the same blades as its running RMS, over shaft speed.
void write_plot(const Analysis& a, const std::filesystem::path& svg);

// The RMS of v over a centred window of `window` samples, where at least half of the window
// holds numbers (NaN marks the samples without one); NaN elsewhere. The raw stall series
// swings from revolution to revolution and draws as a solid block; its RMS shows its level.
std::vector<double> running_rms(const std::vector<double>& v, size_t window);

}  // namespace vexal::cmd
