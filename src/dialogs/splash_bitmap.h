// The splash picture: a 482 x 331 24-bit bitmap file (a rotor disc with its blades).
#pragma once
#include <cstdint>
#include <vector>

namespace vexal::dialogs {
std::vector<uint8_t> splash_bitmap();
}  // namespace vexal::dialogs
