// Separating resonance from stall oscillation in a blade's stress series over a speed run, and
// the small zone, stall and classification routines offered to the host.
//
// Series and index checks as in vexal/series.h.
#pragma once
#include <cstdint>

#include "vexal/export.h"
#include "vexal/series.h"

// Vibration type by the sign of a product.
enum TypeVibration : uint8_t { tvCurve = 0, tvRound = 1 };
typedef TypeVibration ArrTypeVibration[16];

namespace vexal {
// The breakpoint table is a block of Cardinals on the C runtime heap: the caller allocates it
// with std::malloc, at least this many entries (the stage analyses allocate exactly this many),
// FindZoneVibrations grows it by this many with std::realloc when it fills up (which replaces the
// caller's address), and the caller releases it with std::free.
inline constexpr int32_t kBreakpointBlock = 1024;
}  // namespace vexal

// Splits the data series D (the stress of one blade) over the speed series F (rpm) into a smooth
// resonance curve R and the stall oscillation T. Nothing is written when n <= 2.
//
// method 0: a least-squares parabola of D over F for every speed band of width dN, walked from
// the maximum speed downward when the first maximum comes before the first minimum, otherwise
// from the minimum upward. Fitted values are clamped to a positive Single as DblToSngl does in
// R only: T is D less the parabolas as fitted, so a fit slightly below zero (a residual's mean
// line takes in part of each resonance bump) leaves no offset in the stall series.
// Both zone lists are set to null with a count of 0 (lists passed in are not released). The
// breakpoint table receives 0, then per band its middle sample and its last sample, the last
// entry being n - 1; `entries` = 2 * bands + 1. A band width that cannot move the band along
// (dN <= 0, not a number, or below the Single resolution of the speed) makes the band reach the
// end of the speed range, so the walk always ends: dN <= 0 gives one band over the whole range.
// A null table is first allocated with kBreakpointBlock entries. A run-up band ends one before
// the last sample not above it, but not before sample 0 (a run-up whose first speed is its lowest
// by more than dN). A table entry beyond index 1,000,000 raises vexal::RangeError.
//
// other methods: R[i] for 0 < i < n - 1 is the mean of a window of D of half-width h = dN rounded
// to the nearest integer (ties to even), shortened at both ends; R[0] = R[n - 1] = 0. A one-sample
// window has the mean 0. A negative or not-a-number dN counts as h = 0. Zone lists and the
// table are left as they were.
//
// The two Doubles after dN are not used.
VEXAL_API(void)
FindZoneVibrations(const float* D, const float* F, float*& R, float*& T, uint32_t n, double dN,
                   double unused1, double unused2, TZone*& zones1, int32_t& count1, TZone*& zones2,
                   int32_t& count2, uint32_t*& table, int32_t& entries, uint16_t method);

// Peak height per zone: from each zone's LoIndex the values climb to a peak, then descend on
// either side, stepping over rises smaller than K times the peak; output[z] is the larger of the
// two drops. HiIndex is not used and the descents do not stop at the zone's bounds: running past
// index 0 or 1,000,000 raises vexal::RangeError, as does a zone count above 101. The right-hand
// descent starts one sample after the peak. The Integers and the first Double are not used.
VEXAL_API(void)
Resonance(const double* values, int32_t unused1, double* output, int32_t unused2, double unused3, double K,
          const TZone* zones, int32_t count);

// output[i] = ((a[i] - b[i]) - |(x[i + 1] - x[i - 1]) / 2|) / 2 for i = 1 to n - 2; the ends are
// not written. The zones are not used.
VEXAL_API(void)
StallVibrations(const double* x, double* output, const double* a, const double* b, const TZone* zones,
                int32_t n);

// Does nothing.
VEXAL_API(void)
DecimationResonanceCurve(const float* data, const float* speed, uint32_t n, float*& curve, uint32_t count);

// change = |D[n - 1] - D[0]| (Single); sum += change. n = 0 raises vexal::RangeError. The second
// series is not used.
VEXAL_API(void) RundS(const float* D, const float* unused, uint32_t n, float& change, double& sum);

// types[i] = tvCurve when a[i] * b[i] > 0, otherwise tvRound. n above 16 raises vexal::RangeError.
VEXAL_API(void) SetTypeVibration(const float* a, const float* b, ArrTypeVibration& types, uint16_t n);

// result = 1 - tolerance < a / b < 1 + tolerance. b = 0 raises vexal::ZeroDivide (also for a = 0)
// after result has been set to false.
VEXAL_API(void) CheckVelocity(double a, double b, double tolerance, bool& result);
