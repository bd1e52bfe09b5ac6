// THistogramm counts Double values into Ns equal bins between two limits and keeps the sum
// and the sum of squares of every value offered, counted in a bin or not.
#pragma once
#include <cstdint>
#include <vector>

#include "vexal/core.h"
#include "vexal/export.h"

class THistogramm;

// A new histogram of n bins between Mn and Mx (in either order). n = 0 raises a floating-point
// error (vexal::ZeroDivide, or vexal::InvalidOp with equal limits); a negative n raises
// vexal::RangeError. The caller owns it and releases it with delete.
VEXAL_API(THistogramm*) THistogrammCreate(int32_t n, double Mn, double Mx);
// Counts s in its bin. A value outside [lower, upper) is not counted and shows the operator the
// "Overrunning" box; it is summed all the same. With equal limits a value is ignored completely.
VEXAL_API(void) THistogrammAdd(THistogramm* self, double s);
// Add of ps[0] to ps[N - 1] in order.
VEXAL_API(void) THistogrammAddN(THistogramm* self, const double* ps, int32_t N);
// Zeroes the counts, the largest count and the sums; the edges stay.
VEXAL_API(void) THistogrammClear(THistogramm* self);
// The total of the bin counts (out-of-range values not included).
VEXAL_API(uint32_t) THistogrammFcount(THistogramm* self);
// Bin i, with -Ns <= i < 0 taken as i + Ns and Ns <= i < 2 Ns as i - Ns; other indexes
// raise vexal::RangeError.
VEXAL_API(uint32_t) THistogrammreadonestick(THistogramm* self, int32_t i);
// The estimated probability density over bin i: count / Fcount / Step (0 when Step is 0).
VEXAL_API(float) THistogrammreaddens(THistogramm* self, int32_t i);
// Spread and mean of the offered values: the sums over Fcount. With nothing counted both
// (and readdens) raise a floating-point error.
VEXAL_API(float) THistogrammreadRMSV(THistogramm* self);
VEXAL_API(float) THistogrammreadMV(THistogramm* self);

class VEXAL_CLASS THistogramm : public TObject {
 public:
  uint32_t stmax;               // largest bin count since creation or the last Clear
  std::vector<double> bounds;   // Ns + 1 bin edges, lower limit first
  double Step;                  // bin width
  int32_t Ns;                   // number of bins
  std::vector<uint32_t> stick;  // bin counts
  double summaX;                // sum of all values offered
  double summaXX;               // sum of their squares

  THistogramm(int32_t n, double Mn, double Mx);
  ~THistogramm() override;

  void Add(double s) { THistogrammAdd(this, s); }
  void AddN(const double* ps, int32_t N) { THistogrammAddN(this, ps, N); }
  void Clear() { THistogrammClear(this); }
  uint32_t FCount() { return THistogrammFcount(this); }
  uint32_t readonestick(int32_t i) { return THistogrammreadonestick(this, i); }
  float readdens(int32_t i) { return THistogrammreaddens(this, i); }
  float readRMSV() { return THistogrammreadRMSV(this); }
  float readMV() { return THistogrammreadMV(this); }
};

// Declared for holders of many histograms.
using BigArrOfHist = THistogramm* [101];
