// The gate set as Python sees it, shared with the recording configuration that names it.
#pragma once
#include "common.h"
#include "vexal/gates.h"

namespace vexal::py {

struct Gates {
  std::shared_ptr<TAngleGates> set;
  ObjectLock lock = new_lock();
};

py::dtype gate_dtype();

}  // namespace vexal::py
