// Constant plus one circumferential harmonic fitted to a blade's displacement changes.
#include <cmath>

#include "analysis/shroud_state.h"
#include "core/fp.h"

using namespace vexal::shroud;
using vexal::fp::to_single;

namespace {

// Adds a term to a sum held as a Single.
void add_to(float& sum, double term) { sum = to_single(double(sum) + term); }

}  // namespace

VEXAL_API(float) GetCoeff(int32_t b, int32_t h, float& A0, float& Ac, float& As) {
  State& st = state();
  at(st.dX, b);  // a blade outside the state's rows fails even without pairs
  if (st.NPair == 3) {
    float x[3], c[3], s[3];
    for (int32_t i = 0; i < 3; ++i) {
      const double phi = double(h) * double(at(st.dFi, i));
      x[i] = at(st.dX, b, i);
      c[i] = to_single(std::cos(phi));
      s[i] = to_single(std::sin(phi));
    }
    const float d = Det3D(1, c[0], s[0], 1, c[1], s[1], 1, c[2], s[2]);
    if (std::fabs(double(d)) > 0.0001) {
      A0 = to_single(double(Det3D(x[0], c[0], s[0], x[1], c[1], s[1], x[2], c[2], s[2])) / d);
      Ac = to_single(double(Det3D(1, x[0], s[0], 1, x[1], s[1], 1, x[2], s[2])) / d);
      As = to_single(double(Det3D(1, c[0], x[0], 1, c[1], x[1], 1, c[2], x[2])) / d);
    } else {
      A0 = Ac = As = 0;
    }
  } else {
    float sx = 0, sxs = 0, ss = 0, sss = 0, sxc = 0, sc = 0, scs = 0, scc = 0;
    for (int32_t i = 0; i < st.NPair; ++i) {
      const double phi = double(h) * double(at(st.dFi, i));
      const double x = at(st.dX, b, i), si = std::sin(phi), co = std::cos(phi);
      add_to(sx, x);
      add_to(sxs, x * si);
      add_to(ss, si);
      add_to(sss, si * si);
      add_to(sxc, x * co);
      add_to(sc, co);
      add_to(scs, co * si);
      add_to(scc, co * co);
    }
    const float n = float(st.NPair);
    const float d = Det3D(n, ss, sc, ss, sss, scs, sc, scs, scc);
    if (std::fabs(double(d)) > 1e-6) {
      A0 = to_single(double(Det3D(sx, ss, sc, sxs, sss, scs, sxc, scs, scc)) / d);
      As = to_single(double(Det3D(n, sx, sc, ss, sxs, scs, sc, sxc, scc)) / d);
      Ac = to_single(double(Det3D(n, ss, sx, ss, sss, sxs, sc, scs, sxc)) / d);
    }
  }
  return to_single(std::sqrt(double(Ac) * double(Ac) + double(As) * double(As)));
}
