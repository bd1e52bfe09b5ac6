// `vexal demo`: a whole measurement run on a built-in rotor.
#pragma once
#include <iosfwd>
#include <string>

namespace vexal::cmd {

int run_demo(const std::string& out_dir, bool progress, std::ostream& out, std::ostream& err);

}  // namespace vexal::cmd
