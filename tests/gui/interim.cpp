#include "config/available_ch.h"
#include "platform/ui/win_driver.h"
namespace vexal {
void SetAvailableCh(uint16_t n) { AvailableCh = n; }
}  // namespace vexal
static int x = (vexal::ui::win::install_window_driver(), 0);
