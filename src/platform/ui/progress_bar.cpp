#include "platform/ui/progress_bar.h"

namespace vexal::ui {

TProgressBar::~TProgressBar() = default;

}  // namespace vexal::ui
