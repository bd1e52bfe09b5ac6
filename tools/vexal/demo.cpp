#include "demo.h"

#include <ostream>

namespace vexal::cmd {

int run_demo(const std::string&, bool, std::ostream&, std::ostream& err) {
  err << "vexal: demo: not built yet\n";
  return 1;
}

}  // namespace vexal::cmd
