// The measurement configuration as Python sees it: one shared object and references into it.
#pragma once
#include "common.h"
#include "vexal/cfg_zov.h"

namespace vexal::py {

struct Config {
  std::shared_ptr<TCfgZov> cfg;
  ObjectLock lock = new_lock();
  TCfgZov& get() { return *cfg; }
};

struct StageRef {
  std::shared_ptr<TCfgZov> cfg;
  ObjectLock lock;
  int s;
  TStage& get() { return cfg->Stages[s]; }
};

}  // namespace vexal::py
