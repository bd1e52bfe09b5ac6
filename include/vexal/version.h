// The version of the library that is loaded, for hosts that report it.
#pragma once
#include "vexal/export.h"

namespace vexal {

// "MAJOR.MINOR", as the shared library's file name carries it.
VEXAL_VISIBLE const char* library_version();

}  // namespace vexal
