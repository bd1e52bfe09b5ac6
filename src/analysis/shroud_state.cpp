// Sizing, filling and reading out the shroud state.
#include "analysis/shroud_state.h"

#include <algorithm>
#include <initializer_list>

#include "core/bounded.h"

namespace vexal::shroud {

namespace {
State g_state;

void resize(TBladePairArr& g, int32_t rows, int32_t cols) {
  g.resize(size_t(rows));
  for (auto& row : g) row.resize(size_t(cols));
}

void copy_out(TBladePairArr& from, TBladePairArr& to) {
  State& st = state();
  for (int32_t b = 0; b < st.Nblade; ++b)
    for (int32_t p = 0; p < st.NPair; ++p) at(to, b, p) = at(from, b, p);
}
}  // namespace

State& state() { return g_state; }

}  // namespace vexal::shroud

using namespace vexal::shroud;
using vexal::OpenArray;

VEXAL_API(int32_t) SetBladesPairs(int32_t pair_count, int32_t blade_count) {
  State& st = state();
  st.Nblade = blade_count;
  st.NPair = pair_count;
  if (pair_count < 0 || blade_count < 0) throw vexal::RangeError();
  for (TBladePairArr* g :
       {&st.Savcur, &st.STavcur, &st.ddSavernom, &st.ddSavcurlast, &st.dSnom, &st.dX, &st.Xcur, &st.Xnom,
        &st.Ast, &st.Aquench, &st.Smax, &st.Smin, &st.dSmax, &st.dSmin})
    resize(*g, blade_count, pair_count);
  for (auto* v : {&st.dFi, &st.Arc, &st.dXav}) v->resize(size_t(pair_count));
  for (auto* v : {&st.Aqumax, &st.Aqumin}) v->resize(size_t(blade_count));
  for (auto& row : st.ddSavernom) std::fill(row.begin(), row.end(), 0.0f);
  return 0;
}

VEXAL_API(void) FreeBladesPairs() {
  State& st = state();
  for (TBladePairArr* g :
       {&st.Savcur, &st.STavcur, &st.ddSavernom, &st.ddSavcurlast, &st.dSnom, &st.dX, &st.Xcur, &st.Xnom,
        &st.Ast, &st.Aquench, &st.Smax, &st.Smin, &st.dSmax, &st.dSmin})
    TBladePairArr().swap(*g);
  for (auto* v : {&st.dFi, &st.Arc, &st.dXav, &st.Aqumax, &st.Aqumin}) std::vector<float>().swap(*v);
}

VEXAL_API(int32_t)
SetAngularArcDim(const float* angles, int32_t angles_high, const float* arcs, int32_t arcs_high) {
  State& st = state();
  OpenArray<const float> ang(angles, angles_high), arc(arcs, arcs_high);
  for (int32_t p = 0; p < st.NPair; ++p) {
    at(st.dFi, p) = ang[p];
    at(st.Arc, p) = arc[p];
  }
  return 0;
}

VEXAL_API(int32_t) SetTriadTable(int32_t N, const Ttriad* points, int32_t points_high, int32_t is_tt) {
  State& st = state();
  std::vector<Ttriad>& table = is_tt ? st.TT : st.DT;
  if (N < 0) throw vexal::RangeError();
  table.resize(size_t(N));
  OpenArray<const Ttriad> src(points, points_high);
  for (int32_t i = 0; i < N; ++i) table[size_t(i)] = src[i];
  (is_tt ? st.NofTT : st.NofDT) = N;
  return (int32_t(st.DT.size()) - 1) + (int32_t(st.TT.size()) - 1);
}

VEXAL_API(int32_t)
SetThresholds(float f1, float f2, float f3, float f4, float g1, float g2, float g3, float g4, float g5,
              float h1, float h4, float h5, float ksigma, float sigmaqutol, float sigmarestol) {
  State& st = state();
  st.f1 = f1, st.f2 = f2, st.f3 = f3, st.f4 = f4;
  st.g1 = g1, st.g2 = g2, st.g3 = g3, st.g4 = g4, st.g5 = g5;
  st.h1 = h1, st.h4 = h4, st.h5 = h5;
  st.ksigma = ksigma, st.sigmaqutol = sigmaqutol, st.sigmarestol = sigmarestol;
  return 0;
}

VEXAL_API(int32_t) SetOldData(TBladePairArr& nominal_readings, TBladePairArr& nominal_displacements) {
  State& st = state();
  for (int32_t p = 0; p < st.NPair; ++p)
    for (int32_t b = 0; b < st.Nblade; ++b) {
      at(st.ddSavernom, b, p) = at(nominal_readings, b, p);
      at(st.Xnom, b, p) = at(nominal_displacements, b, p);
    }
  return vexal::chk::mul(st.NPair, st.NPair);
}

VEXAL_API(int32_t) GetSavcur(TBladePairArr& destination) {
  copy_out(state().Savcur, destination);
  return 0;
}

VEXAL_API(int32_t) GetXcur(TBladePairArr& destination) {
  copy_out(state().Xcur, destination);
  return 0;
}

VEXAL_API(int32_t) GetdX(TBladePairArr& destination) {
  copy_out(state().dX, destination);
  return 0;
}

VEXAL_API(int32_t) GetAst(TBladePairArr& destination) {
  copy_out(state().Ast, destination);
  return 0;
}

VEXAL_API(int32_t) GetdXav(float* destination, int32_t destination_high) {
  State& st = state();
  OpenArray<float> dst(destination, destination_high);
  for (int32_t p = 0; p < st.NPair; ++p) dst[p] = at(st.dXav, p);
  return 0;
}
