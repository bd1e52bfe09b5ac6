// The blade stream from C: pulses in blocks, and each finished revolution handed to the
// host's function as a vx_turn over arrays the stream keeps per stage.
#include <algorithm>
#include <vector>

#include "capi/config.h"
#include "vexal/blade_stream.h"

struct vx_stream {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::stream;
  vexal::capi::Tag tag = kTag;
  std::shared_ptr<TCfgZov> cfg;  // read by the stream for its whole life
  std::unique_ptr<TBLDStream> stream;
  vx_turn_fn fn = nullptr;
  void* ctx = nullptr;
  // What a turn's arrays point into, per stage.
  struct Stage {
    std::vector<int> channels;
    std::vector<float> marks;
  };
  std::vector<Stage> stages;
  std::vector<TIndex> block;  // pulses in the library's layout
  bool feeding = false, freed = false;
  ~vx_stream() { tag = vexal::capi::Tag::none; }
};

namespace vexal::capi {

namespace {

// The library calls this for every turn; the host's function runs inside it and returns
// normally (it is C), and nothing here raises once it has been called.
bool on_turn(void* ctx, TTurnFIFO*& ring, void*, void*, void*) {
  auto* s = static_cast<vx_stream*>(ctx);
  if (s->freed) return true;  // the host has let go of it
  vx_stream::Stage& st = s->stages.at(size_t(ring->Stage));
  const TTurn& t = *ring->GetX(ring->Size - 1);
  const size_t sensors = st.channels.size(), blades = size_t(ring->NumOfLop);
  float* out = st.marks.data();
  for (size_t n = 0; n < sensors; ++n)
    for (size_t b = 0; b < blades; ++b) *out++ = float(t.PhMark[n][b].value()) * 0x1p-24f;
  vx_turn turn{};
  turn.stage = ring->Stage;
  turn.sensors = int(sensors);
  turn.blades = int(blades);
  turn.number = t.turnnumber;
  turn.duration = t.duration;
  turn.komega = t.komega;
  turn.channels = st.channels.data();
  turn.bad = t.ChIsBad.data();
  turn.marks = st.marks.data();
  s->fn(s->ctx, &turn);
  return true;
}

// Pulses converted a block at a time, so that a large feed needs no copy of its size.
constexpr size_t kBlock = 4096;

}  // namespace

}  // namespace vexal::capi

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_stream_create(const vx_config* c, double tick_us, vx_turn_fn fn, void* ctx,
                                      vx_stream** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Other, [&] {
    const vx_config& h = handle(c, "configuration");
    need(out, "out");
    if (!fn) refuse(VX_E_ARG, "fn is NULL");
    if (!(tick_us > 0) || tick_us > 1e300) refuse(VX_E_ARG, "tick_us must be above 0");
    auto s = std::make_unique<vx_stream>();
    s->cfg = h.cfg;
    s->fn = fn;
    s->ctx = ctx;
    s->stream.reset(TBLDStreamCreate(s->cfg.get(), tick_us, TurnProc{&on_turn, s.get()}, nullptr, nullptr));
    s->stages.resize(s->stream->TurnFIFOs.size());
    for (size_t k = 0; k < s->stages.size(); ++k) {
      const TTurnFIFO& ring = *s->stream->TurnFIFOs[k];
      s->stages[k].channels.assign(ring.NOC.begin(), ring.NOC.begin() + ring.NumOfSens);
      s->stages[k].marks.resize(size_t(ring.NumOfSens) * size_t(ring.NumOfLop));
    }
    s->block.resize(kBlock);
    *out = s.release();
  });
}

VX_EXPORT int VX_API vx_stream_feed(vx_stream* s, const vx_pulse* pulses, size_t n) {
  return guarded(Doing::Other, [&] {
    vx_stream& h = handle(s, "stream");
    if (h.feeding) refuse(VX_E_ARG, "the stream is feeding already (a feed from its own callback)");
    if (n > 0) need(pulses, "pulses");
    h.feeding = true;
    struct Done {
      vx_stream& h;
      ~Done() {
        h.feeding = false;
        if (h.freed) delete &h;
      }
    } done{h};
    for (size_t at = 0; at < n && !h.freed; at += kBlock) {
      const size_t m = std::min(kBlock, n - at);
      for (size_t k = 0; k < m; ++k) {
        const vx_pulse& p = pulses[at + k];
        h.block[k] = TIndex{p.chan, p.marker, p.ticks};
      }
      h.stream->AddBlds(h.block.data(), m);
    }
  });
}

VX_EXPORT void VX_API vx_stream_free(vx_stream* s) {
  if (!s || s->tag != vx_stream::kTag) return;
  // Freed from its own callback: the feed that runs releases it when it returns.
  if (s->feeding) {
    s->freed = true;
    return;
  }
  guarded(Doing::Other, [&] { delete s; });
}

VX_EXPORT int64_t VX_API vx_stream_turn_count(const vx_stream* s, int stage) {
  int64_t n = -1;
  guarded(Doing::Other, [&] {
    const vx_stream& h = handle(s, "stream");
    if (stage < 0 || size_t(stage) >= h.stages.size()) refuse(VX_E_ARG, "no stage " + std::to_string(stage));
    n = h.stream->TurnCount[stage];
  });
  return n;
}

}  // extern "C"
