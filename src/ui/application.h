// The framework's application variable.
#pragma once
#include "vexal/ui/forms.h"

namespace vexal::ui {

// A host may place its own object here while the library is loaded; the library puts its
// own back before it is unloaded.
extern TApplication* Application;

}  // namespace vexal::ui
