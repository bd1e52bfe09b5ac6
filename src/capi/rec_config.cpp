// Recording configurations (".rbd") from C: the object with the gate set and gate file name
// it refers to, fields by name as for measurement configurations.
#include <memory>

#include "capi/fields.h"
#include "formats/text.h"
#include "vexal/cfg_rec.h"
#include "vexal/gates.h"

// Offers C hosts a recording configuration bundled with the two objects it points to, a gate set
// and a gate file name. A new handle builds those first and then creates the configuration over
// their addresses. Numeric paths are resolved through tables of record entries and text paths
// through a direct match on names. Both yield an address inside the handle, which the shared field
// templates then read or write.
struct vx_reccfg {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::reccfg;
  vexal::capi::Tag tag = kTag;
  // The configuration refers to both: they are declared first so that they outlive it.
  std::unique_ptr<TAngleGates> gates{TAngleGatesCreate(u"")};
  std::unique_ptr<std::u16string> gate_file = std::make_unique<std::u16string>();
  std::unique_ptr<TCfgRecBlade> cfg;
  ~vx_reccfg() { tag = vexal::capi::Tag::none; }
};

namespace vexal::capi {

namespace {

#define VX_TOP(f, hi) VX_ALIGNED(TCfgRecBlade, f, hi)
#define VX_PLAIN(f) VX_TOP(f, largest<std::remove_all_extents_t<decltype(TCfgRecBlade::f)>>())

// An entry's element count comes from the member's declared size, so array members need an index
// in the path and plain ones must not have one. The two explicit limits of 100 replace the element
// type's own maximum: setting CountBlade to 101 is refused even where the type could hold it.
const Entry kRecTop[] = {
    VX_PLAIN(CountChannel),   VX_PLAIN(Channels), VX_PLAIN(Plate),      VX_TOP(CountBlade, 100),
    VX_TOP(CountImpuls, 100), VX_PLAIN(Impuls),   VX_PLAIN(OrderBlade), VX_PLAIN(TypeSensor),
    VX_PLAIN(AxisX),          VX_PLAIN(SizeBuf),  VX_PLAIN(Astop),      VX_PLAIN(Incrmodule),
    VX_PLAIN(Astart),         VX_PLAIN(Trace),    VX_PLAIN(aFreq),
};

// These entries address members by byte offset, so the pointer handed to from_table must be to a
// TPair4rec; the void pointer there lets nothing check it.
const Entry kControlPair[] = {
    VX_FIELD(TPair4rec, Root),           VX_FIELD(TPair4rec, Peak),         VX_FIELD(TPair4rec, Skip),
    VX_FIELD(TPair4rec, OrderChanTacho), VX_FIELD(TPair4rec, divisorTacho), VX_FIELD(TPair4rec, Diametr),
    VX_FIELD(TPair4rec, AutoScaleY),     VX_FIELD(TPair4rec, MinY),         VX_FIELD(TPair4rec, MaxY),
    VX_FIELD(TPair4rec, ShiftTacho),
};

const Entry kCompLevel[] = {VX_FIELD(TCompLevel, KU), VX_FIELD(TCompLevel, KD)};

#undef VX_PLAIN
#undef VX_TOP

NumericField rec_field(TCfgRecBlade& c, std::string_view path) {
  const std::vector<Part> parts = parts_of(path);
  // A single part can only be a top-level member. Two parts name a record and a member of it, and
  // deeper paths do not exist here.
  if (parts.size() == 1) return from_table(kRecTop, &c, parts[0], path);
  if (parts.size() != 2) unknown(path);
  const Part& p = parts[0];
  // Pair1 and Pair2 are separate members, not an array: "Pair1.Peak" is found, while
  // "Pair1[0].Peak" falls through to the refusal at the end.
  if (!p.indexed && (p.name == "Pair1" || p.name == "Pair2"))
    return from_table(kControlPair, p.name == "Pair1" ? &c.Pair1 : &c.Pair2, parts[1], path);
  // "CompLevel[31].KU" is the last valid element; index 32 gives VX_E_RANGE, and leaving the index
  // out gives VX_E_ARG.
  if (p.name == "CompLevel")
    return from_table(kCompLevel, &c.CompLevel[index_in(p, 32, path)], parts[1], path);
  unknown(path);
}

constexpr const char* kKind = "recording configuration";

NumericField numeric(vx_reccfg& h, std::string_view path) { return rec_field(*h.cfg, path); }

std::u16string* rec_text(vx_reccfg& h, std::string_view path) {
  const std::vector<Part> parts = parts_of(path);
  // parts_of either raises or returns at least one part, so the first element exists.
  const Part& p = parts[0];
  TCfgRecBlade& c = *h.cfg;
  if (parts.size() == 1 && !p.indexed) {
    if (p.name == "FileName") return &c.FileName;
    if (p.name == "PlayFileName") return &c.PlayFileName;
    if (p.name == "Comm") return &c.Comm;
    // This name lives in the handle beside the configuration, which holds a pointer to it, so a
    // change made here is visible to both.
    if (p.name == "GateFileName") return h.gate_file.get();
  }
  // The index is checked against the array's 32 names before the address is taken.
  if (parts.size() == 1 && p.name == "SensorName") return &c.SensorName[index_in(p, 32, path)];
  refuse(VX_E_ARG, "no text field \"" + std::string(path) + "\" in a recording configuration");
}

TextField text(vx_reccfg& h, std::string_view path) { return {TextField::Utf16, rec_text(h, path)}; }

std::unique_ptr<vx_reccfg> fresh() {
  auto h = std::make_unique<vx_reccfg>();
  // The configuration gets raw pointers to the gate set and the name. They stay valid when the
  // handle changes owner, because that moves neither object, but replacing gates or gate_file
  // later would leave the configuration pointing at freed memory.
  h->cfg.reset(TCfgRecBladeCreate(h->gates.get(), h->gate_file.get(), "@RECBLD"));
  return h;
}

}  // namespace

}  // namespace vexal::capi

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_reccfg_new(vx_reccfg** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Other, [&] {
    need(out, "out");
    auto h = fresh();
    // Defaults are applied only for a new configuration; vx_reccfg_load fills the bare object from
    // the file instead.
    TCfgRecBladeInitDefault(h->cfg.get());
    *out = h.release();
  });
}

