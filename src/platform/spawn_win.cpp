// Starting another program on Windows.
#include <windows.h>

#include "platform/spawn.h"

namespace vexal::platform {

bool spawn(std::u16string_view program, std::u16string_view params, std::u16string_view dir, uint16_t show,
           bool wait) {
  std::wstring line = L"\"" + std::wstring(program.begin(), program.end()) + L"\" " +
                      std::wstring(params.begin(), params.end());
  std::wstring where(dir.begin(), dir.end());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = show;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr,
                      where.empty() ? nullptr : where.c_str(), &si, &pi))
    return false;
  if (wait) WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

}  // namespace vexal::platform
