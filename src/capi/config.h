// The configuration handle, shared with the stream family: a stream keeps the configuration
// it reads alive after the host has freed its handle.
#pragma once
#include <memory>

#include "capi/capi.h"
#include "vexal/cfg_zov.h"

struct vx_config {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::config;
  vexal::capi::Tag tag = kTag;
  std::shared_ptr<TCfgZov> cfg;
  ~vx_config() { tag = vexal::capi::Tag::none; }
};
