// Cleaning and summarising per-blade series: the two outlier filters, removal and restoring of a
// parabolic trend, extremes with mean and standard deviation, deviations, the uncentred
// correlation of two profiles, scaling by a constant and ordering a list of series by keys.
//
// A series is the address of its first Single plus a count; entries 0 to count - 1 are used and
// every index is checked against the declared bound 1,000,000 (vexal::RangeError beyond it).
// The buffer must really hold count entries. Two series arguments may be the same buffer.
// Sums run in Double; results are rounded to Single when stored, and a stored value that does not
// fit a Single raises vexal::Overflow.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "vexal/export.h"

#pragma pack(push, 1)
// A stretch of samples, both ends inclusive.
struct TZone {
  int32_t LoIndex;
  int32_t HiIndex;
};
#pragma pack(pop)
static_assert(sizeof(TZone) == 8);

// A zone list holds at most 101 zones (indexes 0 to 100). It is handed over as a variable holding
// the address of its first zone (null when empty) plus a separate zone count.
typedef TZone TArrZone[101];

namespace vexal {

// Status results of the analysis routines.
enum : int32_t {
  kAnalysisOk = 0,
  kAnalysisInconsistent = -1,    // inconsistent thresholds, or a missing table or axis
  kAnalysisOutsideBracket = -2,  // an interpolated result outside its bracket
  kAnalysisOutsideAxis = -3,     // a value outside its axis
};

// Zone lists made or grown by RejectOutlyingDataExt are blocks of the C runtime heap
// (std::malloc / std::realloc) and belong to the caller: release one with std::free, which is
// what this does, or pass it back with a zone count of 0 and the next call releases it.
inline void ReleaseZones(TZone*& zones) {
  std::free(zones);
  zones = nullptr;
}

}  // namespace vexal

// Window filter that bridges short bursts. W = width & 0x7FFF (bit 15 is the caller's on/off
// switch and is ignored). Two samples W + 1 apart that agree within `threshold` flatten every
// sample between them that departs from their midpoint (rounded to Single) by more than
// `threshold`: first the pairs (0, j) for j = 1..W + 1, then (i, i + W + 1) along the series, then
// (i, n - 1) at the tail, each on the values corrected so far. Returns kAnalysisInconsistent
// when low >= threshold, kAnalysisOk otherwise; the series is filtered the same way in both cases.
VEXAL_API(int32_t) RejectOutlyingData(float* D, uint32_t n, uint16_t width, double low, double threshold);

// Single-spike filter that also cuts the series into zones at level steps. A sample that jumps by
// at least `high` from its left neighbour while its neighbours agree within `low` becomes their
// mean; a jump of at least `low` from i to i + 1 that stays (|D[i+2] - D[i]| >= high,
// |D[i+2] - D[i+1]| <= low) closes the current zone at i and opens one at i + 1. The zones of this
// call are appended to the `count` zones the list already holds; with count = 0 a list passed in
// is released first. The list is grown with std::realloc (see vexal::ReleaseZones). A zone index
// above 100 raises vexal::RangeError (the list has been grown by then). With low >= high the
// series is left alone, the single zone (0, n - 1) is appended and kAnalysisInconsistent
// returned. With n = 0 nothing is touched and kAnalysisOk returned. `width` is not used.
VEXAL_API(int32_t)
RejectOutlyingDataExt(float* D, uint32_t n, uint16_t width, double low, double high, TZone*& zones,
                      int32_t& count);

// Removes the least-squares parabola of Y over X: F receives the parabola at every X[i] (rounded
// to Single) and Y the residual Y[i] - F[i]. With fewer than three distinct abscissae the fit is
// the best one of lower degree (the points themselves when they are distinct, their mean at one
// abscissa); a not-a-number or infinite input leaves not-a-number values in F and Y.
VEXAL_API(void) RejectMeanData(const float* X, float* Y, float* F, uint32_t n);
// The inverse of the residual step: out[i] = residual[i] + fit[i].
VEXAL_API(void) AddMeanData(const float* residual, float* out, const float* fit, uint32_t n);

// Minimum and maximum (first occurrences, strict comparisons), the mean (Single) and the sample
// standard deviation about that mean. With n = 1 the extremes are D[0] at index 0 and the mean
// and the result 0; with n = 0 nothing is read (D may be null) and every output is 0.
VEXAL_API(float)
RunMinMaxMv(const float* D, uint32_t n, float& minimum, float& maximum, float& mean, int32_t& iMin,
            int32_t& iMax);
// out[i] = D[i] - mean.
VEXAL_API(void) RunDeviation(const float* D, uint32_t n, float mean, float* out);
// out[i] = |a[i] - b[i]|.
VEXAL_API(void) RundDeviation(const float* a, const float* b, uint32_t n, float* out);
// Uncentred correlation sum(a b) / (sqrt(sum a^2) sqrt(sum b^2)), or 1,000,000 when a
// denominator is 0; flag = |coefficient| > 1 - tolerance. The Word is not used.
VEXAL_API(void)
CheckOrdBlade(const float* a, const float* b, uint32_t n, uint16_t unused, double tolerance,
              double& coefficient, bool& flag);
// destination[i] = factor * source[i].
VEXAL_API(void) Multipl_by_const(const float* source, float* destination, uint32_t n, double factor);
// Orders the first n series addresses of `list` (open array: first element, highest index) by
// ascending keys (open array of Word; the caller's keys are not changed). The series themselves
// are not touched. An index beyond either array's highest index raises vexal::RangeError.
VEXAL_API(void)
SortByIndex(float** list, int32_t listHigh, const uint16_t* keys, int32_t keysHigh, int32_t n);
