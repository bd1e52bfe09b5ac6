// The recent-files list from C: the library's list over a menu of its own that no one shows,
// so a host without the widget model keeps the same log as the application's menu does.
#include <memory>

#include "capi/capi.h"
#include "formats/text.h"
#include "platform/fs.h"
#include "vexal/recent.h"

struct vx_recent {
  static constexpr vexal::capi::Tag kTag = vexal::capi::Tag::recent;
  vexal::capi::Tag tag = kTag;
  vexal::ui::TComponent owner;        // owns the menu and the items the list adds to it
  std::unique_ptr<TRecentList> list;  // released first: its items call back into it
  ~vx_recent() { tag = vexal::capi::Tag::none; }
};

using namespace vexal::capi;

extern "C" {

VX_EXPORT int VX_API vx_recent_open(const char* dir, int create, vx_recent** out) {
  if (out) *out = nullptr;
  return guarded(Doing::Reading, [&] {
    need(out, "out");
    need(dir, "dir");
    const std::u16string d = text16(dir);
    if (!vexal::platform::dir_exists(d)) refuse(VX_E_OPEN, std::string(dir) + ": not a directory");
    std::u16string log = d;
    if (log.back() != u'/' && log.back() != vexal::platform::kPathSep)
      log.push_back(vexal::platform::kPathSep);
    log += u"recentfiles.log";
    if (create && !vexal::platform::file_exists(log)) vexal::platform::write_file_or_raise(log, {});
    auto h = std::make_unique<vx_recent>();
    auto* menu = new vexal::ui::TMenuItem(&h->owner);
    h->list.reset(TRecentListCreate(d, menu, nullptr));
    *out = h.release();
  });
}

VX_EXPORT void VX_API vx_recent_free(vx_recent* r) {
  if (r && r->tag == vx_recent::kTag) guarded(Doing::Other, [&] { delete r; });
}

VX_EXPORT int VX_API vx_recent_count(const vx_recent* r) {
  int n = -1;
  guarded(Doing::Other, [&] { n = int(handle(r, "recent-files").list->Strings.size()); });
  return n;
}

VX_EXPORT size_t VX_API vx_recent_name(const vx_recent* r, int index, char* buf, size_t size) {
  size_t n = 0;
  guarded(Doing::Other, [&] {
    const std::vector<std::u16string>& names = handle(r, "recent-files").list->Strings;
    if (index < 0 || size_t(index) >= names.size()) refuse(VX_E_ARG, "no entry " + std::to_string(index));
    n = copy_text(vexal::formats::to_utf8(names[names.size() - 1 - size_t(index)]), buf, size);
  });
  return n;
}

VX_EXPORT int VX_API vx_recent_add(vx_recent* r, const char* path) {
  return guarded(Doing::Writing, [&] {
    vx_recent& h = handle(r, "recent-files");
    need(path, "path");
    if (!*path) refuse(VX_E_ARG, "path is empty");
    TRecentListUpdateProc(h.list.get(), {text16(path)});
  });
}

}  // extern "C"
