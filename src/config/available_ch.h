// The number of device channels: a library-wide value, 0 until the host sets it (the library
// itself never changes it). It enters the high byte of the channel count of a saved
// recording configuration and sizes the recording dialog's channel list.
#pragma once
#include <atomic>
#include <cstdint>

namespace vexal {
extern std::atomic<uint16_t> AvailableCh;
}
