// Spectral and correlation probes over blade series. Stand-alone and stateless; the library
// itself never calls them. A series is the address of a TArrSingle holding n entries; every
// index is checked against the declared bound 1,000,000 (range error beyond it).
#pragma once
#include <cstdint>

#include "vexal/export.h"

// Circular cross-correlation of a and b for the shifts -L..L (L from 0 to 50, anything else is a
// range error): coefficients[k + L] receives the coefficient of shift k, where shift k pairs
// a[i] with b[(i + k) mod n]. The open array (first element, highest index) must hold 2L + 1
// entries, otherwise a range error is raised once the write passes its end. Returns the first
// shift with the largest coefficient. When either series is constant every coefficient is 0 and
// the slot of shift -50 holds 1,000,000 (seen only with L = 50). n = 0 raises InvalidOp.
VEXAL_API(int32_t)
CorrelationProbe(const float* a, const float* b, uint32_t n, double* coefficients, int32_t coefficients_high,
                 double unused, int32_t L);

// Amplitude spectrum of a - b: spectrum[k] for k = 0 .. n/2 - 1 (floor) is the magnitude of the
// k-th Fourier sum divided by n, so a pure cosine of amplitude A at order k gives A / 2 there and
// a constant difference c gives |c| at 0. Returns the first index of the largest amplitude.
// n = 0 raises InvalidOp.
VEXAL_API(int32_t) HarmonicProbe(const float* a, const float* b, uint32_t n, double* spectrum);

// Scans spectrum[2 .. N-1] for its maximum; returns it when it is more than five times the
// maximum it displaced during the scan, otherwise a tenth of it. N - 1 beyond the open array's
// highest index raises a range error.
VEXAL_API(double) SignificantHarm(const double* spectrum, int32_t spectrum_high, uint16_t N);
