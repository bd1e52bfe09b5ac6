// The library-wide state of the shroud method and the checked access the routines share.
#pragma once
#include <cstdint>
#include <vector>

#include "core/checked.h"
#include "vexal/shroud.h"

namespace vexal::shroud {

struct State {
  int32_t NPair = 0;
  int32_t Nblade = 0;
  std::vector<Ttriad> TT, DT;
  int32_t NofTT = 0, NofDT = 0;
  TBladePairArr Savcur, STavcur, dSnom, ddSavcurlast, dX, ddSavernom, Xcur, Xnom, Ast, Aquench, Smax, Smin,
      dSmax, dSmin;
  std::vector<float> dFi, Arc, dXav;
  std::vector<float> Aqumax, Aqumin;
  float f1 = 0, f2 = 0, f3 = 0, f4 = 0, g1 = 0, g2 = 0, g3 = 0, g4 = 0, g5 = 0, h1 = 0, h4 = 0, h5 = 0,
        ksigma = 0, sigmaqutol = 0, sigmarestol = 0;
};

// The one shared instance; its arrays are released when the library unloads.
State& state();

// The largest Single, the start of the minimum and maximum scans.
inline constexpr float kMaxSingle = 3.4028234663852886e38f;
// 3.4e38 rounded to a Single, the start of the nearest-point and some maximum scans.
inline constexpr float kBigSingle = 3.4e38f;

template <class T>
T& at(std::vector<T>& v, int64_t i) {
  chk::index(i, 0, int64_t(v.size()) - 1);
  return v[size_t(i)];
}

inline float& at(TBladePairArr& g, int64_t b, int64_t p) { return at(at(g, b), p); }

// The k of the surface table at (r, s), through the nearest-point lookup.
float lookup(const std::vector<Ttriad>& table, float r, float s);

}  // namespace vexal::shroud
