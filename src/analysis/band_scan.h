// The speed-band walk of the parabola method: which samples a band's scan picks, found either by
// the plain scan over the whole series or from suffix extrema in logarithmic time.
#pragma once
#include <cstdint>
#include <vector>

#include "analysis/series_view.h"

namespace vexal::analysis {

// What one band's scan finds: the fit window's start, the other index that sizes the window
// (run-down: the band's end; run-up: the last sample not above the band) and the middle sample.
struct BandPick {
  int64_t start, other, mid;
};

// The plain scans, as the band walk defines them.
BandPick scan_down(SeriesIn f, int64_t n, float lo, float hi, double mid);
BandPick scan_up(SeriesIn f, int64_t n, float lo, float hi, double mid);

// The same picks from suffix maxima and minima: every pick is "the last index whose speed passes
// a threshold", i.e. the end of the prefix over which the suffix extremum passes it.
class SpeedProfile {
 public:
  SpeedProfile(SeriesIn f, int64_t n);
  BandPick down(float lo, float hi, double mid) const;
  BandPick up(float lo, float hi, double mid) const;

 private:
  std::vector<float> sufmax_, sufmin_;  // not-a-number speeds left out; NaN where none is left
};

// The whole of FindZoneVibrations (n > 2), with the plain scans when `plain_scan` is set.
void find_zone_vibrations(const float* D, const float* F, float* R, float* T, uint32_t n, double dN,
                          TZone*& zones1, int32_t& count1, TZone*& zones2, int32_t& count2, uint32_t*& table,
                          int32_t& entries, uint16_t method, bool plain_scan);

}  // namespace vexal::analysis
