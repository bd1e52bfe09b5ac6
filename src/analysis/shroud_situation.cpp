// Situation flags condensed from the blades' relative displacements.
#include "analysis/shroud_state.h"
#include "core/fp.h"

using namespace vexal::shroud;

VEXAL_API(int32_t) GetSituation(int32_t& S1, int32_t& S2, int32_t& S3, int32_t& S4, int32_t& N) {
  State& st = state();
  const double f1 = st.f1;
  bool any_above = false;
  for (int32_t b = 0; b < st.Nblade; ++b)
    for (int32_t p = 0; p < st.NPair; ++p)
      if (at(st.Ast, b, p) > f1) any_above = true;
  S1 = any_above ? -1 : 0;

  S2 = S3 = S4 = 0;
  N = 0;
  int32_t passing = 0;
  double last_ratio = 0;
  for (int32_t b = 0; b < st.Nblade; ++b) {
    float mx = -kBigSingle, mn = kBigSingle;
    for (int32_t p = 0; p < st.NPair; ++p) {
      const float a = at(st.Ast, b, p);
      if (a > mx) mx = a;
      if (a < mn) mn = a;
    }
    const double ratio = vexal::fp::div(double(mx), double(mn));
    const bool straddles = mx > f1 && mn < f1;
    if (ratio > double(st.f2) && straddles) {
      S2 = -1;
      N = b + 1;
      passing = vexal::chk::add(passing, 1);
      last_ratio = ratio;
    }
    if (ratio > double(st.f4) && straddles) S4 = -1;
  }
  // One blade alone beyond the stronger threshold is the sharper of the two single-blade states.
  if (passing == 1 && last_ratio > double(st.f3)) {
    S3 = -1;
    S2 = 0;
  }
  return 0;
}
