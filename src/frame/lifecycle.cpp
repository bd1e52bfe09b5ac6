// The library's load and unload: the greeting beep and the application object.
#include "frame/lifecycle.h"

#include "platform/notice.h"
#include "ui/application.h"

namespace vexal::frame {

namespace {
ui::TApplication* g_saved_application = nullptr;
}

void on_load() {
  platform::beep(0);
  g_saved_application = ui::Application;
}

void on_unload() { ui::Application = g_saved_application; }

}  // namespace vexal::frame
