// `vexal convert IN OUT`: every channel of a TOLM recording or DUVA file copied into a new
// file of the other (or the same) format, chosen by OUT's name: ".usm" is DUVA, anything
// else a TOLM recording directory.
#pragma once
#include <iosfwd>
#include <string>

namespace vexal::cmd {

// Values travel as scaled 32-bit floats (K0 = 0, K1 = 1); TOLM X arrays as 64-bit floats
// where the target keeps them. OUT must not exist yet.
int run_convert(const std::string& in, const std::string& out, std::ostream& log, std::ostream& err);

}  // namespace vexal::cmd
