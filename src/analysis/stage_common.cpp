// Pieces shared by the free-standing and the shrouded stage analyses.
#include "analysis/stage_common.h"

#include <new>
#include <vector>

#include "vexal/series.h"
#include "vexal/stress.h"
#include "vexal/zones.h"

namespace vexal::analysis::stage {

namespace {
// calloc, so that what a regime allocates without writing reads as zeros; never a null address
// for an empty series, so that every stored address is a block the host can release.
template <class T>
T* zeroed(uint32_t n) {
  void* p = std::calloc(n ? n : 1, sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}
float* new_series(uint32_t n) { return zeroed<float>(n); }
uint32_t* new_breakpoints() { return zeroed<uint32_t>(kBreakpointBlock); }
}  // namespace

void new_blade_results(TPair& pair, int32_t j, uint32_t n) {
  check_blade(j);
  pair.MiddleLine[j] = new_series(n);
  pair.Velocity[j] = new_series(n);
  pair.Stress[j] = new_series(n);
  pair.StallingOscill[j] = new_series(n);
}

void new_band_results(TPair& pair, int32_t j, uint32_t n) {
  check_blade(j);
  pair.ResonanceCurve[j] = new_series(n);
  pair.CmprssResnceCurve[j] = new_breakpoints();
}

float mean_of(const float* d, uint32_t n) {
  float mn, mx, mean;
  int32_t i0, i1;
  RunMinMaxMv(d, n, mn, mx, mean, i0, i1);
  return mean;
}

void steady_values(TPair& pair, int32_t j, uint32_t n, double beta, const TStage& st, double tolerance,
                   bool& flag) {
  float mean = pair.Mean[j], velocity = pair.stStallingOscill[j], stress = pair.stStress[j];
  RunStressByVelocityExt(pair.Ampl[j], pair.Freq, n, beta, st.Diametr, st.KfSigma, tolerance, flag, mean,
                         velocity, stress);
  pair.Mean[j] = mean;
  pair.stStallingOscill[j] = velocity;
  pair.stStress[j] = stress;
}

void pair_mean_and_deviation(TPair& pair, uint16_t blades) {
  chk::index(int64_t(blades) - 1, -1, kBladeStats - 1);
  const BladeStats mean = load(&pair.Mean);
  BladeStats deviation = load(&pair.Deviation);
  const float m = mean_of(mean.v, blades);
  pair.MeanPair = m;
  RunDeviation(mean.v, blades, m, deviation.v);
  store(&pair.Deviation, deviation);
}

void split_zones(TPair& pair, int32_t j, uint32_t n, double dN, uint16_t method) {
  // Written back also when the split raises: the table may have been moved by then.
  struct Outputs {
    TPair& pair;
    int32_t j;
    float* curve = pair.ResonanceCurve[j];
    float* stall = pair.StallingOscill[j];
    uint32_t* table = pair.CmprssResnceCurve[j];
    int32_t entries = pair.CountInterval;
    ~Outputs() {
      pair.ResonanceCurve[j] = curve;
      pair.StallingOscill[j] = stall;
      pair.CmprssResnceCurve[j] = table;
      pair.CountInterval = entries;
    }
  } out{pair, j};
  ScratchZones z1, z2;
  FindZoneVibrations(pair.Stress[j], pair.Freq, out.curve, out.stall, n, dN, 0, 0, z1.list, z1.count, z2.list,
                     z2.count, out.table, out.entries, method);
}

void compare_pairs(TStage& st, float tolerance) {
  const uint16_t nb = st.CountBlade;
  for (int32_t k = 0; k < nb; ++k) {
    chk::index(k, 0, int64_t(sizeof st.dDeviation / sizeof st.dDeviation[0]) - 1);
    st.dDeviation[k] = 0;
  }
  if (st.CountPairs == 0) return;
  // The profiles compared are the pairs' Deviation arrays.
  chk::index(int64_t(nb) - 1, -1, kBladeStats - 1);
  std::vector<BladeStats> deviation;
  for (int32_t p = 0; p < st.CountPairs; ++p) deviation.push_back(load(&at(st.Pairs, p).Deviation));
  std::vector<float> d(nb);
  for (int32_t p = 0; p < st.CountPairs; ++p) {
    for (int32_t q = 0; q <= p; ++q) {
      const float *a = deviation[size_t(p)].v, *b = deviation[size_t(q)].v;
      double coefficient = st.Correlation[p][q];
      bool flag;
      CheckOrdBlade(a, b, nb, nb, tolerance, coefficient, flag);
      st.Correlation[p][q] = coefficient;
      RundDeviation(a, b, nb, d.data());
      for (int32_t k = 0; k < nb; ++k)
        if (d[size_t(k)] > st.dDeviation[k]) st.dDeviation[k] = d[size_t(k)];
    }
  }
}

}  // namespace vexal::analysis::stage
