// Arbitrary bytes as the recent-files log: both list variants either come up with at most
// five names, one menu item or action each, or raise a library error; a list that came up
// logs one more name, and the saved log reads back as the list that saved it.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "platform/fs.h"
#include "vexal/errors.h"
#include "vexal/recent.h"

namespace {

using vexal::ui::TActionManager;
using vexal::ui::TComponent;
using vexal::ui::TMenuItem;

void ignore_open(std::vector<std::u16string>&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexal::fuzz::Scratch s;
  if (!s.put(s.dir() / "recentfiles.log", data, size)) return 0;
  const std::u16string dir = vexal::platform::host_path(s.dir());

  std::vector<std::u16string> saved;
  {
    TComponent form;
    auto* menu = new TMenuItem(&form);
    std::unique_ptr<TRecentList> r;
    try {
      r.reset(TRecentListCreate(dir, menu, ignore_open));
    } catch (const vexal::Error&) {
    }
    if (r) {
      if (r->Strings.size() > 5 || menu->Count() != int32_t(r->Strings.size()) + 1) std::abort();
      r->UpdateProc({dir + vexal::platform::kPathSep + u"new.usm"});
      if (r->Strings.size() > 5) std::abort();
      saved = r->Strings;
    }
  }
  {
    TComponent form;
    auto* bar = new TActionManager(&form);
    std::unique_ptr<TRecentList> r;
    try {
      r.reset(TRecentListCreateA(dir, bar, ignore_open));
    } catch (const vexal::Error&) {
      if (!saved.empty()) std::abort();  // a log the library wrote must read
    }
    if (r && !saved.empty() && r->Strings != saved) std::abort();
  }
  return 0;
}
