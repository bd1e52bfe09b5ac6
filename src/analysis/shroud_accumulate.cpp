// Per-blade reduction of the shroud readings and the deviations from the blade mean.
#include <cmath>

#include "analysis/shroud_state.h"
#include "core/bounded.h"
#include "core/fp.h"

using namespace vexal::shroud;
using vexal::OpenArray;
using vexal::fp::to_single;

VEXAL_API(int32_t)
accumulateI(const int32_t* counts, int32_t counts_high, int32_t b, const float* readings,
            int32_t readings_high, const float* abscissae, int32_t abscissae_high) {
  State& st = state();
  at(st.Savcur, b);  // a blade outside the state's rows fails even without pairs
  OpenArray<const int32_t> count(counts, counts_high);
  OpenArray<const float> x(readings, readings_high), absc(abscissae, abscissae_high);
  // Pairs may hold different numbers of readings, so each starts where the previous one ended.
  int32_t first = 0;
  for (int32_t p = 0; p < st.NPair; ++p) {
    const int32_t c = count[p];
    float& mean = at(st.Savcur, b, p);
    mean = 0;
    float mn = kMaxSingle, mx = -kMaxSingle;
    for (int32_t i = 0; i < c; ++i) {
      const float xi = x[vexal::chk::add(first, i)];
      mean = to_single(double(mean) + double(xi));
      if (xi < mn) mn = xi;
      if (xi > mx) mx = xi;
    }
    at(st.Smin, b, p) = mn;
    at(st.Smax, b, p) = mx;
    if (c != 0) mean = to_single(double(mean) / double(c));
    const float dev = at(st.STavcur, b, p) = to_single(double(mean) - double(at(st.ddSavernom, b, p)));
    const float dnom = at(st.dSnom, b, p) = to_single(std::fabs(double(dev) - double(at(st.Arc, p))));
    const float xcur = at(st.Xcur, b, p) = lookup(st.TT, absc[p], dnom);
    at(st.dX, b, p) = to_single(double(xcur) - double(at(st.Xnom, b, p)));
    if (c > 0) first = vexal::chk::add(first, c);
  }
  return 0;
}

VEXAL_API(int32_t) Finish() {
  State& st = state();
  for (int32_t p = 0; p < st.NPair; ++p) {
    float& mean = at(st.dXav, p);
    mean = 0;
    for (int32_t b = 0; b < st.Nblade; ++b) mean = to_single(double(mean) + double(at(st.dX, b, p)));
    mean = to_single(vexal::fp::div(double(mean), double(st.Nblade)));
  }
  for (int32_t p = 0; p < st.NPair; ++p)
    for (int32_t b = 0; b < st.Nblade; ++b)
      at(st.Ast, b, p) = to_single(double(at(st.dX, b, p)) - double(at(st.dXav, p)));
  return 0;
}
