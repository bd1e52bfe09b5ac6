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
// Loads a gate file into set; vexal::ReadError naming the file for one that is not a gate file
// or is damaged.
void load_gate_file(TAngleGates* set, TGateMode mode, const std::u16string& path);

}  // namespace vexal::py
