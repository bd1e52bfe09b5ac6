// Analyses from C on the caller's arrays.
#include <cstdlib>
#include <cstring>

#include "capi/capi.h"
#include "vexal/zones.h"

using namespace vexal::capi;

extern "C" {

// Runs the zone vibration search on two caller-owned series of n values and writes two result
// series of the same length, turning exceptions into status codes.
VX_EXPORT int VX_API vx_find_zone_vibrations(const float* stress, const float* rpm, int64_t n, double dN,
                                             float* curve, float* stall) {
  return guarded(Doing::Other, [&] {
    // The routine takes a 32-bit count, so a larger n must be refused before the cast.
    if (n < 0 || n > int64_t(UINT32_MAX)) refuse(VX_E_ARG, "n is out of range");
    // An empty run succeeds even with null pointers.
    if (n == 0) return;
    need(stress, "stress");
    need(rpm, "rpm");
    need(curve, "curve");
    need(stall, "stall");
    // The routine leaves both series alone for too short a run.
    std::memset(curve, 0, size_t(n) * sizeof(float));
    std::memset(stall, 0, size_t(n) * sizeof(float));
    TZone *z1 = nullptr, *z2 = nullptr;
    int32_t c1 = 0, c2 = 0, entries = 0;
    uint32_t* table = nullptr;
    float* r = curve;
    float* t = stall;
    // Holds a reference, so it frees whatever table the call leaves behind, on a throw too.
    struct Table {
      uint32_t*& p;
      ~Table() { std::free(p); }
    } owned{table};
    FindZoneVibrations(stress, rpm, r, t, uint32_t(n), dN, 0, 0, z1, c1, z2, c2, table, entries, 0);
  });
}

}  // extern "C"
