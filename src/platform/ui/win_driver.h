// The driver of real windows, the library's own on Windows.
#pragma once
#include <windows.h>

namespace vexal::ui::win {

void install_window_driver();
// The innermost modal form (or the active window when none is shown): the owner of message
// boxes and file dialogs, so they stay in front of the form that raised them.
HWND active_owner();

}  // namespace vexal::ui::win
