// The running program's name, directory and number on Windows.
#include <windows.h>

#include "platform/fs.h"

namespace vexal::platform {

std::u16string exe_name() {
  wchar_t buf[32768];
  DWORD n = GetModuleFileNameW(nullptr, buf, DWORD(sizeof buf / sizeof buf[0]));
  return std::u16string(buf, buf + n);
}

}  // namespace vexal::platform
