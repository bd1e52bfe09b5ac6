// Measurement configurations from C: load, save, the default, and fields by name.
#include "capi/config.h"
#include "capi/config_fields.h"
#include "formats/text.h"
#include "vexal/cfg_stream.h"
#include "vexal/stage.h"

namespace vexal::capi {

// Gives C hosts handles to measurement configurations. Each handle shares ownership of one
// configuration object, made by this function with a deleter that releases the results before the
// object itself. Loading and default creation both start from such an object and pass the handle
// to the host only after success. Field calls go through the shared templates, with two small
// adapters supplying the lookup.
std::shared_ptr<TCfgZov> new_configuration() {
  return std::shared_ptr<TCfgZov>(TCfgZOVCreate("@ZOV"), [](TCfgZov* c) {
    // The results are reached through the configuration, so this must come before the delete.
    vexal::ReleaseResults(*c);
    delete c;
  });
}

namespace {

constexpr const char* kKind = "configuration";

NumericField numeric(vx_config& h, std::string_view path) { return numeric_field(*h.cfg, path); }
TextField text(vx_config& h, std::string_view path) { return text_field(*h.cfg, path); }

std::unique_ptr<vx_config> fresh() {
  auto h = std::make_unique<vx_config>();
  h->cfg = new_configuration();
  return h;
}

}  // namespace

}  // namespace vexal::capi

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_config_load(const char* path, vx_config** out) {
  // Clearing the result first leaves the host with null on every failure below.
  if (out) *out = nullptr;
  return guarded(Doing::Reading, [&] {
    need(out, "out");
    need(path, "path");
    auto h = fresh();
    // A throw here destroys the handle still held by h, so a half-read configuration never reaches
    // the host.
    TConfigLoadFromFile(h->cfg.get(), text16(path));
    *out = h.release();
  });
}

VX_EXPORT int VX_API vx_config_new(vx_config** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Other, [&] {
    need(out, "out");
    auto h = fresh();
    // Only this path fills in defaults; vx_config_load reads straight into the freshly created
    // object.
    TCfgZOVInitDefault(h->cfg.get());
    *out = h.release();
  });
}

VX_EXPORT int VX_API vx_config_save(const vx_config* c, const char* path) {
  return guarded(Doing::Writing, [&] {
    const vx_config& h = handle(c, "configuration");
    need(path, "path");
    TConfigSaveToFile(h.cfg.get(), text16(path));
  });
}

VX_EXPORT void VX_API vx_config_free(vx_config* c) {
  if (c && c->tag == vx_config::kTag) guarded(Doing::Other, [&] { delete c; });
}

VX_EXPORT int VX_API vx_config_get(const vx_config* c, const char* field, double* value) {
  return get_field(c, kKind, field, value, numeric);
}

VX_EXPORT int VX_API vx_config_set(vx_config* c, const char* field, double value) {
  return set_field(c, kKind, field, value, numeric);
}

VX_EXPORT size_t VX_API vx_config_get_text(const vx_config* c, const char* field, char* buf, size_t size) {
  // The result counts the terminating zero, so 0 is left to mean failure.
  return get_text_field(c, kKind, field, buf, size, text);
}

VX_EXPORT int VX_API vx_config_set_text(vx_config* c, const char* field, const char* value) {
  return set_text_field(c, kKind, field, value, text);
}

}  // extern "C"
