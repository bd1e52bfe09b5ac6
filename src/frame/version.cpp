// The library's version, fixed when it is built.
#include "vexal/version.h"

namespace vexal {

const char* library_version() { return VEXAL_LIBRARY_VERSION; }

}  // namespace vexal
