// Outlier and burst rejection: bridging short bursts and the zones it leaves.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "analysis/series_view.h"
#include "core/checked.h"
#include "vexal/series.h"

namespace vexal::analysis {

void resize_zones(TZone*& zones, int32_t count) {
  const bool fresh = zones == nullptr;
  void* p = std::realloc(zones, size_t(count) * sizeof(TZone));
  if (!p) throw std::bad_alloc();
  zones = static_cast<TZone*>(p);
  // A list made here starts defined, also where the caller's count claims earlier zones.
  if (fresh) std::memset(p, 0, size_t(count) * sizeof(TZone));
}

namespace {

// The bridge rule for the samples a < b: when their values agree within t, every sample between
// them that departs from their midpoint by more than t becomes that midpoint.
inline void bridge(Series d, int64_t a, int64_t b, double t) {
  const double da = d[a], db = d[b];
  if (!(std::fabs(db - da) <= t)) return;
  const float mid = float((da + db) / 2);
  // Both ends passed the bound check, so the samples between them are inside it.
  float* p = d.data();
  for (int64_t k = a + 1; k < b; ++k)
    if (std::fabs(double(p[k]) - mid) > t) p[k] = mid;
}

// Appends one zone starting at `lo` (its end is set by the caller).
void add_zone(TZone*& zones, int32_t& count, int32_t lo) {
  const int32_t grown = chk::add(count, 1);
  if (grown < 1) throw RangeError();
  count = grown;
  resize_zones(zones, grown);
  Zones(zones)[grown - 1].LoIndex = lo;
}

}  // namespace
}  // namespace vexal::analysis

using namespace vexal;
using namespace vexal::analysis;

VEXAL_API(int32_t) RejectOutlyingData(float* D, uint32_t n, uint16_t width, double low, double threshold) {
  const int32_t status = low >= threshold ? kAnalysisInconsistent : kAnalysisOk;
  const Series d(D);
  const int64_t s = (width & 0x7FFF) + 1, last = int64_t(n) - 1;
  for (int64_t j = 1; j <= s && j <= last; ++j) bridge(d, 0, j, threshold);
  for (int64_t i = 0; i <= last - s; ++i) bridge(d, i, i + s, threshold);
  if (int64_t(n) > s)
    for (int64_t i = n - s; i <= last - 1; ++i) bridge(d, i, last, threshold);
  return status;
}

VEXAL_API(int32_t)
RejectOutlyingDataExt(float* D, uint32_t n, uint16_t, double low, double high, TZone*& zones,
                      int32_t& count) {
  if (n == 0) return kAnalysisOk;
  int32_t status = kAnalysisOk;
  if (count == 0 && zones != nullptr) ReleaseZones(zones);
  const int32_t last = chk::narrow<int32_t>(int64_t(n) - 1);
  add_zone(zones, count, 0);
  Zones(zones)[count - 1].HiIndex = last;
  if (low >= high) {
    status = kAnalysisInconsistent;
  } else {
    const Series d(D);
    for (int32_t i = 0; i + 2 <= last; ++i) {
      const double d0 = d[i], d1 = d[i + 1], d2 = d[i + 2];
      const double d01 = std::fabs(d1 - d0), d02 = std::fabs(d2 - d0), d12 = std::fabs(d2 - d1);
      if (d01 >= high && d02 <= low) {
        d[i + 1] = float((d0 + d2) / 2);
      } else if (d01 >= low && d02 >= high && d12 <= low) {
        Zones(zones)[count - 1].HiIndex = i;
        add_zone(zones, count, i + 1);
      }
    }
  }
  Zones(zones)[count - 1].HiIndex = last;
  return status;
}
