// The library's own choice of driver, used while no host has installed one.
#pragma once
#include "vexal/ui/forms.h"

namespace vexal::ui {

// The Windows library puts its window driver here when it is loaded; null brings back the
// headless one.
void set_builtin_ui_driver(UiDriver* driver);

}  // namespace vexal::ui
