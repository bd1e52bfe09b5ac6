// The user-interface framework's application object: the owner of the library's forms.
#pragma once

namespace vexal::ui {

class TApplication {
public:
  virtual ~TApplication() = default;
};

// The framework's application variable. A host may place its own object here while the
// library is loaded; the library puts its own back before it is unloaded.
extern TApplication* Application;

}  // namespace vexal::ui
