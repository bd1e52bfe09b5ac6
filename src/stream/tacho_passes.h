// The signature detector's correlation pass in each processor variant, for the detector and
// for the tests that hold the variants against each other.
#pragma once
#include <cstdint>

#include "core/cpu_variant.h"
#include "vexal/tacho.h"

namespace vexal::stream {

// The correlation of the window's own intervals, normalised by the unit u, with the reference:
// FSqrtOfCurrSignature, FProduct and FCurrentSignature. Every variant gives the same bits.
using Correlate = void (*)(TTachoDetector& d, uint32_t u);
Correlate correlate_pass(cpu::Variant v);

// The pass of the variant in use.
void correlate(TTachoDetector& d, uint32_t u);

}  // namespace vexal::stream
