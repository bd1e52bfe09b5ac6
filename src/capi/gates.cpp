// Angular gates from C: a gate set behind a handle, its gates as plain records, and the gate
// file (".gts") a measurement configuration names in NmGates.
#include <memory>

#include "capi/capi.h"
#include "vexal/gates.h"

// Lets a C host build, inspect and save a set of angular gates through an opaque handle that owns
// the set. The gate calls reach the set through one checked accessor, and gates cross the boundary
// as plain records copied field by field. Incoming values are range-checked before they are
// narrowed to bytes. Gates are addressed by position, and each index is checked against the
// current count.
struct vx_gates {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::gates;
  vexal::capi::Tag tag = kTag;
  std::unique_ptr<TAngleGates> set;
  ~vx_gates() { tag = vexal::capi::Tag::none; }
};

namespace vexal::capi {

namespace {

// Constness of the handle does not extend through the unique_ptr, so read-only calls also get the
// mutable set the library functions take.
TAngleGates& set_of(const vx_gates* g) { return *handle(g, "gate set").set; }

void check_index(TAngleGates& s, int index) {
  if (index < 0 || index >= TAngleGatesGetNGates(&s)) refuse(VX_E_ARG, "no gate " + std::to_string(index));
}

uint8_t byte_of(int v, const char* name) {
  // The check precedes the cast, which would otherwise wrap 256 to 0 without notice.
  if (v < 0 || v > 255) refuse(VX_E_RANGE, std::string(name) + " is out of 0 to 255");
  return uint8_t(v);
}

}  // namespace

}  // namespace vexal::capi

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_gates_new(const char* path, vx_gates** out) {
  if (out) *out = nullptr;
  const int status = guarded(Doing::Reading, [&] {
    need(out, "out");
    // Null and empty differ: a null path goes on and becomes an empty name through text16, while
    // an empty string is refused as a mistake.
    if (path && !*path) refuse(VX_E_ARG, "path is empty");
    auto g = std::make_unique<vx_gates>();
    g->set.reset(TAngleGatesCreate(text16(path)));
    *out = g.release();
  });
  // Argument refusals keep their own wording; other failures get the path put in front unless the
  // message already contains it.
  if (path && status != VX_OK && status != VX_E_ARG) name_file(path);
  return status;
}

VX_EXPORT void VX_API vx_gates_free(vx_gates* g) {
  if (g && g->tag == vx_gates::kTag) guarded(Doing::Other, [&] { delete g; });
}

VX_EXPORT int VX_API vx_gates_count(const vx_gates* g) {
  // The count stays -1 if the handle is refused, which tells failure from an empty set's 0.
  int n = -1;
  guarded(Doing::Other, [&] { n = TAngleGatesGetNGates(&set_of(g)); });
  return n;
}

VX_EXPORT int VX_API vx_gates_get(const vx_gates* g, int index, vx_gate* out) {
  return guarded(Doing::Other, [&] {
    TAngleGates& s = set_of(g);
    need(out, "out");
    check_index(s, index);
    const TAngleGate gt = TAngleGatesGetGate(&s, index);
    out->chan = gt.Chan;
    out->tacho_chan = gt.TachoChan;
    out->blade = gt.Blade;
    out->adj_chan = gt.AdjChan;
    // Only a stored value of exactly 1 reads as admit; vx_gates_add writes just 1 or 0.
    out->admit = gt.demon == 1;
    out->marker = gt.Marker4;
    out->left = gt.lpillar;
    out->right = gt.rpillar;
  });
}

VX_EXPORT int VX_API vx_gates_add(vx_gates* g, const vx_gate* gate) {
  return guarded(Doing::Other, [&] {
    TAngleGates& s = set_of(g);
    need(gate, "gate");
    // The channel has a tighter limit than the other byte fields, so it is tested here instead of
    // through byte_of.
    if (gate->chan < 0 || gate->chan >= TAngleGates::kChannels) refuse(VX_E_RANGE, "chan is out of 0 to 23");
    // The record is filled and checked completely before it is added, so a refused value leaves
    // the set unchanged.
    TAngleGate gt{};
    gt.Chan = uint8_t(gate->chan);
    gt.TachoChan = byte_of(gate->tacho_chan, "tacho_chan");
    gt.Blade = byte_of(gate->blade, "blade");
    gt.AdjChan = byte_of(gate->adj_chan, "adj_chan");
    gt.demon = gate->admit ? 1 : 0;
    gt.Marker4 = byte_of(gate->marker, "marker");
    gt.lpillar = gate->left;
    gt.rpillar = gate->right;
    TAngleGatesAddGt(&s, gt);
  });
}

VX_EXPORT int VX_API vx_gates_remove(vx_gates* g, int index) {
  return guarded(Doing::Other, [&] {
    TAngleGates& s = set_of(g);
    check_index(s, index);
    TAngleGatesDelete(&s, index);
  });
}

VX_EXPORT int VX_API vx_gates_save(const vx_gates* g, const char* path, const char* recording,
                                   const char* text) {
  return guarded(Doing::Writing, [&] {
    TAngleGates& s = set_of(g);
    need(path, "path");
    // A null recording or text is allowed and is written as an empty string; only the path is
    // required.
    TAngleGatesGates2File(&s, text16(path), text16(recording), text16(text));
  });
}

}  // extern "C"
