// The configuration handle, shared with the stream and analysis families: a stream keeps the
// configuration it reads alive after the host has freed its handle, and the handle keeps the
// series the host handed to the stage analysis.
#pragma once
#include <map>
#include <memory>
#include <vector>

#include "capi/capi.h"
#include "vexal/cfg_zov.h"

namespace vexal::capi {

// One pair's recorded series as the host gave them, and the copy an analysis works on (it
// turns the amplitudes into their residuals).
struct PairSeries {
  int blades = 0;
  int32_t n = 0;
  std::vector<float> ampl, rpm, time;  // ampl: blade by blade, n values each
  std::vector<float> work;
};

// A new configuration object whose result arrays go with it.
std::shared_ptr<TCfgZov> new_configuration();

}  // namespace vexal::capi

struct vx_config {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::config;
  vexal::capi::Tag tag = kTag;
  std::shared_ptr<TCfgZov> cfg;
  std::map<int, vexal::capi::PairSeries> series;  // by stage * 16 + pair
  ~vx_config() { tag = vexal::capi::Tag::none; }
};
