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
// stall component of two, over shaft speed.
void write_plot(const Analysis& a, const std::filesystem::path& svg);

}  // namespace vexal::cmd
