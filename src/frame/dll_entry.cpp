// Load and unload hooks of the shared library (not part of the static library the tests use).
#include "frame/lifecycle.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/ui/win_driver.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    vexal::frame::on_load();
    // The library's forms appear as real windows unless the host installs a driver of its own.
    vexal::ui::win::install_window_driver();
  }
  if (reason == DLL_PROCESS_DETACH) vexal::frame::on_unload();
  return TRUE;
}
#else
namespace {
__attribute__((constructor)) void vexal_load() { vexal::frame::on_load(); }
__attribute__((destructor)) void vexal_unload() { vexal::frame::on_unload(); }
}  // namespace
#endif
