// Time-code decoding from C: the SEV and IRIG-B automaton behind a handle.
#include <memory>

#include "capi/capi.h"
#include "vexal/timecode.h"

struct vx_timecode {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::timecode;
  vexal::capi::Tag tag = kTag;
  std::unique_ptr<TUnTimeAutomat> automat;
  ~vx_timecode() { tag = vexal::capi::Tag::none; }
};

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_timecode_new(int kind, double tick_us, vx_timecode** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Other, [&] {
    need(out, "out");
    if (kind != VX_TIME_SEV && kind != VX_TIME_IRIG)
      refuse(VX_E_ARG, "kind is neither VX_TIME_SEV nor VX_TIME_IRIG");
    if (!(tick_us > 0) || tick_us > 1e300) refuse(VX_E_ARG, "tick_us must be above 0");
    auto t = std::make_unique<vx_timecode>();
    t->automat.reset(TUnTimeAutomatCreate());
    t->automat->tau = tick_us;
    t->automat->set_TipeOfTime(kind == VX_TIME_IRIG ? IRIG : SEV);
    *out = t.release();
  });
}

VX_EXPORT int VX_API vx_timecode_feed(vx_timecode* t, const uint32_t* ticks, size_t n) {
  return guarded(Doing::Other, [&] {
    TUnTimeAutomat& a = *handle(t, "time-code").automat;
    if (n > 0) need(ticks, "ticks");
    for (size_t k = 0; k < n; ++k) a.NewStick(ticks[k]);
  });
}

VX_EXPORT int VX_API vx_timecode_time(const vx_timecode* t, uint32_t* seconds, uint32_t* ms) {
  return guarded(Doing::Other, [&] {
    const TUnTimeAutomat& a = *handle(t, "time-code").automat;
    if (seconds) *seconds = a.Fsecond;
    if (ms) *ms = a.ms;
  });
}

VX_EXPORT void VX_API vx_timecode_free(vx_timecode* t) {
  if (t && t->tag == vx_timecode::kTag) guarded(Doing::Other, [&] { delete t; });
}

}  // extern "C"
