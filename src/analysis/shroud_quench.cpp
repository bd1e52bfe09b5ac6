// Quench oscillation: symmetric swings per pair, amplitudes per blade and pair, and the blades
// whose oscillation stands out.
#include <cmath>

#include "analysis/shroud_state.h"
#include "core/bounded.h"
#include "core/fp.h"

using namespace vexal::shroud;
using vexal::OpenArray;
using vexal::fp::to_single;

VEXAL_API(int32_t)
GetQuenchOsc(TBladePairArr& output, ArrBool& pair_flags, bool, bool, bool, int32_t& listed_count, int32_t&,
             int32_t* blade_list, int32_t blade_list_high, int32_t*, int32_t, int32_t* strongest_pair,
             int32_t strongest_pair_high, int32_t*, int32_t, const float* abscissae, int32_t abscissae_high) {
  State& st = state();
  OpenArray<int32_t> listed(blade_list, blade_list_high), strongest(strongest_pair, strongest_pair_high);
  OpenArray<const float> absc(abscissae, abscissae_high);
  const int32_t np = st.NPair, nb = st.Nblade;

  for (int32_t p = 0; p < np; ++p) {
    vexal::chk::index(p, 0, 3);
    pair_flags[p] = false;
  }

  for (int32_t p = 0; p < np; ++p)
    for (int32_t b = 0; b < nb; ++b) {
      const double mean = at(st.Savcur, b, p);
      const float up = at(st.dSmax, b, p) = to_single(double(at(st.Smax, b, p)) - mean);
      const float down = at(st.dSmin, b, p) = to_single(double(at(st.Smin, b, p)) - mean);
      const double q = down == 0 ? 0.0 : std::fabs(double(up) / double(down));
      if (1.0 - double(st.g1) < q && q < 1.0 + double(st.g1)) pair_flags[p] = true;
    }

  for (int32_t p = 0; p < np; ++p)
    for (int32_t b = 0; b < nb; ++b) {
      const double t =
          std::fabs(double(at(st.Savcur, b, p)) - double(at(st.Arc, p)) - double(at(st.ddSavernom, b, p)));
      float k = lookup(st.DT, absc[p], to_single(t));
      if (k == 0) k = 1;
      at(st.Aquench, b, p) =
          to_single((double(at(st.dSmax, b, p)) - double(at(st.dSmin, b, p))) * double(k) / 2.0);
    }

  for (int32_t b = 0; b < nb; ++b) {
    float mx = -kMaxSingle, mn = kMaxSingle;
    for (int32_t p = 0; p < np; ++p) {
      const float a = at(st.Aquench, b, p);
      if (a > mx) mx = a;
      if (a < mn) mn = a;
    }
    at(st.Aqumax, b) = mx;
    at(st.Aqumin, b) = mn;
  }

  listed_count = 0;
  for (int32_t b = 0; b < nb; ++b) {
    float hi = -kBigSingle;
    int32_t top = 0;
    for (int32_t p = 0; p < np; ++p)
      if (at(st.Aquench, b, p) > hi) hi = at(st.Aquench, b, p), top = p;
    strongest[b] = top;
    if (!(double(hi) * double(st.ksigma) > double(st.sigmaqutol))) continue;
    bool all_strong = true;
    for (int32_t p = 0; p < np && all_strong; ++p)
      all_strong = vexal::fp::div(double(at(st.Aquench, b, p)), double(hi)) > double(st.g2);
    if (!all_strong) continue;
    uint16_t alike = 0;
    for (int32_t k = 0; k < nb; ++k)
      if (vexal::fp::div(double(at(st.Aqumax, b)), double(at(st.Aqumax, k))) > double(st.g3))
        alike = vexal::chk::add<uint16_t>(alike, 1);
    if (double(alike) / double(nb) > 0.2) {
      listed[listed_count] = b + 1;
      listed_count = vexal::chk::add(listed_count, 1);
    }
  }

  for (int32_t b = 0; b < nb; ++b)
    for (int32_t p = 0; p < np; ++p) at(output, b, p) = at(st.Aquench, b, p);
  return 0;
}
