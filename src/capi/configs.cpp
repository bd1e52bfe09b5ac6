// Measurement configurations from C: load, save, the default, and fields by name.
#include "capi/config.h"
#include "capi/config_fields.h"
#include "platform/text.h"
#include "vexal/cfg_stream.h"
#include "vexal/stage.h"

namespace vexal::capi {

std::shared_ptr<TCfgZov> new_configuration() {
  return std::shared_ptr<TCfgZov>(TCfgZOVCreate("@ZOV"), [](TCfgZov* c) {
    vexal::ReleaseResults(*c);
    delete c;
  });
}

namespace {

std::unique_ptr<vx_config> fresh() {
  auto h = std::make_unique<vx_config>();
  h->cfg = new_configuration();
  return h;
}

std::string text_of(const TextField& f) {
  switch (f.kind) {
    case TextField::Utf16:
      return platform::to_utf8(*static_cast<std::u16string*>(f.at));
    case TextField::Boxed16:
      return platform::to_utf8(static_cast<TPackedString*>(f.at)->get());
    case TextField::Cp1251:
      return platform::to_utf8(platform::from_cp1251(*static_cast<std::string*>(f.at)));
  }
  return {};
}

void set_text(const TextField& f, const std::u16string& v) {
  switch (f.kind) {
    case TextField::Utf16:
      *static_cast<std::u16string*>(f.at) = v;
      break;
    case TextField::Boxed16:
      *static_cast<TPackedString*>(f.at) = v;
      break;
    case TextField::Cp1251:
      *static_cast<std::string*>(f.at) = platform::to_cp1251(v);
      break;
  }
}

}  // namespace

}  // namespace vexal::capi

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_config_load(const char* path, vx_config** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Reading, [&] {
    need(out, "out");
    need(path, "path");
    auto h = fresh();
    TConfigLoadFromFile(h->cfg.get(), text16(path));
    *out = h.release();
  });
}

VX_EXPORT int VX_API vx_config_new(vx_config** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Other, [&] {
    need(out, "out");
    auto h = fresh();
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
  return guarded(Doing::Other, [&] {
    const vx_config& h = handle(c, "configuration");
    need(field, "field");
    need(value, "value");
    *value = get_value(numeric_field(*h.cfg, field));
  });
}

VX_EXPORT int VX_API vx_config_set(vx_config* c, const char* field, double value) {
  return guarded(Doing::Other, [&] {
    vx_config& h = handle(c, "configuration");
    need(field, "field");
    set_value(numeric_field(*h.cfg, field), value, field);
  });
}

VX_EXPORT size_t VX_API vx_config_get_text(const vx_config* c, const char* field, char* buf, size_t size) {
  size_t n = 0;
  guarded(Doing::Other, [&] {
    const vx_config& h = handle(c, "configuration");
    need(field, "field");
    n = copy_text(text_of(text_field(*h.cfg, field)), buf, size);
  });
  return n;
}

VX_EXPORT int VX_API vx_config_set_text(vx_config* c, const char* field, const char* text) {
  return guarded(Doing::Other, [&] {
    vx_config& h = handle(c, "configuration");
    need(field, "field");
    need(text, "text");
    set_text(text_field(*h.cfg, field), text16(text));
  });
}

}  // extern "C"
