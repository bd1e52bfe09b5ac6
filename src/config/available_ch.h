// The number of device channels: a library-wide value, 0 until whoever knows the device
// sets it (the library itself never changes it). It enters the high byte of the channel count
// of a saved recording configuration and sizes the recording dialog's channel list.
#pragma once
#include <cstdint>

namespace vexal {
extern uint16_t AvailableCh;
}
