// The application object the forms belong to.
#include "ui/application.h"

namespace vexal::ui {

namespace {
TApplication g_library_application;
}

TApplication* Application = &g_library_application;

}  // namespace vexal::ui
