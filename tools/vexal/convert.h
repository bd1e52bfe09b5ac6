// `vexal convert IN OUT`: every channel of a TOLM recording or DUVA file copied into a new
// file of the other (or the same) format, chosen by OUT's name: ".usm" is DUVA, anything
// else a TOLM recording directory. Damaged input, names the target would merge and targets
// that exist are refused before anything is written; a failure removes what was written.
#pragma once
#include <iosfwd>
#include <string>

namespace vexal::cmd {

struct ConvertRequest {
  std::string in, out;
  bool force = false;  // replace a target that exists; it is kept until the copy is complete
};

// Values travel as scaled 32-bit floats (K0 = 0, K1 = 1); TOLM X arrays as 64-bit floats
// where the target keeps them. The count printed is the one read back from the new file.
// Notes (texts cut, fields the target does not hold) go to notes, errors to err.
int run_convert(const ConvertRequest& r, std::ostream& log, std::ostream& notes, std::ostream& err);

}  // namespace vexal::cmd