VX_EXPORT int VX_API vx_reccfg_load(const char* path, vx_reccfg** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Reading, [&] {
    need(out, "out");
    need(path, "path");
    auto h = fresh();
    // The handle is still owned locally, so a failed read frees everything and the host's pointer
    // stays null.
    TConfigLoadFromFile(h->cfg.get(), text16(path));
    *out = h.release();
  });
}

VX_EXPORT int VX_API vx_reccfg_save(const vx_reccfg* c, const char* path) {
  return guarded(Doing::Writing, [&] {
    const vx_reccfg& h = handle(c, kKind);
    need(path, "path");
    TConfigSaveToFile(h.cfg.get(), text16(path));
  });
}

VX_EXPORT void VX_API vx_reccfg_free(vx_reccfg* c) {
  // A null pointer, or a handle whose tag is of another kind, is ignored.
  if (c && c->tag == vx_reccfg::kTag) guarded(Doing::Other, [&] { delete c; });
}

VX_EXPORT int VX_API vx_reccfg_get(const vx_reccfg* c, const char* field, double* value) {
  return get_field(c, kKind, field, value, numeric);
}

VX_EXPORT int VX_API vx_reccfg_set(vx_reccfg* c, const char* field, double value) {
  return set_field(c, kKind, field, value, numeric);
}

VX_EXPORT size_t VX_API vx_reccfg_get_text(const vx_reccfg* c, const char* field, char* buf, size_t size) {
  return get_text_field(c, kKind, field, buf, size, text);
}

VX_EXPORT int VX_API vx_reccfg_set_text(vx_reccfg* c, const char* field, const char* value) {
  return set_text_field(c, kKind, field, value, text);
}

}  // extern "C"
